// MD5 of eight streams at once in the 256-bit registers: every register holds the same
// word of all eight states, so one instruction does one step's work for all of them. Built
// with a target attribute, so that the rest of the program stays generic x86-64 and this
// code runs only where the processor was asked and said yes (see avx2_lanes.h).
#include "fileinfo/avx2_lanes.h"

#ifdef TESSALY_AVX2_LANES

namespace tessaly {

namespace {

using avx2_lanes::Add;
using avx2_lanes::And;
using avx2_lanes::AndNot;
using avx2_lanes::Or;
using avx2_lanes::RotateLeft;
using avx2_lanes::Splat;
using avx2_lanes::Xor;

// The steps of md5.cpp, one instruction per operation for all lanes.
#define TESSALY_MD5_STEP_F(a, b, c, d, k, s, t) \
  a = Add(b, RotateLeft<s>(Add(Add(a, Xor(d, And(b, Xor(c, d)))), Add(w[k], Splat(t)))))
#define TESSALY_MD5_STEP_G(a, b, c, d, k, s, t) \
  a = Add(b, RotateLeft<s>(Add(Add(a, Add(w[k], Splat(t))), Add(AndNot(d, c), And(d, b)))))
#define TESSALY_MD5_STEP_H(a, b, c, d, k, s, t) \
  a = Add(b, RotateLeft<s>(Add(Add(a, Xor(Xor(b, c), d)), Add(w[k], Splat(t)))))
#define TESSALY_MD5_STEP_I(a, b, c, d, k, s, t) \
  a = Add(b, RotateLeft<s>(Add(Add(a, Xor(c, Or(b, Xor(d, ones)))), Add(w[k], Splat(t)))))

TESSALY_AVX2 void Avx2Blocks(std::uint32_t* state, const std::uint8_t* const* data,
                             std::size_t blockCount) {
  const __m256i ones = _mm256_set1_epi32(-1);
#include "fileinfo/md5_lane_blocks.inc"
}

}  // namespace

// A plain function in front of the one with the target attribute: C++ would take two
// declarations with different targets for two versions of one function.
void Md5Avx2LaneBlocks(std::uint32_t* state, const std::uint8_t* const* data,
                       std::size_t blockCount) {
  Avx2Blocks(state, data, blockCount);
}

}  // namespace tessaly

#endif  // TESSALY_AVX2_LANES
