// The libcrypto backend's two ways of decoding a signature's certificates, for the tests that
// hold them against each other.
#pragma once

#include "platform/signed_data.h"

namespace tessaly::platform {

enum class CertificateDecoding {
  Shared,             // once a process, through the shared cache; what CheckSignedData does
  WithEachStructure,  // anew with every structure, as libcrypto decodes the whole of it
};

SignedDataCheck CheckSignedData(const std::uint8_t* der, std::size_t size,
                                const TrustStore* trustStore, CertificateDecoding decoding);

}  // namespace tessaly::platform
