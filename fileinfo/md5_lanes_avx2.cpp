// MD5 of eight streams at once in the 256-bit registers: every register holds the same
// word of all eight states, so one instruction does one step's work for all of them. Built
// with a target attribute, so that the rest of the program stays generic x86-64 and this
// code runs only where the processor was asked and said yes.
#include "fileinfo/md5_lanes_kernels.h"

#ifdef TESSALY_MD5_AVX2_LANES

#include <immintrin.h>

#define TESSALY_AVX2 __attribute__((target("avx2")))

namespace tessaly {

namespace {

TESSALY_AVX2 inline __m256i Add(__m256i x, __m256i y) { return _mm256_add_epi32(x, y); }
TESSALY_AVX2 inline __m256i And(__m256i x, __m256i y) { return _mm256_and_si256(x, y); }
TESSALY_AVX2 inline __m256i Or(__m256i x, __m256i y) { return _mm256_or_si256(x, y); }
TESSALY_AVX2 inline __m256i Xor(__m256i x, __m256i y) { return _mm256_xor_si256(x, y); }
// ~x & y
TESSALY_AVX2 inline __m256i AndNot(__m256i x, __m256i y) { return _mm256_andnot_si256(x, y); }
TESSALY_AVX2 inline __m256i Splat(std::uint32_t x) {
  return _mm256_set1_epi32(static_cast<int>(x));
}
template <int Bits>
TESSALY_AVX2 inline __m256i RotateLeft(__m256i x) {
  return _mm256_or_si256(_mm256_slli_epi32(x, Bits), _mm256_srli_epi32(x, 32 - Bits));
}

// Eight words of each lane, starting `offset` bytes into its block, turned so that word i of
// every lane lands in words[i] (an 8 x 8 transposition).
TESSALY_AVX2 inline void LoadWords(const std::uint8_t* const* lane, std::size_t offset,
                                   __m256i* words) {
  __m256i row[8];
  for (int l = 0; l < 8; ++l) {
    row[l] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lane[l] + offset));
  }
  // Pairs of lanes, then quadruples, within each 128-bit half; then the halves.
  const __m256i t0 = _mm256_unpacklo_epi32(row[0], row[1]);
  const __m256i t1 = _mm256_unpackhi_epi32(row[0], row[1]);
  const __m256i t2 = _mm256_unpacklo_epi32(row[2], row[3]);
  const __m256i t3 = _mm256_unpackhi_epi32(row[2], row[3]);
  const __m256i t4 = _mm256_unpacklo_epi32(row[4], row[5]);
  const __m256i t5 = _mm256_unpackhi_epi32(row[4], row[5]);
  const __m256i t6 = _mm256_unpacklo_epi32(row[6], row[7]);
  const __m256i t7 = _mm256_unpackhi_epi32(row[6], row[7]);
  const __m256i u0 = _mm256_unpacklo_epi64(t0, t2);
  const __m256i u1 = _mm256_unpackhi_epi64(t0, t2);
  const __m256i u2 = _mm256_unpacklo_epi64(t1, t3);
  const __m256i u3 = _mm256_unpackhi_epi64(t1, t3);
  const __m256i u4 = _mm256_unpacklo_epi64(t4, t6);
  const __m256i u5 = _mm256_unpackhi_epi64(t4, t6);
  const __m256i u6 = _mm256_unpacklo_epi64(t5, t7);
  const __m256i u7 = _mm256_unpackhi_epi64(t5, t7);
  words[0] = _mm256_permute2x128_si256(u0, u4, 0x20);
  words[1] = _mm256_permute2x128_si256(u1, u5, 0x20);
  words[2] = _mm256_permute2x128_si256(u2, u6, 0x20);
  words[3] = _mm256_permute2x128_si256(u3, u7, 0x20);
  words[4] = _mm256_permute2x128_si256(u0, u4, 0x31);
  words[5] = _mm256_permute2x128_si256(u1, u5, 0x31);
  words[6] = _mm256_permute2x128_si256(u2, u6, 0x31);
  words[7] = _mm256_permute2x128_si256(u3, u7, 0x31);
}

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
  auto* stateWords = reinterpret_cast<__m256i*>(state);
  __m256i a = _mm256_loadu_si256(stateWords + 0);
  __m256i b = _mm256_loadu_si256(stateWords + 1);
  __m256i c = _mm256_loadu_si256(stateWords + 2);
  __m256i d = _mm256_loadu_si256(stateWords + 3);
  const __m256i ones = _mm256_set1_epi32(-1);
  const std::uint8_t* lane[8];
  for (int l = 0; l < 8; ++l) lane[l] = data[l];

  for (; blockCount > 0; --blockCount) {
    __m256i w[16];
    LoadWords(lane, 0, w);
    LoadWords(lane, 32, w + 8);
    const __m256i aa = a, bb = b, cc = c, dd = d;

#include "fileinfo/md5_steps.inc"

    a = Add(a, aa);
    b = Add(b, bb);
    c = Add(c, cc);
    d = Add(d, dd);
    for (int l = 0; l < 8; ++l) lane[l] += 64;
  }
  _mm256_storeu_si256(stateWords + 0, a);
  _mm256_storeu_si256(stateWords + 1, b);
  _mm256_storeu_si256(stateWords + 2, c);
  _mm256_storeu_si256(stateWords + 3, d);
}

}  // namespace

// A plain function in front of the one with the target attribute: C++ would take two
// declarations with different targets for two versions of one function.
void Md5Avx2LaneBlocks(std::uint32_t* state, const std::uint8_t* const* data,
                       std::size_t blockCount) {
  Avx2Blocks(state, data, blockCount);
}

}  // namespace tessaly

#endif  // TESSALY_MD5_AVX2_LANES
