#include "platform/posix/signed_data_openssl.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <span>
#include <utility>

#include "platform/pe/authenticode_content.h"
#include "platform/pe/signed_data_certificates.h"
#include "platform/posix/certificate_cache.h"
#include "platform/posix/chain_verdict_cache.h"
#include "platform/posix/known_signers.h"
#include "platform/posix/libcrypto_start.h"
#include "platform/posix/openssl_handles.h"

namespace tessaly::platform {

namespace {

// SPC_INDIRECT_DATA_OBJID (1.3.6.1.4.1.311.2.1.4), the content type of every Authenticode
// signature: the value octets of its encoding, compared as they are, which costs less than
// turning every file's identifier into text.
constexpr unsigned char kIndirectDataOid[] = {0x2B, 0x06, 0x01, 0x04, 0x01,
                                              0x82, 0x37, 0x02, 0x01, 0x04};

// As many chains as a search meets signers and intermediates, and then some.
constexpr std::size_t kChainVerdicts = 1024;

// The smallest RSA public key libcrypto's decoders take, as a SubjectPublicKeyInfo (modulus
// 197, exponent 3). Decoded once, it has libcrypto set up its providers, key decoders and RSA
// verification as the first signer's certificate would: about 2 ms here, where a certificate
// decodes in a tenth of a millisecond once they are set up. It is never used to check anything.
constexpr unsigned char kSetUpKey[] = {0x30, 0x1B, 0x30, 0x0D, 0x06, 0x09, 0x2A, 0x86, 0x48, 0x86,
                                       0xF7, 0x0D, 0x01, 0x01, 0x01, 0x05, 0x00, 0x03, 0x0A, 0x00,
                                       0x30, 0x07, 0x02, 0x02, 0x00, 0xC5, 0x02, 0x01, 0x03};

class OpenSslTrustStore final : public TrustStore {
 public:
  explicit OpenSslTrustStore(StorePtr store) : store_(std::move(store)) {}
  X509_STORE* Store() const { return store_.get(); }
  // The store itself never changes; what it said of a chain is kept beside it.
  ChainVerdictCache& Verdicts() const { return verdicts_; }

 private:
  StorePtr store_;
  mutable ChainVerdictCache verdicts_{kChainVerdicts};
};

// OpenSSL keeps its errors in a queue per thread; a reading that failed must not leave its
// errors behind for the next file's questions.
struct ErrorQueueCleaner {
  ~ErrorQueueCleaner() { ERR_clear_error(); }
};

bool IsIndirectDataContent(const ASN1_OBJECT* type) {
  const unsigned char* value = OBJ_get0_data(type);
  return value != nullptr && OBJ_length(type) == sizeof kIndirectDataOid &&
         std::memcmp(value, kIndirectDataOid, sizeof kIndirectDataOid) == 0;
}

Pkcs7Ptr DecodeWhole(const std::uint8_t* der, std::size_t size) {
  if (size > static_cast<std::size_t>(LONG_MAX)) return nullptr;
  const unsigned char* cursor = der;
  return Pkcs7Ptr(d2i_PKCS7(nullptr, &cursor, static_cast<long>(size)));
}

// The digest libcrypto knows by `nid`, as its own PKCS#7 verification looks it up. Those that
// signatures use are fetched once for the process, which costs less than a fetch a file;
// others at each use.
class Digest {
 public:
  explicit Digest(int nid) {
    static const std::array<std::pair<int, const EVP_MD*>, 5> kept = [] {
      std::array<std::pair<int, const EVP_MD*>, 5> fetched{{{NID_sha256, nullptr},
                                                            {NID_sha1, nullptr},
                                                            {NID_sha384, nullptr},
                                                            {NID_sha512, nullptr},
                                                            {NID_md5, nullptr}}};
      for (auto& [keptNid, digest] : fetched) digest = Fetch(keptNid).release();
      return fetched;
    }();
    for (const auto& [keptNid, digest] : kept) {
      if (keptNid == nid) {
        digest_ = digest;
        return;
      }
    }
    owned_ = Fetch(nid);
    digest_ = owned_.get();
  }
  const EVP_MD* get() const { return digest_; }
  explicit operator bool() const { return digest_ != nullptr; }

 private:
  static DigestPtr Fetch(int nid) {
    ERR_set_mark();
    DigestPtr digest(EVP_MD_fetch(nullptr, OBJ_nid2sn(nid), nullptr));
    ERR_pop_to_mark();
    return digest;
  }
  DigestPtr owned_;
  const EVP_MD* digest_ = nullptr;
};

// libcrypto's verification digests the content with each of the structure's digest
// algorithms, fails where one of them is unknown, and takes the signer's from among them.
bool SignerDigestIsAmongTheStructures(PKCS7* p7, int signerNid) {
  bool among = false;
  const STACK_OF(X509_ALGOR)* algorithms = p7->d.sign->md_algs;
  for (int i = 0; i < sk_X509_ALGOR_num(algorithms); ++i) {
    const X509_ALGOR* algorithm = sk_X509_ALGOR_value(algorithms, i);
    const int nid = OBJ_obj2nid(algorithm->algorithm);
    if (!Digest(nid)) return false;
    among = among || nid == signerNid;
  }
  return among;
}

// The signed attributes, with the digest of the content's value octets (the element without
// its tag and length, as PKCS#7 signs content of a type other than data), against the
// signer's certificate: the steps of libcrypto's own PKCS#7 verification, without its chain
// of digesting streams, and with the thread's kept context for the signer's key.
bool SignatureVerifies(PKCS7* p7, PKCS7_SIGNER_INFO* signer, const KnownSigner& known,
                       const std::vector<std::uint8_t>& content) {
  const std::optional<std::size_t> valueOffset = pe::DerValueOffset(content.data(), content.size());
  if (!valueOffset || signer->digest_alg == nullptr || signer->enc_digest == nullptr) return false;
  const int digestNid = OBJ_obj2nid(signer->digest_alg->algorithm);
  if (!SignerDigestIsAmongTheStructures(p7, digestNid)) return false;
  const Digest digestType(digestNid);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digestLength = 0;
  if (!digestType || EVP_Digest(content.data() + *valueOffset, content.size() - *valueOffset,
                                digest, &digestLength, digestType.get(), nullptr) != 1) {
    return false;
  }
  // With signed attributes, the signature is over them, and they carry the content's digest.
  STACK_OF(X509_ATTRIBUTE)* attributes = signer->auth_attr;
  if (attributes != nullptr && sk_X509_ATTRIBUTE_num(attributes) > 0) {
    const ASN1_OCTET_STRING* messageDigest = PKCS7_digest_from_attributes(attributes);
    if (messageDigest == nullptr || messageDigest->length != static_cast<int>(digestLength) ||
        std::memcmp(messageDigest->data, digest, digestLength) != 0) {
      return false;
    }
    unsigned char* encoded = nullptr;
    const int encodedLength = ASN1_item_i2d(reinterpret_cast<ASN1_VALUE*>(attributes), &encoded,
                                            ASN1_ITEM_rptr(PKCS7_ATTR_VERIFY));
    const OpenSslBytesPtr owned(encoded);
    if (encodedLength <= 0 || encoded == nullptr ||
        EVP_Digest(encoded, static_cast<std::size_t>(encodedLength), digest, &digestLength,
                   digestType.get(), nullptr) != 1) {
      return false;
    }
  }
  EVP_PKEY_CTX* verifier = known.verifier.get();
  return verifier != nullptr && EVP_PKEY_CTX_set_signature_md(verifier, digestType.get()) > 0 &&
         EVP_PKEY_verify(verifier, signer->enc_digest->data,
                         static_cast<std::size_t>(signer->enc_digest->length), digest,
                         digestLength) == 1;
}

// The same question put to libcrypto's own PKCS#7 verification, which digests the content
// through a chain of streams: the reference the tests hold the quicker steps against.
bool SignatureVerifiesByLibcrypto(PKCS7* p7, PKCS7_SIGNER_INFO* signer, X509* certificate,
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

// libcrypto reads the structure without its certificates, which the shared cache gives. Where
// the certificates cannot be taken out with certainty, libcrypto reads the whole structure.
// A certificate that does not decode fails the whole, as it would inside the structure.
// `parts` says where the certificates were taken out, if they were.
Pkcs7Ptr DecodeWithSharedCertificates(const std::uint8_t* der, std::size_t size,
                                      std::optional<pe::CertificatesTakenOut>& parts) {
  parts = pe::TakeOutCertificates(der, size);
  if (!parts) return DecodeWhole(der, size);
  Pkcs7Ptr p7 = DecodeWhole(parts->rest.data(), parts->rest.size());
  if (!p7 || !PKCS7_type_is_signed(p7.get()) || p7->d.sign == nullptr) return nullptr;
  for (const std::span<const std::uint8_t> element : parts->certificates) {
    const X509Ptr certificate = SharedCertificateCache().Get(element);
    // PKCS7_add_certificate takes its own reference.
    if (!certificate || PKCS7_add_certificate(p7.get(), certificate.get()) != 1) return nullptr;
  }
  return p7;
}

// Whether the signer's certificate chains to the store at `now`, and until when that holds:
// a trusted chain no longer than each of its certificates is valid.
ChainVerdict CheckChain(X509_STORE* store, X509* signer, STACK_OF(X509) * untrusted,
                        std::time_t now, std::time_t& until) {
  until = now + ChainVerdictCache::kLifetime;
  const StoreContextPtr context(X509_STORE_CTX_new());
  if (!context || X509_STORE_CTX_init(context.get(), store, signer, untrusted) != 1) {
    until = now;  // no check took place: nothing to keep
    return ChainVerdict::Untrusted;
  }
  if (X509_verify_cert(context.get()) != 1) return ChainVerdict::Untrusted;
  STACK_OF(X509)* chain = X509_STORE_CTX_get0_chain(context.get());
  for (int i = 0; i < sk_X509_num(chain); ++i) {
    std::tm notAfter{};
    if (ASN1_TIME_to_tm(X509_get0_notAfter(sk_X509_value(chain, i)), &notAfter) != 1) {
      until = now;
      break;
    }
    until = std::min(until, timegm(&notAfter));
  }
  return ChainVerdict::Trusted;
}

// The chain's verdict, from those the store gave before where the certificates were taken
// out and so can be told by their bytes.
ChainVerdict ChainVerdictOf(const OpenSslTrustStore& store, X509* signer,
                            STACK_OF(X509) * certificates,
                            const std::optional<pe::CertificatesTakenOut>& parts) {
  const std::time_t now = std::time(nullptr);
  std::string key;
  if (parts) {
    int signerIndex = 0;
    while (signerIndex < sk_X509_num(certificates) &&
           sk_X509_value(certificates, signerIndex) != signer) {
      ++signerIndex;
    }
    key = ChainKey(parts->certificates, static_cast<std::size_t>(signerIndex));
    if (const std::optional<ChainVerdict> kept = store.Verdicts().Find(key, now)) return *kept;
  }
  std::time_t until = now;
  const ChainVerdict verdict = CheckChain(store.Store(), signer, certificates, now, until);
  if (parts) store.Verdicts().Keep(std::move(key), verdict, now, until);
  return verdict;
}

}  // namespace

std::shared_ptr<const TrustStore> LoadTrustStore(const std::string& pemPath, std::string& error) {
  StartLibcrypto();
  const ErrorQueueCleaner cleaner;
  const BioChainPtr file(BIO_new_file(pemPath.c_str(), "r"));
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
  return CheckSignedData(der, size, trustStore, SignedDataChecking::Quick);
}

void PrepareSignedDataChecks() {
  static std::once_flag prepared;
  std::call_once(prepared, [] {
    StartLibcrypto();
    const ErrorQueueCleaner cleaner;
    // The first Digest fetches those kept for the process.
    [[maybe_unused]] const Digest keptDigests(NID_sha256);
    const unsigned char* cursor = kSetUpKey;
    const PkeyPtr key(d2i_PUBKEY(nullptr, &cursor, sizeof kSetUpKey));
    if (!key) return;
    const PkeyContextPtr verifier(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
    if (verifier) EVP_PKEY_verify_init(verifier.get());
  });
}

SignedDataCheck CheckSignedData(const std::uint8_t* der, std::size_t size,
                                const TrustStore* trustStore, SignedDataChecking way) {
  PrepareSignedDataChecks();
  const ErrorQueueCleaner cleaner;
  SignedDataCheck check;
  std::optional<pe::CertificatesTakenOut> parts;
  const bool quick = way == SignedDataChecking::Quick;
  const Pkcs7Ptr p7 =
      quick ? DecodeWithSharedCertificates(der, size, parts) : DecodeWhole(der, size);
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

  const KnownSigner* known = quick ? &ThreadKnownSigners().For(certificate) : nullptr;
  check.signer = quick ? known->names : ReadSignerNames(certificate);

  const bool verifies =
      quick ? SignatureVerifies(p7.get(), signer, *known, check.content)
            : SignatureVerifiesByLibcrypto(p7.get(), signer, certificate, check.content);
  if (!verifies) {
    check.verdict = SignedDataVerdict::BadSignature;
    return check;
  }
  check.verdict = SignedDataVerdict::Verified;

  const auto* store = dynamic_cast<const OpenSslTrustStore*>(trustStore);
  if (store == nullptr) return check;
  check.chain = ChainVerdictOf(*store, certificate, certificates, parts);
  return check;
}

}  // namespace tessaly::platform
