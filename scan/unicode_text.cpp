/*
 * Converts text between UTF-8 and UTF-16 a code point at a time, leaving the decoding and encoding
 * of UTF-8 bytes to the platform codec. Both directions put U+FFFD in place of a surrogate that
 * has no partner.
 */
#include "scan/unicode_text.h"

#include "platform/utf8_codec.h"

namespace tessaly {

namespace {
constexpr char16_t kReplacement = 0xFFFD;
bool IsSurrogate(char32_t cp) { return cp >= 0xD800 && cp <= 0xDFFF; }
}  // namespace

bool IsAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  // Most names are ASCII, whose bytes are their code units.
  if (IsAscii(text)) {
    out.resize(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) out[i] = static_cast<char16_t>(text[i]);
    return out;
  }
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const platform::DecodedCodePoint decoded = platform::DecodeUtf8At(text, i);
    // The step relies on a length of at least 1 for invalid input too; a zero would keep the loop
    // on the same byte.
    i += decoded.length;
    char32_t cp = decoded.value;
    if (!decoded.valid || IsSurrogate(cp)) {
      out.push_back(kReplacement);
    } else if (cp >= 0x10000) {
      // Splits the 20 bits left into two halves: U+1F600 leaves 0xF600, giving 0xD83D and 0xDE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      // The low half was used up with the high one.
      ++i;
    } else if (IsSurrogate(cp)) {
      cp = kReplacement;
    }
    platform::AppendUtf8(out, cp);
  }
  return out;
}

}  // namespace tessaly
