// MD5 of eight streams at once, as in md5_lanes_avx2.cpp, with two instructions that AVX-512
// adds to the 256-bit registers: a rotation in one instruction instead of two shifts and an
// or, and any function of three words (MD5's F, G, H and I) in one instruction instead of
// two or three. Each step takes about six instructions instead of ten. Built with a target
// attribute, and run only where Avx512LanesAvailable().
#include "fileinfo/avx2_lanes.h"

#ifdef TESSALY_AVX2_LANES

namespace tessaly {

namespace {

#define TESSALY_AVX512 __attribute__((target("avx2,avx512f,avx512vl")))

TESSALY_AVX512 inline __m256i Add(__m256i x, __m256i y) { return _mm256_add_epi32(x, y); }
TESSALY_AVX512 inline __m256i Splat(std::uint32_t x) {
  return _mm256_set1_epi32(static_cast<int>(x));
}

// The truth tables of MD5's functions of (b, c, d), as the three-word instruction takes them:
// bit i of the table is f of bit 2 of i (b), bit 1 (c) and bit 0 (d), that is, f applied to
// 0xF0, 0xCC and 0xAA.
constexpr int kF = 0xCA;  // (b & c) | (~b & d)
constexpr int kG = 0xE4;  // (b & d) | (c & ~d)
constexpr int kH = 0x96;  // b ^ c ^ d
constexpr int kI = 0x39;  // c ^ (b | ~d)
static_assert(kF == ((0xF0 & 0xCC) | (~0xF0 & 0xAA)) && kG == ((0xF0 & 0xAA) | (0xCC & ~0xAA)) &&
              kH == (0xF0 ^ 0xCC ^ 0xAA) && kI == (0xCC ^ ((0xF0 | ~0xAA) & 0xFF)));

#define TESSALY_MD5_STEP(table, a, b, c, d, k, s, t) \
  a = Add(b, _mm256_rol_epi32(                       \
                 Add(Add(a, _mm256_ternarylogic_epi32(b, c, d, table)), Add(w[k], Splat(t))), s))
#define TESSALY_MD5_STEP_F(a, b, c, d, k, s, t) TESSALY_MD5_STEP(kF, a, b, c, d, k, s, t)
#define TESSALY_MD5_STEP_G(a, b, c, d, k, s, t) TESSALY_MD5_STEP(kG, a, b, c, d, k, s, t)
#define TESSALY_MD5_STEP_H(a, b, c, d, k, s, t) TESSALY_MD5_STEP(kH, a, b, c, d, k, s, t)
#define TESSALY_MD5_STEP_I(a, b, c, d, k, s, t) TESSALY_MD5_STEP(kI, a, b, c, d, k, s, t)

TESSALY_AVX512 void Avx512Blocks(std::uint32_t* state, const std::uint8_t* const* data,
                                 std::size_t blockCount) {
#include "fileinfo/md5_lane_blocks.inc"
}

}  // namespace

// A plain function in front of the one with the target attribute, as for the AVX2 lanes.
void Md5Avx512LaneBlocks(std::uint32_t* state, const std::uint8_t* const* data,
                         std::size_t blockCount) {
  Avx512Blocks(state, data, blockCount);
}

}  // namespace tessaly

#endif  // TESSALY_AVX2_LANES
