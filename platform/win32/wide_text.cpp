#include "platform/win32/wide_text.h"

#include <windows.h>

#include "platform/unicode_codec.h"

namespace tessaly::platform::win32 {

// wchar_t is one UTF-16 code unit on Windows. File names may hold lone surrogates, and a
// name must open the same file after its round trip through the engine's 8-bit text.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

std::wstring ToWide(std::string_view text) {
  const std::u16string units = Utf8ToUtf16(text, LoneSurrogates::Keep);
  return std::wstring(units.begin(), units.end());
}

std::string FromWide(std::wstring_view text) {
  return Utf16ToUtf8(std::u16string(text.begin(), text.end()), LoneSurrogates::Keep);
}

std::wstring ToWidePath(std::string_view path) {
  std::wstring wide = ToWide(path);
  // Short paths stay as they are: the long form switches off the system's own clean-up of
  // "/", "." and "..", which a path typed by the user may rely on.
  constexpr std::size_t kClassicLimit = MAX_PATH - 12;  // leaves room for an 8.3 name
  if (wide.size() < kClassicLimit || wide.rfind(L"\\\\?\\", 0) == 0) return wide;
  const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return wide;
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return wide;
  full.resize(length);
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  if (full.size() >= 3 && full[1] == L':' && full[2] == L'\\') return L"\\\\?\\" + full;
  return wide;
}

std::wstring FoldedForComparison(std::wstring text) {
  if (!text.empty()) CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

std::string ErrorText(unsigned long error) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text(buffer != nullptr ? buffer : L"", length);
  if (buffer != nullptr) LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' ||
                           text.back() == L'.')) {
    text.pop_back();
  }
  if (text.empty()) return "error " + std::to_string(error);
  return FromWide(text);
}

}  // namespace tessaly::platform::win32
