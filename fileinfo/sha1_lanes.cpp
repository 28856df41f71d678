#include "fileinfo/sha1_lanes.h"

namespace tessaly {

namespace {

constexpr LaneKernels kKernels{
#ifdef TESSALY_AVX2_LANES
    .avx2 = Sha1Avx2LaneBlocks,
#endif
#ifdef TESSALY_SHA_LANES
    .shaInstructions = Sha1ShaInstructionLaneBlocks,
#endif
};

// Where both run, which is faster depends on the core: several streams of the SHA
// instructions win where the SHA unit takes a new instruction long before the last one's
// result is ready (AMD's Zen cores), the AVX2 lanes where it does not. Timed once.
LaneEngine FasterForSha1() {
  static const LaneEngine faster = FasterLaneEngine(kKernels);
  return faster;
}

}  // namespace

Sha1Lanes::Sha1Lanes(Engine engine)
    : DigestLanes(ChooseLaneEngine(engine, kKernels, FasterForSha1), Sha1PlainBlocks,
                  {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476, 0xc3d2e1f0}) {}

bool Sha1Lanes::EngineAvailable(Engine engine) { return LaneEngineRuns(engine, kKernels); }

bool Sha1Lanes::VectorLanesAvailable() {
  return EngineAvailable(Engine::Avx2) || EngineAvailable(Engine::ShaInstructions);
}

}  // namespace tessaly
