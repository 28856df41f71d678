// SHA-1 as FIPS 180-4 defines it, computed incrementally: start, feed runs of any length,
// finish. The block function uses the processor's SHA instructions where it has them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "fileinfo/block_feeder.h"

namespace tessaly {

class Sha1 {
 public:
  static constexpr std::size_t kDigestSize = 20;
  using Digest = std::array<std::uint8_t, kDigestSize>;

  // Which block function runs; Automatic picks the SHA instructions when the processor has
  // them. The others exist so that both ways can be checked against each other.
  enum class Engine { Automatic, Portable, ShaInstructions };

  explicit Sha1(Engine engine = Engine::Automatic);
  ~Sha1();

  // True when this processor can run the SHA-instruction block function.
  static bool ShaInstructionsAvailable();

  void Start();
  void Feed(const void* data, std::size_t count);
  // Pads with the message length, gives the digest and wipes the state; Start begins anew.
  Digest Finish();

 private:
  using BlockFunction = void (*)(std::uint32_t state[5], const std::uint8_t* data,
                                 std::size_t blockCount);

  BlockFunction blocks_;
  std::uint32_t state_[5];
  BlockFeeder feeder_;
};

}  // namespace tessaly
