// SHA-1 of eight streams through the processor's SHA instructions, four side by side at a
// time (see sha1_instruction_streams.h). Four are enough to keep the SHA unit of a Zen 3 core
// busy; eight at once measured no faster and spill more registers.
#include "fileinfo/lane_kernels.h"
#include "fileinfo/sha1_instruction_streams.h"

#ifdef TESSALY_SHA_LANES

namespace tessaly {

namespace {

constexpr int kStreams = 4;

TESSALY_SHA_TARGET void FourStreamBlocks(std::uint32_t* state, const std::uint8_t* const* data,
                                         std::size_t blockCount) {
  using namespace sha1_instructions;
  constexpr std::size_t kWidth = kDigestLaneWidth;
  __m128i abcd[kStreams], e[kStreams];
  for (int s = 0; s < kStreams; ++s) {
    abcd[s] = Abcd(state[0 * kWidth + s], state[1 * kWidth + s], state[2 * kWidth + s],
                   state[3 * kWidth + s]);
    e[s] = E(state[4 * kWidth + s]);
  }
  Blocks<kStreams>(abcd, e, data, blockCount);
  for (int s = 0; s < kStreams; ++s) {
    state[0 * kWidth + s] = WordOf<0>(abcd[s]);
    state[1 * kWidth + s] = WordOf<1>(abcd[s]);
    state[2 * kWidth + s] = WordOf<2>(abcd[s]);
    state[3 * kWidth + s] = WordOf<3>(abcd[s]);
    state[4 * kWidth + s] = WordOf<0>(e[s]);
  }
}

}  // namespace

void Sha1ShaInstructionLaneBlocks(std::uint32_t* state, const std::uint8_t* const* data,
                                  std::size_t blockCount) {
  static_assert(kDigestLaneWidth % kStreams == 0);
  for (std::size_t l = 0; l < kDigestLaneWidth; l += kStreams) {
    FourStreamBlocks(state + l, data + l, blockCount);
  }
}

}  // namespace tessaly

#endif  // TESSALY_SHA_LANES
