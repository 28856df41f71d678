// Reading little-endian numbers out of bytes whose bounds the caller has checked.
#pragma once

#include <cstdint>

namespace tessaly::platform::pe {

inline std::uint16_t U16At(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t U32At(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
}

}  // namespace tessaly::platform::pe
