// The file pass's mask rule on POSIX: '*' and '?' over characters (not bytes), letters
// compared without regard to case, non-ASCII letters included.
#include <locale.h>
#include <wctype.h>

#include <string>
#include <string_view>

#include "platform/folder_listing.h"
#include "platform/unicode_codec.h"

namespace tessaly::platform {

namespace {

// Decodes UTF-8; a byte that starts no valid sequence stands for itself (as U+DC80 + byte,
// so it still equals only the same byte).
std::u32string DecodeForMask(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const DecodedCodePoint decoded = DecodeUtf8At(s, i);
    out.push_back(decoded.valid ? decoded.value : 0xDC80 + static_cast<unsigned char>(s[i]));
    i += decoded.length;
  }
  return out;
}

locale_t FoldingLocale() {
  static const locale_t locale = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return l;
  }();
  return locale;
}

template <typename Char, typename Fold>
bool GlobMatch(std::basic_string_view<Char> name, std::basic_string_view<Char> mask, Fold fold) {
  std::size_t n = 0, m = 0;
  std::size_t starMask = std::basic_string_view<Char>::npos, starName = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == Char('*')) {
      starMask = m++;
      starName = n;
    } else if (m < mask.size() && (mask[m] == Char('?') || fold(mask[m]) == fold(name[n]))) {
      ++m;
      ++n;
    } else if (starMask != std::basic_string_view<Char>::npos) {
      m = starMask + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == Char('*')) ++m;
  return m == mask.size();
}

}  // namespace

bool NameMatchesFileMask(std::string_view name, std::string_view fileMask) {
  if (fileMask == "*" || fileMask == "*.*") return true;
  if (IsAscii(name) && IsAscii(fileMask)) {
    auto fold = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
    return GlobMatch<char>(name, fileMask, fold);
  }
  const std::u32string n = DecodeForMask(name);
  const std::u32string m = DecodeForMask(fileMask);
  const locale_t locale = FoldingLocale();
  auto fold = [locale](char32_t c) -> char32_t {
    if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
    if (locale == static_cast<locale_t>(0) || (c >= 0xDC80 && c <= 0xDCFF)) return c;
    return static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), locale));
  };
  return GlobMatch<char32_t>(n, m, fold);
}

}  // namespace tessaly::platform
