// Verification contexts for signers' public keys, kept per thread. Setting up a context asks
// libcrypto to look up the key's algorithm and costs about a fifth of checking an RSA
// signature; the files of one search mostly carry the same few signers, so each thread keeps
// a context for the last few keys it checked with and uses it again.
#pragma once

#include <openssl/evp.h>

#include <array>
#include <cstddef>
#include <memory>

#include "platform/posix/openssl_handles.h"

namespace tessaly::platform {

class KeyVerifiers {
 public:
  // A context made ready to verify with `certificate`'s public key, owned by this object and
  // valid until the next call; nothing where libcrypto cannot verify with that key. The
  // certificate is referenced while its context is kept, so a pointer seen again is the
  // same certificate.
  EVP_PKEY_CTX* For(X509* certificate);

 private:
  static constexpr std::size_t kKept = 4;
  struct Verifier {
    X509Ptr certificate;
    PkeyContextPtr context;
  };
  std::array<Verifier, kKept> verifiers_;
  std::size_t next_ = 0;  // the one to replace next, in turn
};

// The calling thread's own contexts.
KeyVerifiers& ThreadKeyVerifiers();

}  // namespace tessaly::platform
