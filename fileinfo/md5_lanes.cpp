#include "fileinfo/md5_lanes.h"

namespace tessaly {

namespace {

#ifdef TESSALY_AVX2_LANES
constexpr LaneKernels kKernels{.avx2 = Md5Avx2LaneBlocks, .avx512 = Md5Avx512LaneBlocks};
#else
constexpr LaneKernels kKernels{};
#endif

}  // namespace

Md5Lanes::Md5Lanes(Engine engine)
    : DigestLanes(ChooseLaneEngine(engine, kKernels, nullptr), Md5Blocks,
                  {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476}) {}

bool Md5Lanes::EngineAvailable(Engine engine) { return LaneEngineRuns(engine, kKernels); }

// The AVX-512 code runs only where the AVX2 code does.
bool Md5Lanes::VectorLanesAvailable() { return EngineAvailable(Engine::Avx2); }

}  // namespace tessaly
