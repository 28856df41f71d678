#include <windows.h>
// clang-format off: bcrypt.h needs windows.h first
#include <bcrypt.h>
// clang-format on

#include <stdexcept>

#include "platform/sha512_digest.h"

namespace tessaly::platform {

namespace {
// Opened once for the process, as CNG advises: opening a provider is the costly step.
BCRYPT_ALG_HANDLE Sha512Provider() {
  static BCRYPT_ALG_HANDLE const provider = [] {
    BCRYPT_ALG_HANDLE handle = nullptr;
    if (BCryptOpenAlgorithmProvider(&handle, BCRYPT_SHA512_ALGORITHM, nullptr, 0) < 0) {
      handle = nullptr;
    }
    return handle;
  }();
  return provider;
}
}  // namespace

struct Sha512Digest::State {
  BCRYPT_HASH_HANDLE hash = nullptr;
};

Sha512Digest::Sha512Digest() : state_(std::make_unique<State>()) {
  BCRYPT_ALG_HANDLE provider = Sha512Provider();
  if (provider == nullptr ||
      BCryptCreateHash(provider, &state_->hash, nullptr, 0, nullptr, 0, 0) < 0) {
    throw std::runtime_error("CNG cannot compute SHA-512");
  }
}

Sha512Digest::~Sha512Digest() {
  if (state_->hash != nullptr) BCryptDestroyHash(state_->hash);
}

void Sha512Digest::Feed(const std::uint8_t* data, std::size_t count) {
  // CNG takes at most 4 GiB - 1 a call; pieces are far smaller, but a caller need not know.
  while (count != 0) {
    const ULONG run = count > 0x40000000u ? 0x40000000u : static_cast<ULONG>(count);
    BCryptHashData(state_->hash, const_cast<PUCHAR>(data), run, 0);
    data += run;
    count -= run;
  }
}

Sha512Digest::Digest Sha512Digest::Finish() {
  Digest digest{};
  BCryptFinishHash(state_->hash, digest.data(), static_cast<ULONG>(digest.size()), 0);
  return digest;
}

}  // namespace tessaly::platform
