// Any bytes as a version-information block, seeded with the blocks of real programs (see
// version_block_seeds), so that the mutations land in the tree of nodes itself rather than
// in the headers of a program around it. Each look-up must end in a value or in nothing,
// without reading outside the block, crashing or hanging.
#include <cstddef>
#include <cstdint>

#include "version_queries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A block of its own size, so that a read one byte past its end is noticed.
  tessaly::fuzz::QueryAll(tessaly::platform::VersionInfoBlock(data, data + size));
  return 0;
}
