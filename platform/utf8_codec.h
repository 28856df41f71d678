// Reading and writing UTF-8 one code point at a time: the one decoder behind every
// conversion of the engine's 8-bit text (file names on POSIX, paths crossing into Windows,
// matching). Surrogate code points written as three bytes are read as themselves, so text
// that holds a lone surrogate (as Windows file names may) survives a round trip; each caller
// decides what a surrogate means to it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tessaly::platform {

struct DecodedCodePoint {
  bool valid;             // false: the byte at the place starts no sequence
  char32_t value;         // the code point, when valid
  std::size_t length;     // bytes taken: the sequence's length, or 1 when not valid
};

// The code point whose sequence starts at `text[at]` (at < text.size()). Overlong forms,
// values beyond U+10FFFF and cut-off sequences are not valid.
DecodedCodePoint DecodeUtf8At(std::string_view text, std::size_t at);

// Appends the code point's sequence (a surrogate too, as its own three bytes).
void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace tessaly::platform
