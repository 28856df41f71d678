// Finds the version-information resource of a Windows program or library (PE32 or PE32+)
// and copies it out, reading only the headers, the resource directory and the resource
// itself. Every offset and length taken from the file is checked before it is used.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/pe/byte_source.h"

namespace tessaly::platform::pe {

// The block, at most 65,535 bytes; empty when the file is no PE image, has no version
// resource, or anything on the way to it is out of bounds.
std::vector<std::uint8_t> ReadVersionResource(ByteSource& file);

}  // namespace tessaly::platform::pe
