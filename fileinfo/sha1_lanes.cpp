#include "fileinfo/sha1_lanes.h"

#include "fileinfo/vector_instructions.h"

namespace tessaly {

namespace {
#ifdef TESSALY_AVX2_LANES
constexpr LaneBlocks kAvx2Blocks = Sha1Avx2LaneBlocks;
#else
constexpr LaneBlocks kAvx2Blocks = nullptr;
#endif
}  // namespace

Sha1Lanes::Sha1Lanes(Engine engine)
    : DigestLanes(engine, Sha1PlainBlocks, kAvx2Blocks,
                  {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476, 0xc3d2e1f0}) {}

bool Sha1Lanes::VectorLanesAvailable() { return Avx2LanesAvailable(); }

}  // namespace tessaly
