// The byte-to-block bookkeeping MD5 and SHA-1 share: fed bytes are gathered into 64-byte
// blocks (whole blocks go to the block function straight from the caller's memory), and
// padding appends 0x80, zeros and the message length in bits as the block's last 8 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fileinfo/secure_wipe.h"

namespace tessaly {

class BlockFeeder {
 public:
  static constexpr std::size_t kBlockSize = 64;
  enum class LengthOrder { LittleEndian, BigEndian };

  BlockFeeder() = default;
  ~BlockFeeder() { Wipe(); }
  BlockFeeder(const BlockFeeder&) = delete;
  BlockFeeder& operator=(const BlockFeeder&) = delete;

  // `blocks(data, blockCount)` is the digest's block function.
  template <typename Blocks>
  void Feed(const void* data, std::size_t count, Blocks&& blocks) {
    if (count == 0) return;
    const auto* in = static_cast<const std::uint8_t*>(data);
    length_ += count;
    if (pendingCount_ > 0) {
      const std::size_t take = count < kBlockSize - pendingCount_ ? count : kBlockSize - pendingCount_;
      std::memcpy(pending_ + pendingCount_, in, take);
      pendingCount_ += take;
      in += take;
      count -= take;
      if (pendingCount_ < kBlockSize) return;
      blocks(pending_, 1);
      pendingCount_ = 0;
    }
    if (count >= kBlockSize) blocks(in, count / kBlockSize);
    in += count / kBlockSize * kBlockSize;
    count %= kBlockSize;
    std::memcpy(pending_, in, count);
    pendingCount_ = count;
  }

  // Completes the last block with the message length; afterwards nothing is pending.
  template <typename Blocks>
  void Pad(LengthOrder order, Blocks&& blocks) {
    const std::uint64_t bitLength = length_ * 8;
    const std::uint8_t padding[kBlockSize] = {0x80};
    Feed(padding, (pendingCount_ < 56 ? 56 : 120) - pendingCount_, blocks);
    std::uint8_t lengthBytes[8];
    for (int i = 0; i < 8; ++i) {
      const int shift = order == LengthOrder::LittleEndian ? 8 * i : 56 - 8 * i;
      lengthBytes[i] = static_cast<std::uint8_t>(bitLength >> shift);
    }
    Feed(lengthBytes, 8, blocks);
  }

  // Forgets what was fed and leaves no message bytes behind in memory.
  void Wipe() {
    SecureWipe(pending_, sizeof pending_);
    length_ = 0;
    pendingCount_ = 0;
  }

 private:
  std::uint64_t length_ = 0;  // bytes fed so far
  std::uint8_t pending_[kBlockSize];
  std::size_t pendingCount_ = 0;
};

}  // namespace tessaly
