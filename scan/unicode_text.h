// The text that matching works on: UTF-16 code units, converted from and to the 8-bit text of
// file names and the terminal by the platform's one codec. What is matched or shown is
// well-formed Unicode, so a lone surrogate becomes U+FFFD here.
#pragma once

#include <string>
#include <string_view>

#include "platform/unicode_codec.h"

namespace tessaly {

using platform::IsAscii;

inline std::u16string Utf8ToUtf16(std::string_view text) {
  return platform::Utf8ToUtf16(text, platform::LoneSurrogates::Replace);
}

inline std::string Utf16ToUtf8(std::u16string_view text) {
  return platform::Utf16ToUtf8(text, platform::LoneSurrogates::Replace);
}

// The text as matching and showing see it: every byte that starts no valid sequence, and
// every surrogate written as its own three bytes, replaced by U+FFFD.
inline std::string WellFormedUtf8(std::string_view text) {
  return IsAscii(text) ? std::string(text) : Utf16ToUtf8(Utf8ToUtf16(text));
}

}  // namespace tessaly
