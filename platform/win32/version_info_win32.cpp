// Version information on Windows, through the system's own version services: the block is
// read into a buffer from VirtualAlloc, kept as our own copy, and looked up with
// VerQueryValueW.
#include <windows.h>

#include <cstring>

#include "platform/version_info.h"
#include "platform/win32/wide_text.h"

namespace tessaly::platform {

namespace {

// Whether the version services failed because the file could not be opened or read, rather
// than because it holds no version information or is no program: such a file is told, as
// the reading of a file for its digest tells it.
bool MeansUnreadable(DWORD error) {
  switch (error) {
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_READ_FAULT:
    case ERROR_CRC:
    case ERROR_NOT_READY:
    case ERROR_IO_DEVICE:
    case ERROR_NETNAME_DELETED:
    case ERROR_UNEXP_NET_ERR:
    case ERROR_BAD_NETPATH:
    case ERROR_FILE_INVALID:
      return true;
    default:
      return false;
  }
}

}  // namespace

VersionInfoBlock LoadVersionInfoBlock(const FileLocation& location,
                                      std::optional<ReadFailure>* failure) {
  const auto fail = [failure](DWORD error) {
    if (failure && MeansUnreadable(error)) {
      *failure = ReadFailure{ReadFailure::Kind::Read, win32::ErrorText(error)};
    }
  };
  const std::string& path = location.path;
  if (path.empty()) return {};
  const std::wstring widePath = win32::ToWidePath(path);
  DWORD handleValue = 0;
  const DWORD size = GetFileVersionInfoSizeW(widePath.c_str(), &handleValue);
  if (size == 0) {
    fail(GetLastError());
    return {};
  }
  void* buffer = VirtualAlloc(nullptr, size, MEM_COMMIT, PAGE_READWRITE);
  if (buffer == nullptr) return {};
  VersionInfoBlock block;
  if (GetFileVersionInfoW(widePath.c_str(), handleValue, size, buffer)) {
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    block.assign(bytes, bytes + size);
  } else {
    fail(GetLastError());
  }
  VirtualFree(buffer, 0, MEM_RELEASE);
  return block;
}

std::optional<VersionValue> QueryVersionValue(const VersionInfoBlock& block,
                                              std::u16string_view subBlock) {
  if (block.empty()) return std::nullopt;
  const std::wstring path(subBlock.begin(), subBlock.end());
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), path.c_str(), &value, &length) || value == nullptr) {
    return std::nullopt;
  }
  const auto* data = static_cast<const std::uint8_t*>(value);
  const auto* end = block.data() + block.size();
  if (data < block.data() || data >= end) return std::nullopt;
  VersionValue result;
  result.data = data;
  result.length = length;
  result.readable = static_cast<std::size_t>(end - data);
  return result;
}

}  // namespace tessaly::platform
