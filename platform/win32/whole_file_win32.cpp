/*
 * Reads a file or standard input whole into a string, and looks up a path's size and times.
 * ReadWholeFile opens and closes its own handle, while ReadStandardInput borrows the one the
 * process already has. Both hand it to ReadToEnd, which gathers the bytes under a limit and puts
 * any failure into words through SystemMessage.
 */
#include <windows.h>

#include "platform/whole_file.h"
#include "platform/win32/wide_text.h"

namespace tessaly::platform {

namespace {

std::string SystemMessage(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message =
      length > 0 && text ? std::wstring(text, length) : L"error " + std::to_wstring(code);
  // FormatMessageW allocated this buffer itself, so it goes back through LocalFree, and only after
  // its text was copied into the message.
  if (text) LocalFree(text);
  while (!message.empty() &&
         (message.back() == L'\n' || message.back() == L'\r' || message.back() == L'.'))
    message.pop_back();
  return win32::FromWide(message);
}

// On a read error the bytes gathered so far stay in the content; past the limit the content is
// emptied and its memory released.
bool ReadToEnd(HANDLE file, std::string& content, std::string& reason, std::size_t maxBytes) {
  content.clear();
  char buffer[65536];
  for (;;) {
    DWORD count = 0;
    if (!ReadFile(file, buffer, sizeof buffer, &count, nullptr)) {
      const DWORD error = GetLastError();
      if (error == ERROR_BROKEN_PIPE) return true;  // the writer of a pipe has finished
      reason = SystemMessage(error);
      return false;
    }
    if (count == 0) return true;
    // The content never exceeds the limit, so the subtraction cannot wrap, as a sum could with a
    // very large limit. With a limit of 100000, a first read of 65536 bytes leaves 34464: a second
    // of exactly that size still fits, one byte more is refused.
    if (count > maxBytes - content.size()) {
      content.clear();
      content.shrink_to_fit();
      reason = kMoreThanAllowed;
      return false;
    }
    content.append(buffer, count);
  }
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& content, std::string& reason,
                   std::size_t maxBytes) {
  const HANDLE file =
      CreateFileW(win32::ToWidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    reason = SystemMessage(GetLastError());
    return false;
  }
  const bool read = ReadToEnd(file, content, reason, maxBytes);
  CloseHandle(file);
  return read;
}

bool ReadStandardInput(std::string& content, std::string& reason, std::size_t maxBytes) {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  // A process without a standard input gets null here, which is not the same value as a failed
  // call.
  if (input == INVALID_HANDLE_VALUE || input == nullptr) {
    reason = "no standard input";
    return false;
  }
  return ReadToEnd(input, content, reason, maxBytes);
}

std::optional<FileFacts> GetFileFacts(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(win32::ToWidePath(path).c_str(), GetFileExInfoStandard, &data)) {
    return std::nullopt;
  }
  // FILETIME counts 100-nanosecond steps since 1601-01-01 UTC.
  constexpr std::int64_t kStepsFrom1601To1970 = 116444736000000000LL;
  const auto timeOf = [](const FILETIME& time) {
    const std::int64_t steps =
        (static_cast<std::int64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime) -
        kStepsFrom1601To1970;
    // Rounds down for times before 1970 too, so the nanoseconds are never negative. One step
    // before 1970 gives -((1 + 9999999) / 10000000) = -1 second, and (-1 + 10000000) * 100 =
    // 999999900 nanoseconds.
    const std::int64_t seconds = steps >= 0 ? steps / 10000000 : -((-steps + 9999999) / 10000000);
    return FileTime{seconds, static_cast<std::int32_t>((steps - seconds * 10000000) * 100)};
  };
  FileFacts facts;
  facts.size = static_cast<std::int64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
  const FileTime modified = timeOf(data.ftLastWriteTime);
  facts.modifiedSeconds = modified.seconds;
  facts.modifiedNanoseconds = modified.nanoseconds;
  facts.born = timeOf(data.ftCreationTime);
  facts.accessed = timeOf(data.ftLastAccessTime);
  return facts;
}

// Windows folders are known by their path, so the full path serves.
std::optional<FileFacts> GetFileFacts(const FileLocation& file) { return GetFileFacts(file.path); }

}  // namespace tessaly::platform
