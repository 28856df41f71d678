#include "fileinfo/sha1.h"

#include "fileinfo/lane_kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#define TESSALY_SHA1_X86 1
#include <immintrin.h>
#endif

namespace tessaly {

void Sha1PlainBlocks(std::uint32_t* state, const std::uint8_t* data, std::size_t blockCount) {
  for (; blockCount > 0; --blockCount, data += 64) {
    // The message schedule is kept as a ring of 16 words.
    std::uint32_t w[16];
    for (int i = 0; i < 16; ++i) w[i] = LoadBigEndian32(data + 4 * i);
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    for (int t = 0; t < 80; ++t) {
      std::uint32_t word;
      if (t < 16) {
        word = w[t];
      } else {
        word = RotateBitsLeft(w[(t + 13) & 15] ^ w[(t + 8) & 15] ^ w[(t + 2) & 15] ^ w[t & 15], 1);
        w[t & 15] = word;
      }
      std::uint32_t f, k;
      if (t < 20) {
        f = d ^ (b & (c ^ d));
        k = 0x5a827999;
      } else if (t < 40) {
        f = b ^ c ^ d;
        k = 0x6ed9eba1;
      } else if (t < 60) {
        f = (b & c) | (d & (b | c));
        k = 0x8f1bbcdc;
      } else {
        f = b ^ c ^ d;
        k = 0xca62c1d6;
      }
      const std::uint32_t next = RotateBitsLeft(a, 5) + f + e + k + word;
      e = d;
      d = c;
      c = RotateBitsLeft(b, 30);
      b = a;
      a = next;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
  }
}

namespace {

#ifdef TESSALY_SHA1_X86

// Four rounds at a time. The round function's selector must be a constant of the instruction,
// hence the switch; once the caller's loop is unrolled only one branch is left of it.
__attribute__((target("sha,sse4.1"))) inline __m128i FourRounds(__m128i abcd, __m128i e,
                                                                int group) {
  switch (group / 5) {
    case 0:
      return _mm_sha1rnds4_epu32(abcd, e, 0);
    case 1:
      return _mm_sha1rnds4_epu32(abcd, e, 1);
    case 2:
      return _mm_sha1rnds4_epu32(abcd, e, 2);
    default:
      return _mm_sha1rnds4_epu32(abcd, e, 3);
  }
}

__attribute__((target("sha,sse4.1"))) void ShaInstructionBlocks(std::uint32_t* state,
                                                                const std::uint8_t* data,
                                                                std::size_t blockCount) {
  // Registers hold words with the first one in the highest lane, as the instructions expect.
  const __m128i byteOrder = _mm_set_epi64x(0x0001020304050607LL, 0x08090a0b0c0d0e0fLL);
  __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0x1B);
  __m128i e0 = _mm_set_epi32(static_cast<int>(state[4]), 0, 0, 0);

  for (; blockCount > 0; --blockCount, data += 64) {
    const __m128i abcdSaved = abcd;
    const __m128i eSaved = e0;
    // message[g % 4] holds the words 4g..4g+3 of the schedule while group g runs.
    __m128i message[4];
    __m128i abcdBefore = abcd;
#pragma GCC unroll 20
    for (int group = 0; group < 20; ++group) {
      __m128i& words = message[group & 3];
      if (group < 4) {
        words = _mm_shuffle_epi8(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * group)), byteOrder);
      } else {
        // W[t] = rotl1(W[t-3] ^ W[t-8] ^ W[t-14] ^ W[t-16]) for the next four words.
        words =
            _mm_sha1msg2_epu32(_mm_xor_si128(_mm_sha1msg1_epu32(words, message[(group + 1) & 3]),
                                             message[(group + 2) & 3]),
                               message[(group + 3) & 3]);
      }
      const __m128i e =
          group == 0 ? _mm_add_epi32(e0, words) : _mm_sha1nexte_epu32(abcdBefore, words);
      abcdBefore = abcd;
      abcd = FourRounds(abcd, e, group);
    }
    e0 = _mm_sha1nexte_epu32(abcdBefore, eSaved);
    abcd = _mm_add_epi32(abcd, abcdSaved);
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_shuffle_epi32(abcd, 0x1B));
  state[4] = static_cast<std::uint32_t>(_mm_extract_epi32(e0, 3));
}

constexpr Sha1::BlockFunction kShaInstructionBlocks = ShaInstructionBlocks;
#else
constexpr Sha1::BlockFunction kShaInstructionBlocks = nullptr;
#endif

}  // namespace

Sha1::Sha1(Engine engine)
    : BlockDigest(ChooseBlockFunction(engine, Sha1PlainBlocks, kShaInstructionBlocks),
                  {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476, 0xc3d2e1f0}) {}

}  // namespace tessaly
