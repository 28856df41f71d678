#include <windows.h>

#include "platform/file_system.h"
#include "platform/path_rules.h"
#include "platform/win32/wide_text.h"

namespace tessaly::platform {

namespace {

constexpr DWORD kInvalidAttributes = INVALID_FILE_ATTRIBUTES;

DWORD AttributesOf(const std::string& path) {
  if (path.empty()) return kInvalidAttributes;
  return GetFileAttributesW(win32::ToWidePath(path).c_str());
}

}  // namespace

bool SearchFolderExists(const std::string& path) {
  const std::wstring wide = win32::ToWidePath(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == kInvalidAttributes) {
    // Only a name that plainly leads nowhere counts as missing; a folder the user may not
    // read still counts as one, and its walk then yields nothing.
    switch (GetLastError()) {
      case ERROR_FILE_NOT_FOUND:
      case ERROR_PATH_NOT_FOUND:
      case ERROR_BAD_NETPATH:
      case ERROR_INVALID_NAME:
        return false;
      default:
        return true;
    }
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return false;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return true;
  // A directory link counts only when its target can be opened.
  const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  CloseHandle(handle);
  return true;
}

bool FolderExists(const std::string& path) {
  const DWORD attributes = AttributesOf(path);
  return attributes != kInvalidAttributes && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool FileExists(const std::string& path) {
  const DWORD attributes = AttributesOf(path);
  return attributes != kInvalidAttributes && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string CreateFolderTree(const std::string& folder) {
  // Each prefix that ends at a separator is one level, outermost first ("C:" and a share's
  // server name fail harmlessly and are tested afterwards like every level).
  std::string reason;
  for (std::size_t i = 1; i <= folder.size(); ++i) {
    if (i == folder.size() || folder[i] == kPathSeparator) {
      const std::string level = folder.substr(0, i);
      if (!FolderExists(level) && !CreateDirectoryW(win32::ToWide(level).c_str(), nullptr)) {
        reason = win32::ErrorText(GetLastError());
      }
    }
  }
  return reason;
}

std::string SystemRootFolder() {
  // The system folder with a closing separator, or a lone separator when the system gives
  // none that fits; the drive's root is its first three characters.
  constexpr UINT kBufferSize = 260;
  wchar_t buffer[kBufferSize + 1] = {};
  const UINT length = GetSystemDirectoryW(buffer, kBufferSize);
  std::wstring folder;
  if (length > 0 && length < kBufferSize) folder.assign(buffer, length);
  if (folder.empty() || folder.back() != L'\\') folder.push_back(L'\\');
  return win32::FromWide(folder.substr(0, 3));
}

}  // namespace tessaly::platform
