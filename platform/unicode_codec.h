// The one codec behind every conversion of the engine's 8-bit text (file names on POSIX,
// paths crossing into Windows, matching): UTF-8 one code point at a time, and UTF-8 to and
// from UTF-16. Surrogate code points written as three bytes are read as themselves, so text
// that holds a lone surrogate (as Windows file names may) can survive a round trip; each
// caller says what a lone surrogate means to it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tessaly::platform {

struct DecodedCodePoint {
  bool valid;          // false: the byte at the place starts no sequence
  char32_t value;      // the code point, when valid
  std::size_t length;  // bytes taken: the sequence's length, or 1 when not valid
};

// The code point whose sequence starts at `text[at]` (at < text.size()). Overlong forms,
// values beyond U+10FFFF and cut-off sequences are not valid.
DecodedCodePoint DecodeUtf8At(std::string_view text, std::size_t at);

// Appends the code point's sequence (a surrogate too, as its own three bytes).
void AppendUtf8(std::string& out, char32_t codePoint);

// What a conversion does with a surrogate that is not half of a pair.
enum class LoneSurrogates {
  // Carried across as itself: a Windows file name holding one opens the same file after a
  // round trip through the engine's 8-bit text.
  Keep,
  // Becomes U+FFFD: text that is matched, shown or written out is well-formed Unicode.
  Replace,
};

bool IsAscii(std::string_view text);

// A byte that starts no valid UTF-8 sequence becomes U+FFFD; a surrogate written as its own
// three bytes follows `lone`.
std::u16string Utf8ToUtf16(std::string_view text, LoneSurrogates lone);

// A pair of surrogates becomes one four-byte sequence; a lone one follows `lone`.
std::string Utf16ToUtf8(std::u16string_view text, LoneSurrogates lone);

}  // namespace tessaly::platform
