// SHA-512 from the system's own cryptographic library (libcrypto on Linux, CNG on Windows):
// started, fed runs of any length, finished. The project computes only the digests it reads
// most often itself; SHA-512 is asked for only where a digest list holds one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace tessaly::platform {

class Sha512Digest {
 public:
  static constexpr std::size_t kDigestSize = 64;
  using Digest = std::array<std::uint8_t, kDigestSize>;

  Sha512Digest();
  ~Sha512Digest();
  Sha512Digest(const Sha512Digest&) = delete;
  Sha512Digest& operator=(const Sha512Digest&) = delete;

  void Feed(const std::uint8_t* data, std::size_t count);
  // The digest of everything fed; the object is spent afterwards.
  Digest Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tessaly::platform
