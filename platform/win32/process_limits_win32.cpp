#include <limits>

#include "platform/process_limits.h"

namespace tessaly::platform {

// Handles on Windows have no per-process limit that a program could raise.
void RaiseDescriptorLimit() {}

std::size_t FreeDescriptors() { return std::numeric_limits<std::size_t>::max(); }

}  // namespace tessaly::platform
