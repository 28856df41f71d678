// What MD5, SHA-1 and SHA-256 have in common: a state of 32-bit words that a block function
// advances 64 bytes at a time, fed bytes gathered into blocks (whole blocks go to the block
// function straight from the caller's memory), padding with 0x80, zeros and the message
// length in bits as the last block's final 8 bytes, and the state written out as the digest.
// The three differ only in the block function, the initial state and the byte order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fileinfo/secure_wipe.h"

namespace tessaly {

enum class ByteOrder { LittleEndian, BigEndian };

template <std::size_t StateWords, std::size_t DigestBytes, ByteOrder Order>
class BlockDigest {
 public:
  static constexpr std::size_t kBlockSize = 64;
  static constexpr std::size_t kDigestSize = DigestBytes;
  using Digest = std::array<std::uint8_t, DigestBytes>;
  using State = std::array<std::uint32_t, StateWords>;
  using BlockFunction = void (*)(std::uint32_t* state, const std::uint8_t* data,
                                 std::size_t blockCount);

  BlockDigest(const BlockDigest&) = delete;
  BlockDigest& operator=(const BlockDigest&) = delete;

  void Start() {
    state_ = initial_;
    WipeMessage();
  }

  void Feed(const void* data, std::size_t count) {
    if (count == 0) return;
    const auto* in = static_cast<const std::uint8_t*>(data);
    length_ += count;
    if (pendingCount_ > 0) {
      const std::size_t take =
          count < kBlockSize - pendingCount_ ? count : kBlockSize - pendingCount_;
      std::memcpy(pending_ + pendingCount_, in, take);
      pendingCount_ += take;
      in += take;
      count -= take;
      if (pendingCount_ < kBlockSize) return;
      blocks_(state_.data(), pending_, 1);
      pendingCount_ = 0;
    }
    if (count >= kBlockSize) blocks_(state_.data(), in, count / kBlockSize);
    in += count / kBlockSize * kBlockSize;
    count %= kBlockSize;
    std::memcpy(pending_, in, count);
    pendingCount_ = count;
  }

  // Pads with the message length, gives the digest and wipes the state; Start begins anew.
  Digest Finish() {
    const std::uint64_t bitLength = length_ * 8;
    const std::uint8_t padding[kBlockSize] = {0x80};
    Feed(padding, (pendingCount_ < 56 ? 56 : 120) - pendingCount_);
    std::uint8_t lengthBytes[8];
    for (int i = 0; i < 8; ++i) {
      const int shift = Order == ByteOrder::LittleEndian ? 8 * i : 56 - 8 * i;
      lengthBytes[i] = static_cast<std::uint8_t>(bitLength >> shift);
    }
    Feed(lengthBytes, 8);
    Digest digest{};
    for (std::size_t i = 0; i < DigestBytes; ++i) {
      const int shift = Order == ByteOrder::LittleEndian ? 8 * (i % 4) : 24 - 8 * (i % 4);
      digest[i] = static_cast<std::uint8_t>(state_[i / 4] >> shift);
    }
    SecureWipe(state_.data(), sizeof state_);
    WipeMessage();
    return digest;
  }

 protected:
  BlockDigest(BlockFunction blocks, const State& initial) : blocks_(blocks), initial_(initial) {
    Start();
  }
  ~BlockDigest() {
    SecureWipe(state_.data(), sizeof state_);
    WipeMessage();
  }

 private:
  // Forgets what was fed and leaves no message bytes behind in memory.
  void WipeMessage() {
    SecureWipe(pending_, sizeof pending_);
    length_ = 0;
    pendingCount_ = 0;
  }

  BlockFunction blocks_;
  State initial_;
  State state_;
  std::uint64_t length_ = 0;  // bytes fed so far
  std::uint8_t pending_[kBlockSize];
  std::size_t pendingCount_ = 0;
};

// Words of a block as the digests read them.
inline std::uint32_t LoadBigEndian32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}

inline std::uint32_t LoadLittleEndian32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  v = __builtin_bswap32(v);
#endif
  return v;
}

inline std::uint32_t RotateBitsLeft(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }
inline std::uint32_t RotateBitsRight(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

}  // namespace tessaly
