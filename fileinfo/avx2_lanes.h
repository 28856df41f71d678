// What the 8-lane block functions share: one instruction per operation on the same word of
// all eight lanes, and the loading of message words across the lanes. Included only by the
// files that hold those block functions; everything here carries the target attribute, so
// that it runs only where the processor was asked and said yes.
#pragma once

#include "fileinfo/lane_kernels.h"

#ifdef TESSALY_AVX2_LANES

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#define TESSALY_AVX2 __attribute__((target("avx2")))

namespace tessaly::avx2_lanes {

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
// every lane lands in words[i] (an 8 x 8 transposition). The words are read as the processor
// stores them, least significant byte first.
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

// As LoadWords, for digests whose words are stored most significant byte first.
TESSALY_AVX2 inline void LoadBigEndianWords(const std::uint8_t* const* lane, std::size_t offset,
                                            __m256i* words) {
  LoadWords(lane, offset, words);
  const __m256i reverseEachWord =
      _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12,  //
                       3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
  for (int i = 0; i < 8; ++i) words[i] = _mm256_shuffle_epi8(words[i], reverseEachWord);
}

}  // namespace tessaly::avx2_lanes

#endif  // TESSALY_AVX2_LANES
