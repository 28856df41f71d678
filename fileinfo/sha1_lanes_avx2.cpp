// SHA-1 of eight streams at once in the 256-bit registers: every register holds the same word
// of all eight states, so one instruction does one round's work for all of them. Built with a
// target attribute, so that the rest of the program stays generic x86-64 and this code runs
// only where the processor was asked and said yes (see avx2_lanes.h).
#include "fileinfo/avx2_lanes.h"

#ifdef TESSALY_AVX2_LANES

namespace tessaly {

namespace {

using avx2_lanes::Add;
using avx2_lanes::And;
using avx2_lanes::LoadBigEndianWords;
using avx2_lanes::Or;
using avx2_lanes::RotateLeft;
using avx2_lanes::Splat;
using avx2_lanes::Xor;

// FIPS 180-4, 4.1.1 and 4.2.1: the function and the constant of round T.
template <int T>
TESSALY_AVX2 inline __m256i RoundFunction(__m256i b, __m256i c, __m256i d) {
  if constexpr (T < 20) {
    return Xor(d, And(b, Xor(c, d)));  // choice, as a selection through XOR
  } else if constexpr (T >= 40 && T < 60) {
    return Or(And(b, c), And(d, Or(b, c)));  // majority
  } else {
    return Xor(Xor(b, c), d);  // parity
  }
}

template <int T>
inline constexpr std::uint32_t kRoundConstant = T < 20   ? 0x5a827999
                                                : T < 40 ? 0x6ed9eba1
                                                : T < 60 ? 0x8f1bbcdc
                                                         : 0xca62c1d6;

// The schedule's word for round T, kept in a ring of 16: from round 16 on, each new word
// takes the place of the one 16 rounds old, W[t] = rotl1(W[t-3] ^ W[t-8] ^ W[t-14] ^ W[t-16]).
template <int T>
TESSALY_AVX2 inline __m256i ScheduleWord(__m256i* w) {
  if constexpr (T >= 16) {
    w[T & 15] =
        RotateLeft<1>(Xor(Xor(w[(T - 3) & 15], w[(T - 8) & 15]), Xor(w[(T - 14) & 15], w[T & 15])));
  }
  return w[T & 15];
}

// One round without moving the five words about: the new a takes e's place and b is turned
// where it stands, so the next round names the same registers shifted by one, (e, a, b, c, d).
template <int T>
TESSALY_AVX2 inline void Round(__m256i a, __m256i& b, __m256i c, __m256i d, __m256i& e,
                               __m256i* w) {
  // a, the previous round's result, comes last: only its turn and one addition wait for it.
  e = Add(RotateLeft<5>(a), Add(Add(e, RoundFunction<T>(b, c, d)),
                                Add(ScheduleWord<T>(w), Splat(kRoundConstant<T>))));
  b = RotateLeft<30>(b);
}

// Five rounds bring the names back to where they started.
#define TESSALY_SHA1_FIVE_ROUNDS(t) \
  Round<(t)>(a, b, c, d, e, w);     \
  Round<(t) + 1>(e, a, b, c, d, w); \
  Round<(t) + 2>(d, e, a, b, c, w); \
  Round<(t) + 3>(c, d, e, a, b, w); \
  Round<(t) + 4>(b, c, d, e, a, w)

TESSALY_AVX2 void Avx2Blocks(std::uint32_t* state, const std::uint8_t* const* data,
                             std::size_t blockCount) {
  auto* stateWords = reinterpret_cast<__m256i*>(state);
  __m256i a = _mm256_loadu_si256(stateWords + 0);
  __m256i b = _mm256_loadu_si256(stateWords + 1);
  __m256i c = _mm256_loadu_si256(stateWords + 2);
  __m256i d = _mm256_loadu_si256(stateWords + 3);
  __m256i e = _mm256_loadu_si256(stateWords + 4);
  const std::uint8_t* lane[8];
  for (int l = 0; l < 8; ++l) lane[l] = data[l];

  for (; blockCount > 0; --blockCount) {
    __m256i w[16];
    LoadBigEndianWords(lane, 0, w);
    LoadBigEndianWords(lane, 32, w + 8);
    const __m256i aa = a, bb = b, cc = c, dd = d, ee = e;

    TESSALY_SHA1_FIVE_ROUNDS(0);
    TESSALY_SHA1_FIVE_ROUNDS(5);
    TESSALY_SHA1_FIVE_ROUNDS(10);
    TESSALY_SHA1_FIVE_ROUNDS(15);
    TESSALY_SHA1_FIVE_ROUNDS(20);
    TESSALY_SHA1_FIVE_ROUNDS(25);
    TESSALY_SHA1_FIVE_ROUNDS(30);
    TESSALY_SHA1_FIVE_ROUNDS(35);
    TESSALY_SHA1_FIVE_ROUNDS(40);
    TESSALY_SHA1_FIVE_ROUNDS(45);
    TESSALY_SHA1_FIVE_ROUNDS(50);
    TESSALY_SHA1_FIVE_ROUNDS(55);
    TESSALY_SHA1_FIVE_ROUNDS(60);
    TESSALY_SHA1_FIVE_ROUNDS(65);
    TESSALY_SHA1_FIVE_ROUNDS(70);
    TESSALY_SHA1_FIVE_ROUNDS(75);

    a = Add(a, aa);
    b = Add(b, bb);
    c = Add(c, cc);
    d = Add(d, dd);
    e = Add(e, ee);
    for (int l = 0; l < 8; ++l) lane[l] += 64;
  }
  _mm256_storeu_si256(stateWords + 0, a);
  _mm256_storeu_si256(stateWords + 1, b);
  _mm256_storeu_si256(stateWords + 2, c);
  _mm256_storeu_si256(stateWords + 3, d);
  _mm256_storeu_si256(stateWords + 4, e);
}

}  // namespace

// A plain function in front of the one with the target attribute: C++ would take two
// declarations with different targets for two versions of one function.
void Sha1Avx2LaneBlocks(std::uint32_t* state, const std::uint8_t* const* data,
                        std::size_t blockCount) {
  Avx2Blocks(state, data, blockCount);
}

}  // namespace tessaly

#endif  // TESSALY_AVX2_LANES
