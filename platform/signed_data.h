// Checking a PKCS#7 SignedData structure of an Authenticode signature with the system's
// cryptography (OpenSSL's libcrypto on Linux, crypt32 on Windows): that its signed attributes
// verify with the signer's certificate, who the signer is, and, given a trust store, whether
// the signer's certificate chains to one of the store's certificates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tessaly::platform {

// Certificates read from a PEM file, trusted as roots of a signer's chain. Immutable once
// loaded, so one store serves every worker of a run.
class TrustStore {
 public:
  virtual ~TrustStore() = default;
};

// Nothing, and `error` says why, when the file cannot be read or holds no certificate.
std::shared_ptr<const TrustStore> LoadTrustStore(const std::string& pemPath, std::string& error);

// Texts in UTF-8; empty where the certificate has no such name.
struct SignerNames {
  std::string commonName;        // the signer's subject CN
  std::string organisation;      // the signer's subject O
  std::string issuerCommonName;  // the signer's issuer CN
};

enum class SignedDataVerdict {
  Malformed,     // not a SignedData of Authenticode content, or no signer certificate in it
  BadSignature,  // the signer's certificate does not verify the signed attributes or content
  Verified,
};

enum class ChainVerdict { NotChecked, Trusted, Untrusted };

struct SignedDataCheck {
  SignedDataVerdict verdict = SignedDataVerdict::Malformed;
  // The signed content (SpcIndirectDataContent), its whole DER element.
  std::vector<std::uint8_t> content;
  SignerNames signer;
  ChainVerdict chain = ChainVerdict::NotChecked;
};

// The first signer's signature is checked; the chain only when it verified and a store is
// given, at the current time, with the structure's own certificates as intermediates. The
// store may give its verdict on the same certificates again for up to a minute, never past
// the expiry of one of them.
SignedDataCheck CheckSignedData(const std::uint8_t* der, std::size_t size,
                                const TrustStore* trustStore);

// Sets up ahead what the first check would set up itself; a check made meanwhile waits for it
// to end. Cheap to call again.
void PrepareSignedDataChecks();

}  // namespace tessaly::platform
