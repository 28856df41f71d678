#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <climits>
#include <cstring>
#include <optional>

#include "platform/pe/authenticode_content.h"
#include "platform/signed_data.h"

namespace tessaly::platform {

namespace {

// SPC_INDIRECT_DATA_OBJID: the content type of every Authenticode signature.
constexpr char kIndirectDataOid[] = "1.3.6.1.4.1.311.2.1.4";

template <typename T, void (*Free)(T*)>
struct OpenSslDeleter {
  void operator()(T* p) const { Free(p); }
};
using Pkcs7Ptr = std::unique_ptr<PKCS7, OpenSslDeleter<PKCS7, PKCS7_free>>;
using BioChainPtr = std::unique_ptr<BIO, OpenSslDeleter<BIO, BIO_free_all>>;
using StorePtr = std::unique_ptr<X509_STORE, OpenSslDeleter<X509_STORE, X509_STORE_free>>;
using StoreContextPtr =
    std::unique_ptr<X509_STORE_CTX, OpenSslDeleter<X509_STORE_CTX, X509_STORE_CTX_free>>;
using X509Ptr = std::unique_ptr<X509, OpenSslDeleter<X509, X509_free>>;

class OpenSslTrustStore final : public TrustStore {
 public:
  explicit OpenSslTrustStore(StorePtr store) : store_(std::move(store)) {}
  X509_STORE* Store() const { return store_.get(); }

 private:
  StorePtr store_;
};

// OpenSSL keeps its errors in a queue per thread; a reading that failed must not leave its
// errors behind for the next file's questions.
struct ErrorQueueCleaner {
  ~ErrorQueueCleaner() { ERR_clear_error(); }
};

std::string NameEntryText(const X509_NAME* name, int nid) {
  if (name == nullptr) return "";
  const int index = X509_NAME_get_index_by_NID(name, nid, -1);
  if (index < 0) return "";
  const ASN1_STRING* data = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, index));
  unsigned char* utf8 = nullptr;
  const int length = ASN1_STRING_to_UTF8(&utf8, data);
  if (length < 0 || utf8 == nullptr) return "";
  std::string text(reinterpret_cast<const char*>(utf8), static_cast<std::size_t>(length));
  OPENSSL_free(utf8);
  return text;
}

bool IsIndirectDataContent(const ASN1_OBJECT* type) {
  char text[64];
  const int length = OBJ_obj2txt(text, sizeof text, type, 1);
  return length > 0 && static_cast<std::size_t>(length) < sizeof text &&
         std::strcmp(text, kIndirectDataOid) == 0;
}

// The signed attributes, with the digest of the content's value octets (the element without
// its tag and length, as PKCS#7 signs content of a type other than data), against the
// signer's certificate.
bool SignatureVerifies(PKCS7* p7, PKCS7_SIGNER_INFO* signer, X509* certificate,
                       const std::vector<std::uint8_t>& content) {
  const std::optional<std::size_t> valueOffset = pe::DerValueOffset(content.data(), content.size());
  if (!valueOffset) return false;
  BIO* value = BIO_new_mem_buf(content.data() + *valueOffset,
                               static_cast<int>(content.size() - *valueOffset));
  if (value == nullptr) return false;
  // PKCS7_dataInit puts a digest for each of the structure's digest algorithms before it.
  BIO* chainStart = PKCS7_dataInit(p7, value);
  if (chainStart == nullptr) {
    BIO_free(value);
    return false;
  }
  const BioChainPtr chain(chainStart);
  unsigned char buffer[4096];
  while (BIO_read(chain.get(), buffer, sizeof buffer) > 0) {
  }
  return PKCS7_signatureVerify(chain.get(), p7, signer, certificate) > 0;
}

}  // namespace

std::shared_ptr<const TrustStore> LoadTrustStore(const std::string& pemPath, std::string& error) {
  const ErrorQueueCleaner cleaner;
  const std::unique_ptr<BIO, OpenSslDeleter<BIO, BIO_free_all>> file(
      BIO_new_file(pemPath.c_str(), "r"));
  if (!file) {
    error = "cannot read the trust store " + pemPath;
    return nullptr;
  }
  StorePtr store(X509_STORE_new());
  if (!store) {
    error = "cannot make a trust store";
    return nullptr;
  }
  int added = 0;
  while (X509Ptr certificate{PEM_read_bio_X509(file.get(), nullptr, nullptr, nullptr)}) {
    if (X509_STORE_add_cert(store.get(), certificate.get()) == 1) ++added;
  }
  if (added == 0) {
    error = "no certificate in the trust store " + pemPath;
    return nullptr;
  }
  return std::make_shared<const OpenSslTrustStore>(std::move(store));
}

SignedDataCheck CheckSignedData(const std::uint8_t* der, std::size_t size,
                                const TrustStore* trustStore) {
  const ErrorQueueCleaner cleaner;
  SignedDataCheck check;
  if (size > static_cast<std::size_t>(LONG_MAX)) return check;
  const unsigned char* cursor = der;
  const Pkcs7Ptr p7(d2i_PKCS7(nullptr, &cursor, static_cast<long>(size)));
  if (!p7 || !PKCS7_type_is_signed(p7.get()) || p7->d.sign == nullptr) return check;
  const PKCS7* inner = p7->d.sign->contents;
  if (inner == nullptr || !IsIndirectDataContent(inner->type) || inner->d.other == nullptr ||
      inner->d.other->type != V_ASN1_SEQUENCE || inner->d.other->value.sequence == nullptr) {
    return check;
  }
  const ASN1_STRING* sequence = inner->d.other->value.sequence;
  check.content.assign(sequence->data, sequence->data + sequence->length);

  STACK_OF(PKCS7_SIGNER_INFO)* signers = PKCS7_get_signer_info(p7.get());
  if (signers == nullptr || sk_PKCS7_SIGNER_INFO_num(signers) < 1) return check;
  PKCS7_SIGNER_INFO* signer = sk_PKCS7_SIGNER_INFO_value(signers, 0);
  STACK_OF(X509)* certificates = p7->d.sign->cert;
  if (signer == nullptr || signer->issuer_and_serial == nullptr || certificates == nullptr) {
    return check;
  }
  X509* certificate = X509_find_by_issuer_and_serial(
      certificates, signer->issuer_and_serial->issuer, signer->issuer_and_serial->serial);
  if (certificate == nullptr) return check;

  check.signer.commonName = NameEntryText(X509_get_subject_name(certificate), NID_commonName);
  check.signer.organisation =
      NameEntryText(X509_get_subject_name(certificate), NID_organizationName);
  check.signer.issuerCommonName = NameEntryText(X509_get_issuer_name(certificate), NID_commonName);

  if (!SignatureVerifies(p7.get(), signer, certificate, check.content)) {
    check.verdict = SignedDataVerdict::BadSignature;
    return check;
  }
  check.verdict = SignedDataVerdict::Verified;

  const auto* store = dynamic_cast<const OpenSslTrustStore*>(trustStore);
  if (store == nullptr) return check;
  const StoreContextPtr context(X509_STORE_CTX_new());
  if (!context ||
      X509_STORE_CTX_init(context.get(), store->Store(), certificate, certificates) != 1) {
    check.chain = ChainVerdict::Untrusted;
    return check;
  }
  check.chain =
      X509_verify_cert(context.get()) == 1 ? ChainVerdict::Trusted : ChainVerdict::Untrusted;
  return check;
}

}  // namespace tessaly::platform
