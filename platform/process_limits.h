// Limits the system sets on the process, raised where the process itself may raise them.
#pragma once

#include <cstddef>

namespace tessaly::platform {

// Raises the soft limit on open descriptors to the hard limit, so that a walk never runs
// short where the system would allow more. Nothing where the system has no such limit.
void RaiseDescriptorLimit();

// Descriptors the process may still open before it reaches its limit; a very large number
// where the system sets none or it is far away.
std::size_t FreeDescriptors();

}  // namespace tessaly::platform
