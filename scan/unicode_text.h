// Conversions between the bytes the file system and the terminal use (UTF-8) and the UTF-16
// code units that matching works on.
#pragma once

#include <string>
#include <string_view>

namespace tessaly {

bool IsAscii(std::string_view text);

// A byte that starts no valid UTF-8 sequence becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);

// A lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace tessaly
