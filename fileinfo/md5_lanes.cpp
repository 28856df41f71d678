#include "fileinfo/md5_lanes.h"

#include "fileinfo/vector_instructions.h"

namespace tessaly {

namespace {
#ifdef TESSALY_AVX2_LANES
constexpr LaneBlocks kAvx2Blocks = Md5Avx2LaneBlocks;
#else
constexpr LaneBlocks kAvx2Blocks = nullptr;
#endif
}  // namespace

Md5Lanes::Md5Lanes(Engine engine)
    : DigestLanes(engine, Md5Blocks, kAvx2Blocks,
                  {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476}) {}

bool Md5Lanes::VectorLanesAvailable() { return Avx2LanesAvailable(); }

}  // namespace tessaly
