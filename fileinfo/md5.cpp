#include "fileinfo/md5.h"

namespace tessaly {

namespace {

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

    TESSALY_MD5_STEP_F(a, b, c, d, 0, 7, 0xd76aa478);
    TESSALY_MD5_STEP_F(d, a, b, c, 1, 12, 0xe8c7b756);
    TESSALY_MD5_STEP_F(c, d, a, b, 2, 17, 0x242070db);
    TESSALY_MD5_STEP_F(b, c, d, a, 3, 22, 0xc1bdceee);
    TESSALY_MD5_STEP_F(a, b, c, d, 4, 7, 0xf57c0faf);
    TESSALY_MD5_STEP_F(d, a, b, c, 5, 12, 0x4787c62a);
    TESSALY_MD5_STEP_F(c, d, a, b, 6, 17, 0xa8304613);
    TESSALY_MD5_STEP_F(b, c, d, a, 7, 22, 0xfd469501);
    TESSALY_MD5_STEP_F(a, b, c, d, 8, 7, 0x698098d8);
    TESSALY_MD5_STEP_F(d, a, b, c, 9, 12, 0x8b44f7af);
    TESSALY_MD5_STEP_F(c, d, a, b, 10, 17, 0xffff5bb1);
    TESSALY_MD5_STEP_F(b, c, d, a, 11, 22, 0x895cd7be);
    TESSALY_MD5_STEP_F(a, b, c, d, 12, 7, 0x6b901122);
    TESSALY_MD5_STEP_F(d, a, b, c, 13, 12, 0xfd987193);
    TESSALY_MD5_STEP_F(c, d, a, b, 14, 17, 0xa679438e);
    TESSALY_MD5_STEP_F(b, c, d, a, 15, 22, 0x49b40821);

    TESSALY_MD5_STEP_G(a, b, c, d, 1, 5, 0xf61e2562);
    TESSALY_MD5_STEP_G(d, a, b, c, 6, 9, 0xc040b340);
    TESSALY_MD5_STEP_G(c, d, a, b, 11, 14, 0x265e5a51);
    TESSALY_MD5_STEP_G(b, c, d, a, 0, 20, 0xe9b6c7aa);
    TESSALY_MD5_STEP_G(a, b, c, d, 5, 5, 0xd62f105d);
    TESSALY_MD5_STEP_G(d, a, b, c, 10, 9, 0x02441453);
    TESSALY_MD5_STEP_G(c, d, a, b, 15, 14, 0xd8a1e681);
    TESSALY_MD5_STEP_G(b, c, d, a, 4, 20, 0xe7d3fbc8);
    TESSALY_MD5_STEP_G(a, b, c, d, 9, 5, 0x21e1cde6);
    TESSALY_MD5_STEP_G(d, a, b, c, 14, 9, 0xc33707d6);
    TESSALY_MD5_STEP_G(c, d, a, b, 3, 14, 0xf4d50d87);
    TESSALY_MD5_STEP_G(b, c, d, a, 8, 20, 0x455a14ed);
    TESSALY_MD5_STEP_G(a, b, c, d, 13, 5, 0xa9e3e905);
    TESSALY_MD5_STEP_G(d, a, b, c, 2, 9, 0xfcefa3f8);
    TESSALY_MD5_STEP_G(c, d, a, b, 7, 14, 0x676f02d9);
    TESSALY_MD5_STEP_G(b, c, d, a, 12, 20, 0x8d2a4c8a);

    TESSALY_MD5_STEP_H(a, b, c, d, 5, 4, 0xfffa3942);
    TESSALY_MD5_STEP_H(d, a, b, c, 8, 11, 0x8771f681);
    TESSALY_MD5_STEP_H(c, d, a, b, 11, 16, 0x6d9d6122);
    TESSALY_MD5_STEP_H(b, c, d, a, 14, 23, 0xfde5380c);
    TESSALY_MD5_STEP_H(a, b, c, d, 1, 4, 0xa4beea44);
    TESSALY_MD5_STEP_H(d, a, b, c, 4, 11, 0x4bdecfa9);
    TESSALY_MD5_STEP_H(c, d, a, b, 7, 16, 0xf6bb4b60);
    TESSALY_MD5_STEP_H(b, c, d, a, 10, 23, 0xbebfbc70);
    TESSALY_MD5_STEP_H(a, b, c, d, 13, 4, 0x289b7ec6);
    TESSALY_MD5_STEP_H(d, a, b, c, 0, 11, 0xeaa127fa);
    TESSALY_MD5_STEP_H(c, d, a, b, 3, 16, 0xd4ef3085);
    TESSALY_MD5_STEP_H(b, c, d, a, 6, 23, 0x04881d05);
    TESSALY_MD5_STEP_H(a, b, c, d, 9, 4, 0xd9d4d039);
    TESSALY_MD5_STEP_H(d, a, b, c, 12, 11, 0xe6db99e5);
    TESSALY_MD5_STEP_H(c, d, a, b, 15, 16, 0x1fa27cf8);
    TESSALY_MD5_STEP_H(b, c, d, a, 2, 23, 0xc4ac5665);

    TESSALY_MD5_STEP_I(a, b, c, d, 0, 6, 0xf4292244);
    TESSALY_MD5_STEP_I(d, a, b, c, 7, 10, 0x432aff97);
    TESSALY_MD5_STEP_I(c, d, a, b, 14, 15, 0xab9423a7);
    TESSALY_MD5_STEP_I(b, c, d, a, 5, 21, 0xfc93a039);
    TESSALY_MD5_STEP_I(a, b, c, d, 12, 6, 0x655b59c3);
    TESSALY_MD5_STEP_I(d, a, b, c, 3, 10, 0x8f0ccc92);
    TESSALY_MD5_STEP_I(c, d, a, b, 10, 15, 0xffeff47d);
    TESSALY_MD5_STEP_I(b, c, d, a, 1, 21, 0x85845dd1);
    TESSALY_MD5_STEP_I(a, b, c, d, 8, 6, 0x6fa87e4f);
    TESSALY_MD5_STEP_I(d, a, b, c, 15, 10, 0xfe2ce6e0);
    TESSALY_MD5_STEP_I(c, d, a, b, 6, 15, 0xa3014314);
    TESSALY_MD5_STEP_I(b, c, d, a, 13, 21, 0x4e0811a1);
    TESSALY_MD5_STEP_I(a, b, c, d, 4, 6, 0xf7537e82);
    TESSALY_MD5_STEP_I(d, a, b, c, 11, 10, 0xbd3af235);
    TESSALY_MD5_STEP_I(c, d, a, b, 2, 15, 0x2ad7d2bb);
    TESSALY_MD5_STEP_I(b, c, d, a, 9, 21, 0xeb86d391);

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

}  // namespace

Md5::Md5() : BlockDigest(Md5Blocks, {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476}) {}

}  // namespace tessaly
