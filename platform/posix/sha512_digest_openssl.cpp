#include <openssl/evp.h>

#include <stdexcept>

#include "platform/posix/libcrypto_start.h"
#include "platform/sha512_digest.h"

namespace tessaly::platform {

namespace {
// Fetched once for the process: a fetch per file would look it up in libcrypto's name store
// every time.
const EVP_MD* Sha512Method() {
  static EVP_MD* const method = [] {
    StartLibcrypto();
    return EVP_MD_fetch(nullptr, "SHA512", nullptr);
  }();
  return method;
}
}  // namespace

struct Sha512Digest::State {
  EVP_MD_CTX* context = nullptr;
};

Sha512Digest::Sha512Digest() : state_(std::make_unique<State>()) {
  const EVP_MD* method = Sha512Method();
  state_->context = EVP_MD_CTX_new();
  if (method == nullptr || state_->context == nullptr ||
      EVP_DigestInit_ex2(state_->context, method, nullptr) != 1) {
    EVP_MD_CTX_free(state_->context);
    throw std::runtime_error("libcrypto cannot compute SHA-512");
  }
}

Sha512Digest::~Sha512Digest() { EVP_MD_CTX_free(state_->context); }

void Sha512Digest::Feed(const std::uint8_t* data, std::size_t count) {
  if (count != 0) EVP_DigestUpdate(state_->context, data, count);
}

Sha512Digest::Digest Sha512Digest::Finish() {
  Digest digest{};
  unsigned int length = 0;
  EVP_DigestFinal_ex(state_->context, digest.data(), &length);
  return digest;
}

}  // namespace tessaly::platform
