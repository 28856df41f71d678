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

namespace hex_detail {
// Every byte's value as a hexadecimal digit, -1 for the others: a list of ten million digests
// reads 640 million digits, and a look-up beats three comparisons each.
struct DigitValues {
  signed char value[256];
  constexpr DigitValues() : value() {
    for (int c = 0; c < 256; ++c) {
      value[c] = c >= '0' && c <= '9'   ? static_cast<signed char>(c - '0')
                 : c >= 'a' && c <= 'f' ? static_cast<signed char>(c - 'a' + 10)
                 : c >= 'A' && c <= 'F' ? static_cast<signed char>(c - 'A' + 10)
                                        : static_cast<signed char>(-1);
    }
  }
};
inline constexpr DigitValues kDigitValues{};
}  // namespace hex_detail

// The value of one hexadecimal digit, or -1 for any other character.
inline int HexDigitValue(char c) {
  return hex_detail::kDigitValues.value[static_cast<unsigned char>(c)];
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
