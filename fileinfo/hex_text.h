// Digest bytes as text: two upper-case hexadecimal digits per byte, in order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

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

}  // namespace tessaly
