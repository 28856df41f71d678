// What each thread keeps of the last few signers' certificates it met: a verification context
// for the certificate's public key, and the names a check reports. Setting up a context asks
// libcrypto to look up the key's algorithm and costs about a fifth of checking an RSA
// signature, and reading the names costs more than finding them here; the files of one search
// mostly carry the same few signers.
#pragma once

#include <openssl/evp.h>

#include <array>
#include <cstddef>

#include "platform/posix/openssl_handles.h"
#include "platform/signed_data.h"

namespace tessaly::platform {

struct KnownSigner {
  X509Ptr certificate;
  // Ready to verify with the certificate's public key; empty where libcrypto cannot.
  PkeyContextPtr verifier;
  SignerNames names;
};

class KnownSigners {
 public:
  // What is kept of `certificate`, owned by this object and valid until the next call. The
  // certificate is referenced while it is kept, so a pointer seen again is the same
  // certificate, unchanged: the certificates are shared and never modified.
  const KnownSigner& For(X509* certificate);

 private:
  static constexpr std::size_t kKept = 4;
  std::array<KnownSigner, kKept> signers_;
  std::size_t next_ = 0;  // the one to replace next, in turn
};

// The calling thread's own.
KnownSigners& ThreadKnownSigners();

// The names `certificate` gives its subject and issuer, read anew.
SignerNames ReadSignerNames(X509* certificate);

}  // namespace tessaly::platform
