// Which block function runs a digest's lanes. A digest may have more than one that advances
// all eight lanes at once (the AVX2 code, the same with AVX-512's instructions, the SHA
// instructions on several streams side by side). The AVX-512 code does the AVX2 code's work
// in fewer instructions, and is taken over it wherever it runs; which of the vector code and
// the SHA instructions is faster depends on the processor, not on its instruction set alone,
// so where both run, Automatic times them once and keeps the faster.
#pragma once

#include "fileinfo/lane_kernels.h"

namespace tessaly {

// Plain runs the lanes one after the other through the digest's block function of one stream.
enum class LaneEngine { Automatic, Plain, Avx2, Avx512, ShaInstructions };

// A digest's block functions for all lanes at once; null where the digest or this build has
// none.
struct LaneKernels {
  LaneBlocks avx2 = nullptr;
  LaneBlocks avx512 = nullptr;
  LaneBlocks shaInstructions = nullptr;
};

struct LaneChoice {
  LaneEngine engine = LaneEngine::Plain;  // never Automatic
  LaneBlocks blocks = nullptr;            // null for Plain
};

// True when `engine` runs here: the build has its block function, the processor its
// instructions, and TESSALY_DIGEST_VECTORS allows lanes. Automatic and Plain always run.
bool LaneEngineRuns(LaneEngine engine, const LaneKernels& kernels);

// `engine` where it runs, else the plain code (as the SHA digests do when asked for
// instructions the processor lacks). Automatic takes the vector engine that runs here (the
// AVX-512 code before the AVX2 code); where it and the SHA instructions both do, the one that
// `faster` gives, so that the caller can keep one measurement per digest
// (null for a digest with one kind of lanes).
LaneChoice ChooseLaneEngine(LaneEngine engine, const LaneKernels& kernels, LaneEngine (*faster)());

// Times both kernels, alternating, on the same blocks and gives the faster engine; both must
// run here, for a digest of at most 8 state words. Costs well under a millisecond.
LaneEngine FasterLaneEngine(const LaneKernels& kernels);

}  // namespace tessaly
