// Any bytes, read as a program file and as a version-information block: the reader must
// end in a value or in nothing, without reading out of bounds, crashing or hanging.
#include <cstddef>
#include <cstdint>

#include "platform/pe/byte_source.h"
#include "platform/pe/pe_version_resource.h"
#include "version_queries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tessaly::platform::pe::MemoryByteSource source(data, size);
  tessaly::fuzz::QueryAll(tessaly::platform::pe::ReadVersionResource(source));
  tessaly::fuzz::QueryAll(tessaly::platform::VersionInfoBlock(data, data + size));
  return 0;
}
