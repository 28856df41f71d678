// MD5 as RFC 1321 defines it, computed incrementally: start, feed runs of any length, finish.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "fileinfo/block_feeder.h"

namespace tessaly {

class Md5 {
 public:
  static constexpr std::size_t kDigestSize = 16;
  using Digest = std::array<std::uint8_t, kDigestSize>;

  Md5() { Start(); }
  ~Md5();

  void Start();
  void Feed(const void* data, std::size_t count);
  // Pads with the message length, gives the digest and wipes the state; Start begins anew.
  Digest Finish();

 private:
  void Blocks(const std::uint8_t* data, std::size_t blockCount);

  std::uint32_t state_[4];
  BlockFeeder feeder_;
};

}  // namespace tessaly
