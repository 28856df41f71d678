#include "fileinfo/md5.h"

#include "fileinfo/lane_kernels.h"

namespace tessaly {

// The four auxiliary functions, written so that each round's dependency chain stays short:
// F and G as selections through XOR, and G's two terms added instead of OR-ed (they never
// share a bit), which lets the term that does not depend on the previous result start early.
#define TESSALY_MD5_F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
#define TESSALY_MD5_H(x, y, z) ((x) ^ (y) ^ (z))
#define TESSALY_MD5_I(x, y, z) ((y) ^ ((x) | ~(z)))

#define TESSALY_MD5_STEP_F(a, b, c, d, k, s, t) \
  a = b + RotateBitsLeft(a + TESSALY_MD5_F(b, c, d) + w[k] + (t), s)
#define TESSALY_MD5_STEP_G(a, b, c, d, k, s, t) \
  a = b + RotateBitsLeft(a + w[k] + (t) + (~(d) & (c)) + ((d) & (b)), s)
#define TESSALY_MD5_STEP_H(a, b, c, d, k, s, t) \
  a = b + RotateBitsLeft(a + TESSALY_MD5_H(b, c, d) + w[k] + (t), s)
#define TESSALY_MD5_STEP_I(a, b, c, d, k, s, t) \
  a = b + RotateBitsLeft(a + TESSALY_MD5_I(b, c, d) + w[k] + (t), s)

void Md5Blocks(std::uint32_t* state, const std::uint8_t* data, std::size_t blockCount) {
  std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  for (; blockCount > 0; --blockCount, data += 64) {
    std::uint32_t w[16];
    for (int i = 0; i < 16; ++i) w[i] = LoadLittleEndian32(data + 4 * i);
    const std::uint32_t aa = a, bb = b, cc = c, dd = d;

#include "fileinfo/md5_steps.inc"

    a += aa;
    b += bb;
    c += cc;
    d += dd;
  }
  state[0] = a;
  state[1] = b;
  state[2] = c;
  state[3] = d;
}

Md5::Md5() : BlockDigest(Md5Blocks, {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476}) {}

}  // namespace tessaly
