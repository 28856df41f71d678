// Limits the system sets on the process, raised where the process itself may raise them.
#pragma once

namespace tessaly::platform {

// Raises the soft limit on open descriptors to the hard limit, so that a walk never runs
// short where the system would allow more. Nothing where the system has no such limit.
void RaiseDescriptorLimit();

}  // namespace tessaly::platform
