// Clears memory in a way the optimiser may not drop, for state a digest leaves behind.
#pragma once

#include <cstddef>

namespace tessaly {

inline void SecureWipe(void* data, std::size_t count) {
  volatile unsigned char* bytes = static_cast<volatile unsigned char*>(data);
  while (count-- > 0) *bytes++ = 0;
}

}  // namespace tessaly
