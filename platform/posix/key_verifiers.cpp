#include "platform/posix/key_verifiers.h"

namespace tessaly::platform {

EVP_PKEY_CTX* KeyVerifiers::For(X509* certificate) {
  for (const Verifier& verifier : verifiers_) {
    if (verifier.certificate.get() == certificate) return verifier.context.get();
  }
  EVP_PKEY* key = X509_get0_pubkey(certificate);
  if (key == nullptr) return nullptr;
  PkeyContextPtr context(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
  if (!context || EVP_PKEY_verify_init(context.get()) <= 0) return nullptr;
  if (X509_up_ref(certificate) != 1) return nullptr;
  Verifier& slot = verifiers_[next_];
  next_ = (next_ + 1) % kKept;
  slot.certificate.reset(certificate);
  slot.context = std::move(context);
  return slot.context.get();
}

KeyVerifiers& ThreadKeyVerifiers() {
  thread_local KeyVerifiers verifiers;
  return verifiers;
}

}  // namespace tessaly::platform
