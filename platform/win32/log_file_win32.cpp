/*
 * Reads, cuts and extends a log file through one Win32 handle, and converts paths to the ANSI code
 * page. Both public open functions go through one opener, which gives back null on failure. Reads,
 * cuts and appends share the handle's single file pointer, so each seeks first and calls on one
 * object must not overlap. A failed system call leaves its cause in the thread's last error, which
 * must be fetched before another call replaces it.
 */
#include <windows.h>

#include <algorithm>

#include "platform/log_file.h"
#include "platform/win32/wide_text.h"

namespace tessaly::platform {

namespace {

class Win32LogFile final : public LogFile {
 public:
  explicit Win32LogFile(HANDLE handle) : handle_(handle) {}
  ~Win32LogFile() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  Win32LogFile(const Win32LogFile&) = delete;
  Win32LogFile& operator=(const Win32LogFile&) = delete;

  std::int64_t Size() override {
    LONG high = 0;
    // 0xFFFFFFFF is also the low half of a real size such as 4294967295 bytes, so the last error
    // decides whether the call failed.
    const DWORD low = MoveTo(0, &high, FILE_END);
    if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) return -1;
    return (static_cast<std::int64_t>(high) << 32) | low;
  }

  bool ReadAt(std::int64_t offset, void* buffer, std::size_t count) override {
    if (!Seek(offset, FILE_BEGIN)) return false;
    auto* out = static_cast<char*>(buffer);
    while (count > 0) {
      DWORD got = 0;
      const DWORD want = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 20));
      // Meeting the end of the file early is a failure too: true means that all `count` bytes
      // arrived.
      if (!ReadFile(handle_, out, want, &got, nullptr) || got == 0) return false;
      out += got;
      count -= got;
    }
    return true;
  }

  bool Truncate(std::int64_t size) override {
    return Seek(size, FILE_BEGIN) && SetEndOfFile(handle_);
  }

  bool Append(const void* data, std::size_t count) override {
    if (!Seek(0, FILE_END)) return false;
    const char* in = static_cast<const char*>(data);
    while (count > 0) {
      DWORD put = 0;
      const DWORD want = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 20));
      if (!WriteFile(handle_, in, want, &put, nullptr) || put == 0) return false;
      in += put;
      count -= put;
    }
    return true;
  }

  bool Close() override {
    const HANDLE handle = handle_;
    // Cleared before closing, so the destructor does not close the handle again even when
    // CloseHandle fails.
    handle_ = INVALID_HANDLE_VALUE;
    return CloseHandle(handle) != 0;
  }

 private:
  // `high` takes the upper half in and brings the new position's upper half back: 5 GiB goes in as
  // high 1, low 0x40000000. The last error is cleared first because Size and Seek test it
  // afterwards.
  DWORD MoveTo(std::int64_t distance, LONG* high, DWORD method) {
    *high = static_cast<LONG>(distance >> 32);
    SetLastError(NO_ERROR);
    return SetFilePointer(handle_, static_cast<LONG>(distance & 0xFFFFFFFF), high, method);
  }

  bool Seek(std::int64_t distance, DWORD method) {
    LONG high = 0;
    const DWORD low = MoveTo(distance, &high, method);
    return !(low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR);
  }

  HANDLE handle_;
};

std::unique_ptr<LogFile> Open(const std::string& path, DWORD access, DWORD disposition) {
  // Others may read the log while it is written, nothing more.
  const HANDLE handle = CreateFileW(win32::ToWide(path).c_str(), access, FILE_SHARE_READ, nullptr,
                                    disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  return std::make_unique<Win32LogFile>(handle);
}

}  // namespace

std::unique_ptr<LogFile> OpenLogFileForAppend(const std::string& path) {
  return Open(path, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
}

// Empties a file that already exists. The handle has no read access, so ReadAt fails on it.
std::unique_ptr<LogFile> CreateLogFile(const std::string& path) {
  return Open(path, GENERIC_WRITE, CREATE_ALWAYS);
}

std::string LastLogFileError() { return win32::ErrorText(GetLastError()); }

std::string ToLogFileEncoding(std::string_view path) {
  const std::wstring wide = win32::ToWide(path);
  if (wide.empty()) return {};
  const int wideLength = static_cast<int>(wide.size());
  // Characters the ANSI code page cannot hold become its default character.
  const int length =
      WideCharToMultiByte(CP_ACP, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string out(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), wideLength, out.data(), length, nullptr, nullptr);
  return out;
}

}  // namespace tessaly::platform
