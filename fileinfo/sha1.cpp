#include "fileinfo/sha1.h"

#include "fileinfo/lane_kernels.h"
#include "fileinfo/sha1_instruction_streams.h"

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

#ifdef TESSALY_SHA1_INSTRUCTIONS

TESSALY_SHA_TARGET void ShaInstructionBlocks(std::uint32_t* state, const std::uint8_t* data,
                                             std::size_t blockCount) {
  __m128i abcd = sha1_instructions::Abcd(state[0], state[1], state[2], state[3]);
  __m128i e = sha1_instructions::E(state[4]);
  sha1_instructions::Blocks<1>(&abcd, &e, &data, blockCount);
  state[0] = sha1_instructions::WordOf<0>(abcd);
  state[1] = sha1_instructions::WordOf<1>(abcd);
  state[2] = sha1_instructions::WordOf<2>(abcd);
  state[3] = sha1_instructions::WordOf<3>(abcd);
  state[4] = sha1_instructions::WordOf<0>(e);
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
