#include "platform/process_limits.h"

namespace tessaly::platform {

// Handles on Windows have no per-process limit that a program could raise.
void RaiseDescriptorLimit() {}

}  // namespace tessaly::platform
