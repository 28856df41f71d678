// What reading a program's Authenticode signature ends in, and who signed it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessaly {

enum class SignatureStatus : std::uint8_t {
  Unsigned,      // no certificate table
  Malformed,     // a table or structure that cannot be read
  BadDigest,     // the file changed after signing
  BadSignature,  // the signed attributes do not verify with the signer's certificate
  Valid,         // digest and signature hold; the chain was not checked
  Trusted,       // valid, and the chain verifies to a certificate of the trust store given
  Untrusted,     // valid, but the chain does not verify to that store
};

inline constexpr int kSignatureStatusCount = 7;

// "unsigned", "malformed", "bad-digest", "bad-signature", "valid", "trusted", "untrusted".
std::string_view SignatureStatusName(SignatureStatus status);
std::optional<SignatureStatus> ParseSignatureStatus(std::string_view name);

// Whether the signature vouches for the file: valid or trusted.
inline bool SignatureHolds(SignatureStatus status) {
  return status == SignatureStatus::Valid || status == SignatureStatus::Trusted;
}

// Names in UTF-8, empty where the signer's certificate has none or no certificate was read.
struct FileSignature {
  SignatureStatus status = SignatureStatus::Unsigned;
  std::string signer;        // the signer's common name
  std::string organisation;  // the signer's organisation
  std::string issuer;        // the common name of the signer's issuer
  // Where the status is Malformed, what could not be read, in a few words.
  std::string reason;
  // The signatures the program's certificate table holds; the first is the one checked.
  int signatureCount = 0;
};

// A set of outcomes, for keeping only the files whose signature ended in one of them.
class SignatureStatusSet {
 public:
  void Add(SignatureStatus status) { bits_ |= Bit(status); }
  bool Contains(SignatureStatus status) const { return (bits_ & Bit(status)) != 0; }
  bool Empty() const { return bits_ == 0; }

 private:
  static std::uint32_t Bit(SignatureStatus status) {
    return std::uint32_t{1} << static_cast<int>(status);
  }
  std::uint32_t bits_ = 0;
};

}  // namespace tessaly
