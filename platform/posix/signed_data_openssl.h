// The libcrypto backend's two ways of checking a signature, for the tests that hold them
// against each other.
#pragma once

#include "platform/signed_data.h"

namespace tessaly::platform {

enum class SignedDataChecking {
  // What CheckSignedData does: the certificates decoded once a process, through the shared
  // cache, and the signed attributes checked step by step with the thread's kept context for
  // the signer's key.
  Quick,
  // The whole structure decoded anew, certificates and all, and checked by libcrypto's own
  // PKCS#7 verification.
  LibcryptoWhole,
};

SignedDataCheck CheckSignedData(const std::uint8_t* der, std::size_t size,
                                const TrustStore* trustStore, SignedDataChecking way);

}  // namespace tessaly::platform
