// The system's cryptographic messages (crypt32) check the signature; the certificate table
// and the file digest stay ours, as on Linux.
#include <windows.h>
// wincrypt.h needs the types of windows.h.
#include <wincrypt.h>

#include <cstring>
#include <optional>
#include <vector>

#include "platform/pe/authenticode_content.h"
#include "platform/signed_data.h"
#include "platform/whole_file.h"
#include "platform/win32/wide_text.h"

namespace tessaly::platform {

namespace {

// Certificate and message encodings occupy different halves of the word, so one value serves the
// message, store and lookup calls.
constexpr DWORD kEncoding = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;
// SPC_INDIRECT_DATA_OBJID: the content type of every Authenticode signature.
constexpr char kIndirectDataOid[] = "1.3.6.1.4.1.311.2.1.4";
constexpr char kPemBegin[] = "-----BEGIN CERTIFICATE-----";
constexpr char kPemEnd[] = "-----END CERTIFICATE-----";

struct MessageCloser {
  void operator()(void* message) const { CryptMsgClose(message); }
};
using MessagePtr = std::unique_ptr<void, MessageCloser>;

// With flag 0 a certificate context still held keeps its memory after the store is closed.
struct StoreCloser {
  void operator()(void* store) const { CertCloseStore(store, 0); }
};
using StorePtr = std::unique_ptr<void, StoreCloser>;

struct CertificateFreer {
  void operator()(const CERT_CONTEXT* certificate) const {
    CertFreeCertificateContext(certificate);
  }
};
using CertificatePtr = std::unique_ptr<const CERT_CONTEXT, CertificateFreer>;

struct ChainEngineFreer {
  void operator()(HCERTCHAINENGINE engine) const { CertFreeCertificateChainEngine(engine); }
};

// Owns the root certificates for as long as a caller shares the object. CheckSignedData gets back
// to this type by dynamic_cast, and CheckChain borrows the raw store without closing it.
class Win32TrustStore final : public TrustStore {
 public:
  explicit Win32TrustStore(StorePtr store) : store_(std::move(store)) {}
  HCERTSTORE Store() const { return store_.get(); }

 private:
  StorePtr store_;
};

// A parameter of the message, as many bytes as the system says it has.
std::optional<std::vector<std::uint8_t>> MessageParameter(HCRYPTMSG message, DWORD type,
                                                          DWORD index = 0) {
  DWORD size = 0;
  // The first call has no buffer and only asks for the size; the second fills the buffer and may
  // lower the size, hence the final resize.
  if (!CryptMsgGetParam(message, type, index, nullptr, &size)) return std::nullopt;
  std::vector<std::uint8_t> value(size);
  if (size > 0 && !CryptMsgGetParam(message, type, index, value.data(), &size)) {
    return std::nullopt;
  }
  value.resize(size);
  return value;
}

// Reads one name attribute of the subject, or of the issuer when `flags` is CERT_NAME_ISSUER_FLAG.
// A seven-letter name gives length 8, of which 7 characters are kept.
std::string NameAttribute(const CERT_CONTEXT* certificate, const char* oid, DWORD flags) {
  wchar_t text[512];
  const DWORD length = CertGetNameStringW(certificate, CERT_NAME_ATTR_TYPE, flags,
                                          const_cast<char*>(oid), text, 512);
  // The length counts the terminating zero; 1 means no such attribute.
  if (length <= 1) return "";
  return win32::FromWide(std::wstring_view(text, length - 1));
}

// Builds a chain from the signer up to a root in `trust`, taking intermediate certificates from
// the message's own store. Failure to make the engine or the chain counts as Untrusted, so an
// error never passes for trust.
ChainVerdict CheckChain(const CERT_CONTEXT* signer, HCERTSTORE messageStore,
                        const Win32TrustStore& trust) {
  // The store's certificates are the only roots: the system's own roots play no part.
  CERT_CHAIN_ENGINE_CONFIG config{};
  config.cbSize = sizeof config;
  config.hExclusiveRoot = trust.Store();
  HCERTCHAINENGINE rawEngine = nullptr;
  if (!CertCreateCertificateChainEngine(&config, &rawEngine)) return ChainVerdict::Untrusted;
  const std::unique_ptr<std::remove_pointer_t<HCERTCHAINENGINE>, ChainEngineFreer> engine(
      rawEngine);
  CERT_CHAIN_PARA parameters{};
  parameters.cbSize = sizeof parameters;
  const CERT_CHAIN_CONTEXT* chain = nullptr;
  // The null time means now, so a certificate in the chain that has expired leaves an error bit
  // and the verdict is Untrusted.
  if (!CertGetCertificateChain(engine.get(), signer, nullptr, messageStore, &parameters, 0, nullptr,
                               &chain)) {
    return ChainVerdict::Untrusted;
  }
  // Revocation is not asked for, so its unknown state is no failure.
  constexpr DWORD kIgnored = CERT_TRUST_REVOCATION_STATUS_UNKNOWN |
                             CERT_TRUST_IS_OFFLINE_REVOCATION | CERT_TRUST_IS_NOT_VALID_FOR_USAGE;
  // A status of 0x40 (revocation unknown) masks to 0 and passes; 0x60 leaves 0x20, an untrusted
  // root, and does not. The status lives in the chain context, so it is read before that is freed.
  const bool trusted = (chain->TrustStatus.dwErrorStatus & ~kIgnored) == 0;
  CertFreeCertificateChain(chain);
  return trusted ? ChainVerdict::Trusted : ChainVerdict::Untrusted;
}

}  // namespace

// Collects each PEM block that decodes into a memory store. Text between blocks and blocks that
// fail to decode are passed over, but a file that yields no certificate at all is an error, so a
// returned store holds at least one root.
std::shared_ptr<const TrustStore> LoadTrustStore(const std::string& pemPath, std::string& error) {
  std::string text, reason;
  if (!ReadWholeFile(pemPath, text, reason)) {
    error = "cannot read the trust store " + pemPath + ": " + reason;
    return nullptr;
  }
  StorePtr store(CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr));
  if (!store) {
    error = "cannot make a trust store";
    return nullptr;
  }
  int added = 0;
  for (std::size_t begin = text.find(kPemBegin); begin != std::string::npos;
       begin = text.find(kPemBegin, begin + 1)) {
    const std::size_t end = text.find(kPemEnd, begin);
    if (end == std::string::npos) break;
    // The block keeps both marker lines, because CRYPT_STRING_BASE64HEADER expects them around the
    // base64 text.
    const std::string block = text.substr(begin, end + std::strlen(kPemEnd) - begin);
    DWORD size = 0;
    if (!CryptStringToBinaryA(block.data(), static_cast<DWORD>(block.size()),
                              CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr)) {
      continue;
    }
    std::vector<BYTE> der(size);
    if (CryptStringToBinaryA(block.data(), static_cast<DWORD>(block.size()),
                             CRYPT_STRING_BASE64HEADER, der.data(), &size, nullptr, nullptr) &&
        CertAddEncodedCertificateToStore(store.get(), X509_ASN_ENCODING, der.data(), size,
                                         CERT_STORE_ADD_ALWAYS, nullptr)) {
      ++added;
    }
  }
  if (added == 0) {
    error = "no certificate in the trust store " + pemPath;
    return nullptr;
  }
  return std::make_shared<const Win32TrustStore>(std::move(store));
}

// crypt32 sets itself up as it goes, at no cost worth moving ahead.
void PrepareSignedDataChecks() {}

// Works in stages: decode the message, check its types, take out the content, find the signer's
// certificate, verify the signature, then judge the chain. A stage that fails returns `check` as
// filled so far, with the verdict still at its initial value unless the signature itself was
// refused.
SignedDataCheck CheckSignedData(const std::uint8_t* der, std::size_t size,
                                const TrustStore* trustStore) {
  SignedDataCheck check;
  const auto length = static_cast<DWORD>(size);
  // A size of 4294967296 would be cut to 0; comparing the two catches such a loss.
  if (length != size) return check;  // more than the system's messages take
  const MessagePtr message(CryptMsgOpenToDecode(kEncoding, 0, 0, 0, nullptr, nullptr));
  if (!message || !CryptMsgUpdate(message.get(), der, length, TRUE)) {
    return check;
  }
  DWORD type = 0, typeSize = sizeof type;
  if (!CryptMsgGetParam(message.get(), CMSG_TYPE_PARAM, 0, &type, &typeSize) ||
      type != CMSG_SIGNED) {
    return check;
  }
  const auto contentType = MessageParameter(message.get(), CMSG_INNER_CONTENT_TYPE_PARAM);
  // The parameter's size includes its terminating zero, so the comparison covers the whole
  // identifier: one that merely starts with the expected text differs at that zero. The bound also
  // keeps the read inside the buffer.
  if (!contentType || contentType->empty() ||
      std::strncmp(reinterpret_cast<const char*>(contentType->data()), kIndirectDataOid,
                   contentType->size()) != 0) {
    return check;
  }
  auto content = MessageParameter(message.get(), CMSG_CONTENT_PARAM);
  if (!content || !pe::DerValueOffset(content->data(), content->size())) return check;
  // Filled before the signature is verified, so a BadSignature result carries content and signer
  // names too; callers must look at the verdict first.
  check.content = std::move(*content);

  const auto signerInfo = MessageParameter(message.get(), CMSG_SIGNER_CERT_INFO_PARAM, 0);
  if (!signerInfo || signerInfo->size() < sizeof(CERT_INFO)) return check;
  // The CERT_INFO points into the bytes of `signerInfo`, which must therefore live until the
  // lookup is done. It identifies the signer by issuer and serial number, and index 0 means that
  // only the first signer is examined.
  const auto* signerId = reinterpret_cast<const CERT_INFO*>(signerInfo->data());
  const StorePtr messageStore(CertOpenStore(CERT_STORE_PROV_MSG, kEncoding, 0, 0, message.get()));
  if (!messageStore) return check;
  const CertificatePtr certificate(CertGetSubjectCertificateFromStore(
      messageStore.get(), kEncoding, const_cast<CERT_INFO*>(signerId)));
  if (!certificate) return check;

  check.signer.commonName = NameAttribute(certificate.get(), szOID_COMMON_NAME, 0);
  check.signer.organisation = NameAttribute(certificate.get(), szOID_ORGANIZATION_NAME, 0);
  check.signer.issuerCommonName =
      NameAttribute(certificate.get(), szOID_COMMON_NAME, CERT_NAME_ISSUER_FLAG);

  // Checks the signature with the public key of the certificate found above. This says nothing
  // about who issued that certificate, which is CheckChain's part.
  if (!CryptMsgControl(message.get(), 0, CMSG_CTRL_VERIFY_SIGNATURE, certificate->pCertInfo)) {
    check.verdict = SignedDataVerdict::BadSignature;
    return check;
  }
  check.verdict = SignedDataVerdict::Verified;
  // A null `trustStore` makes the cast give null: the signature can then be Verified while
  // `check.chain` keeps its initial value.
  if (const auto* trust = dynamic_cast<const Win32TrustStore*>(trustStore)) {
    check.chain = CheckChain(certificate.get(), messageStore.get(), *trust);
  }
  return check;
}

}  // namespace tessaly::platform
