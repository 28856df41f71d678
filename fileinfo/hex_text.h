// Digests as text and back: two hexadecimal digits per byte, in order; written with the
// letters in upper case, read in either case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tessaly {

inline std::string UpperHex(const std::uint8_t* bytes, std::size_t count) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text(count * 2, '0');
  for (std::size_t i = 0; i < count; ++i) {
    text[2 * i] = kDigits[bytes[i] >> 4];
    text[2 * i + 1] = kDigits[bytes[i] & 15];
  }
  return text;
}

template <typename Digest>
std::string UpperHex(const Digest& digest) {
  return UpperHex(digest.data(), digest.size());
}

// The value of one hexadecimal digit, or -1 for any other character.
inline int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Whether `text` is made of hexadecimal digits alone (and is not empty).
inline bool IsHexText(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (HexDigitValue(c) < 0) return false;
  }
  return true;
}

// Reads `text` (exactly twice as many hexadecimal digits as `digest` has bytes) into `digest`;
// false, with `digest` unspecified, when a character is not a hexadecimal digit.
template <typename Digest>
bool ParseHex(std::string_view text, Digest& digest) {
  if (text.size() != 2 * digest.size()) return false;
  for (std::size_t i = 0; i < digest.size(); ++i) {
    const int high = HexDigitValue(text[2 * i]);
    const int low = HexDigitValue(text[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    digest[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return true;
}

}  // namespace tessaly
