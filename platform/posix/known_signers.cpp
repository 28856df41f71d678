#include "platform/posix/known_signers.h"

#include <string>

namespace tessaly::platform {

namespace {

std::string NameEntryText(const X509_NAME* name, int nid) {
  if (name == nullptr) return "";
  const int index = X509_NAME_get_index_by_NID(name, nid, -1);
  if (index < 0) return "";
  const ASN1_STRING* data = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, index));
  unsigned char* utf8 = nullptr;
  const int length = ASN1_STRING_to_UTF8(&utf8, data);
  const OpenSslBytesPtr owned(utf8);
  if (length < 0 || utf8 == nullptr) return "";
  return std::string(reinterpret_cast<const char*>(utf8), static_cast<std::size_t>(length));
}

PkeyContextPtr VerifierFor(X509* certificate) {
  EVP_PKEY* key = X509_get0_pubkey(certificate);
  if (key == nullptr) return nullptr;
  PkeyContextPtr context(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
  if (!context || EVP_PKEY_verify_init(context.get()) <= 0) return nullptr;
  return context;
}

}  // namespace

const KnownSigner& KnownSigners::For(X509* certificate) {
  for (const KnownSigner& signer : signers_) {
    if (signer.certificate.get() == certificate) return signer;
  }
  KnownSigner& slot = signers_[next_];
  next_ = (next_ + 1) % kKept;
  X509_up_ref(certificate);
  slot.certificate.reset(certificate);
  slot.verifier = VerifierFor(certificate);
  slot.names = ReadSignerNames(certificate);
  return slot;
}

SignerNames ReadSignerNames(X509* certificate) {
  SignerNames names;
  names.commonName = NameEntryText(X509_get_subject_name(certificate), NID_commonName);
  names.organisation = NameEntryText(X509_get_subject_name(certificate), NID_organizationName);
  names.issuerCommonName = NameEntryText(X509_get_issuer_name(certificate), NID_commonName);
  return names;
}

KnownSigners& ThreadKnownSigners() {
  thread_local KnownSigners signers;
  return signers;
}

}  // namespace tessaly::platform
