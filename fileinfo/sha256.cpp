#include "fileinfo/sha256.h"

#if defined(__x86_64__) || defined(__i386__)
#define TESSALY_SHA256_X86 1
#include <immintrin.h>
#endif

namespace tessaly {

namespace {

alignas(16) constexpr std::uint32_t kRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

void PortableBlocks(std::uint32_t* state, const std::uint8_t* data, std::size_t blockCount) {
  for (; blockCount > 0; --blockCount, data += 64) {
    // The message schedule is kept as a ring of 16 words.
    std::uint32_t w[16];
    for (int i = 0; i < 16; ++i) w[i] = LoadBigEndian32(data + 4 * i);
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    std::uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (int t = 0; t < 64; ++t) {
      std::uint32_t word;
      if (t < 16) {
        word = w[t];
      } else {
        const std::uint32_t w15 = w[(t + 1) & 15];
        const std::uint32_t w2 = w[(t + 14) & 15];
        const std::uint32_t sigma0 =
            RotateBitsRight(w15, 7) ^ RotateBitsRight(w15, 18) ^ (w15 >> 3);
        const std::uint32_t sigma1 = RotateBitsRight(w2, 17) ^ RotateBitsRight(w2, 19) ^ (w2 >> 10);
        word = w[t & 15] + sigma0 + w[(t + 9) & 15] + sigma1;
        w[t & 15] = word;
      }
      const std::uint32_t sum1 =
          RotateBitsRight(e, 6) ^ RotateBitsRight(e, 11) ^ RotateBitsRight(e, 25);
      const std::uint32_t choice = g ^ (e & (f ^ g));
      const std::uint32_t t1 = h + sum1 + choice + kRoundConstants[t] + word;
      const std::uint32_t sum0 =
          RotateBitsRight(a, 2) ^ RotateBitsRight(a, 13) ^ RotateBitsRight(a, 22);
      const std::uint32_t majority = (a & b) | (c & (a | b));
      h = g;
      g = f;
      f = e;
      e = d + t1;
      d = c;
      c = b;
      b = a;
      a = t1 + sum0 + majority;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
  }
}

#ifdef TESSALY_SHA256_X86

__attribute__((target("sha,sse4.1"))) void ShaInstructionBlocks(std::uint32_t* state,
                                                                const std::uint8_t* data,
                                                                std::size_t blockCount) {
  // The instructions keep the state as two registers, ABEF and CDGH (A in the highest lane).
  const __m128i byteOrder = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
  const __m128i dcba =
      _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0xB1);
  const __m128i efgh =
      _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4)), 0x1B);
  __m128i abef = _mm_alignr_epi8(dcba, efgh, 8);
  __m128i cdgh = _mm_blend_epi16(efgh, dcba, 0xF0);

  for (; blockCount > 0; --blockCount, data += 64) {
    const __m128i abefSaved = abef;
    const __m128i cdghSaved = cdgh;
    // message[g % 4] holds the words 4g..4g+3 of the schedule while group g runs.
    __m128i message[4];
#pragma GCC unroll 16
    for (int group = 0; group < 16; ++group) {
      __m128i& words = message[group & 3];
      if (group < 4) {
        words = _mm_shuffle_epi8(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * group)), byteOrder);
      } else {
        // W[t] = s1(W[t-2]) + W[t-7] + s0(W[t-15]) + W[t-16] for the next four words.
        const __m128i back7 =
            _mm_alignr_epi8(message[(group + 3) & 3], message[(group + 2) & 3], 4);
        words = _mm_sha256msg2_epu32(
            _mm_add_epi32(_mm_sha256msg1_epu32(words, message[(group + 1) & 3]), back7),
            message[(group + 3) & 3]);
      }
      __m128i roundInput = _mm_add_epi32(
          words, _mm_load_si128(reinterpret_cast<const __m128i*>(kRoundConstants + 4 * group)));
      cdgh = _mm_sha256rnds2_epu32(cdgh, abef, roundInput);
      roundInput = _mm_shuffle_epi32(roundInput, 0x0E);
      abef = _mm_sha256rnds2_epu32(abef, cdgh, roundInput);
    }
    abef = _mm_add_epi32(abef, abefSaved);
    cdgh = _mm_add_epi32(cdgh, cdghSaved);
  }
  const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
  const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_blend_epi16(feba, dchg, 0xF0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), _mm_alignr_epi8(dchg, feba, 8));
}

constexpr Sha256::BlockFunction kShaInstructionBlocks = ShaInstructionBlocks;
#else
constexpr Sha256::BlockFunction kShaInstructionBlocks = nullptr;
#endif

}  // namespace

Sha256::Sha256(Engine engine)
    : BlockDigest(ChooseBlockFunction(engine, PortableBlocks, kShaInstructionBlocks),
                  {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c,
                   0x1f83d9ab, 0x5be0cd19}) {}

}  // namespace tessaly
