// SHA-1 blocks through the processor's SHA instructions, for one stream or several side by
// side. One stream is a chain: each four-round instruction waits for the one before it (on a
// Zen 3 core about 6 cycles, where the unit could start one every 2), so a single stream leaves
// the unit mostly idle. Independent streams whose instructions are interleaved fill those
// gaps: four give about 2.3 times the bytes per second of one there.
//
// Included only by the files that hold block functions; everything here carries the target
// attribute, so that it runs only where the processor was asked and said yes (see
// sha_instructions.h).
#pragma once

#if defined(__x86_64__) || defined(__i386__)
#define TESSALY_SHA1_INSTRUCTIONS 1

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

// The block functions also shuffle bytes (SSSE3) and extract words (SSE4.1).
#define TESSALY_SHA_TARGET __attribute__((target("sha,sse4.1")))

namespace tessaly::sha1_instructions {

// Registers hold a stream's words a, b, c, d with a in the highest word, and e alone in the
// highest word of its own register, as the instructions take them.
TESSALY_SHA_TARGET inline __m128i Abcd(std::uint32_t a, std::uint32_t b, std::uint32_t c,
                                       std::uint32_t d) {
  return _mm_set_epi32(static_cast<int>(a), static_cast<int>(b), static_cast<int>(c),
                       static_cast<int>(d));
}
TESSALY_SHA_TARGET inline __m128i E(std::uint32_t e) {
  return _mm_set_epi32(static_cast<int>(e), 0, 0, 0);
}
template <int Word>
TESSALY_SHA_TARGET inline std::uint32_t WordOf(__m128i abcd) {
  return static_cast<std::uint32_t>(_mm_extract_epi32(abcd, 3 - Word));
}

// Rounds 4G to 4G + 3 of every stream: the next four words of its schedule, then the rounds.
// message[s][G % 4] holds stream s's words 4G..4G+3 while group G runs; `abcdBefore` the
// state before the previous group, from which the next group's e comes.
template <int Group, int N>
TESSALY_SHA_TARGET inline void RoundGroup(const std::uint8_t* const* in, __m128i (*message)[4],
                                          __m128i* abcd, __m128i* abcdBefore, const __m128i* e,
                                          __m128i byteOrder) {
#pragma GCC unroll 8
  for (int s = 0; s < N; ++s) {
    __m128i& words = message[s][Group & 3];
    if constexpr (Group < 4) {
      words = _mm_shuffle_epi8(
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(in[s] + 16 * Group)), byteOrder);
    } else {
      // W[t] = rotl1(W[t-3] ^ W[t-8] ^ W[t-14] ^ W[t-16]) for the next four words.
      words =
          _mm_sha1msg2_epu32(_mm_xor_si128(_mm_sha1msg1_epu32(words, message[s][(Group + 1) & 3]),
                                           message[s][(Group + 2) & 3]),
                             message[s][(Group + 3) & 3]);
    }
    __m128i eThisGroup;
    if constexpr (Group == 0) {
      eThisGroup = _mm_add_epi32(e[s], words);
    } else {
      eThisGroup = _mm_sha1nexte_epu32(abcdBefore[s], words);
    }
    abcdBefore[s] = abcd[s];
    // The round function is a constant of the instruction: choice, parity, majority, parity.
    abcd[s] = _mm_sha1rnds4_epu32(abcd[s], eThisGroup, Group / 5);
  }
  if constexpr (Group < 19) {
    RoundGroup<Group + 1, N>(in, message, abcd, abcdBefore, e, byteOrder);
  }
}

// Advances N streams by `blockCount` blocks each: stream s reads data[s] and holds its state
// in state[s] (a, b, c, d) and stateE[s].
template <int N>
TESSALY_SHA_TARGET inline void Blocks(__m128i* state, __m128i* stateE,
                                      const std::uint8_t* const* data, std::size_t blockCount) {
  const __m128i byteOrder = _mm_set_epi64x(0x0001020304050607LL, 0x08090a0b0c0d0e0fLL);
  // Copies of the caller's: through its pointers every store would have to reach memory, as
  // the message bytes might overlap them.
  __m128i abcd[N], e[N];
  const std::uint8_t* in[N];
  for (int s = 0; s < N; ++s) {
    abcd[s] = state[s];
    e[s] = stateE[s];
    in[s] = data[s];
  }
  for (; blockCount > 0; --blockCount) {
    __m128i abcdSaved[N], message[N][4], abcdBefore[N];
    for (int s = 0; s < N; ++s) abcdBefore[s] = abcdSaved[s] = abcd[s];
    RoundGroup<0, N>(in, message, abcd, abcdBefore, e, byteOrder);
    for (int s = 0; s < N; ++s) {
      e[s] = _mm_sha1nexte_epu32(abcdBefore[s], e[s]);
      abcd[s] = _mm_add_epi32(abcd[s], abcdSaved[s]);
      in[s] += 64;
    }
  }
  for (int s = 0; s < N; ++s) {
    state[s] = abcd[s];
    stateE[s] = e[s];
  }
}

}  // namespace tessaly::sha1_instructions

#endif
