// The file mask rule for callers that hold a name rather than a folder to enumerate: '*' and
// '?' over UTF-16 code units, letters folded to upper case by the system's invariant table.
#include <windows.h>

#include "platform/folder_listing.h"
#include "platform/win32/wide_text.h"

namespace tessaly::platform {

namespace {

std::wstring Upper(const std::wstring& text) {
  if (text.empty()) return text;
  std::wstring out(text.size(), L'\0');
  const int written =
      LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, text.data(), static_cast<int>(text.size()),
                   out.data(), static_cast<int>(out.size()));
  return written == static_cast<int>(text.size()) ? out : text;
}

bool GlobMatch(std::wstring_view name, std::wstring_view mask) {
  std::size_t n = 0, m = 0;
  std::size_t starMask = std::wstring_view::npos, starName = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == L'*') {
      starMask = m++;
      starName = n;
    } else if (m < mask.size() && (mask[m] == L'?' || mask[m] == name[n])) {
      ++m;
      ++n;
    } else if (starMask != std::wstring_view::npos) {
      m = starMask + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == L'*') ++m;
  return m == mask.size();
}

}  // namespace

bool NameMatchesFileMask(std::string_view name, std::string_view fileMask) {
  if (fileMask == "*" || fileMask == "*.*") return true;
  return GlobMatch(Upper(win32::ToWide(name)), Upper(win32::ToWide(fileMask)));
}

}  // namespace tessaly::platform
