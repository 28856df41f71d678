#include "fileinfo/lane_engines.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "fileinfo/sha_instructions.h"
#include "fileinfo/vector_instructions.h"

namespace tessaly {

bool LaneEngineRuns(LaneEngine engine, const LaneKernels& kernels) {
  switch (engine) {
    case LaneEngine::Automatic:
    case LaneEngine::Plain:
      return true;
    case LaneEngine::Avx2:
      return kernels.avx2 != nullptr && Avx2LanesAvailable();
    case LaneEngine::Avx512:
      return kernels.avx512 != nullptr && Avx512LanesAvailable();
    case LaneEngine::ShaInstructions:
      // TESSALY_DIGEST_VECTORS=sha means one stream per file: no lanes.
      return kernels.shaInstructions != nullptr && ShaInstructionsAvailable() &&
             AllowedDigestVectors() >= DigestVectors::Avx2;
  }
  return false;
}

LaneChoice ChooseLaneEngine(LaneEngine engine, const LaneKernels& kernels, LaneEngine (*faster)()) {
  if (engine == LaneEngine::Automatic) {
    const LaneEngine vector = LaneEngineRuns(LaneEngine::Avx512, kernels) ? LaneEngine::Avx512
                              : LaneEngineRuns(LaneEngine::Avx2, kernels) ? LaneEngine::Avx2
                                                                          : LaneEngine::Plain;
    const bool sha = LaneEngineRuns(LaneEngine::ShaInstructions, kernels);
    if (vector == LaneEngine::Plain) {
      engine = sha ? LaneEngine::ShaInstructions : LaneEngine::Plain;
    } else {
      // `faster` answers between the SHA instructions and the vector code, whichever of the
      // vector engines runs here.
      engine =
          sha && faster() == LaneEngine::ShaInstructions ? LaneEngine::ShaInstructions : vector;
    }
  }
  if (!LaneEngineRuns(engine, kernels)) engine = LaneEngine::Plain;
  switch (engine) {
    case LaneEngine::Avx2:
      return {engine, kernels.avx2};
    case LaneEngine::Avx512:
      return {engine, kernels.avx512};
    case LaneEngine::ShaInstructions:
      return {engine, kernels.shaInstructions};
    default:
      return {LaneEngine::Plain, nullptr};
  }
}

LaneEngine FasterLaneEngine(const LaneKernels& kernels) {
  // 32 KiB a trial, a few microseconds; the least of several trials each, alternating, so
  // that a moment when another thread had the core counts against neither.
  constexpr std::size_t kBlocks = 64;
  constexpr int kTrials = 5;
  std::vector<std::uint8_t> message(kDigestLaneWidth * kBlocks * 64, 0x5a);
  const std::uint8_t* lanes[kDigestLaneWidth];
  for (std::size_t l = 0; l < kDigestLaneWidth; ++l) lanes[l] = message.data() + l * kBlocks * 64;
  alignas(32) std::uint32_t state[8 * kDigestLaneWidth] = {};
  const auto time = [&](LaneBlocks blocks) {
    const auto start = std::chrono::steady_clock::now();
    blocks(state, lanes, kBlocks);
    return std::chrono::steady_clock::now() - start;
  };
  auto avx2 = std::chrono::steady_clock::duration::max();
  auto sha = avx2;
  for (int trial = 0; trial < kTrials; ++trial) {
    avx2 = std::min(avx2, time(kernels.avx2));
    sha = std::min(sha, time(kernels.shaInstructions));
  }
  return sha < avx2 ? LaneEngine::ShaInstructions : LaneEngine::Avx2;
}

}  // namespace tessaly
