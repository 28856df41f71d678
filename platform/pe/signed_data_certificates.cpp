#include "platform/pe/signed_data_certificates.h"

#include <algorithm>
#include <array>

#include "platform/pe/der_reader.h"

namespace tessaly::platform::pe {

namespace {

// 1.2.840.113549.1.7.2, value octets only.
constexpr std::array<std::uint8_t, 9> kSignedDataOid = {0x2A, 0x86, 0x48, 0x86, 0xF7,
                                                        0x0D, 0x01, 0x07, 0x02};

std::size_t LengthOctets(std::size_t length) {
  std::size_t octets = 0;
  for (; length > 0; length >>= 8) ++octets;
  return octets;
}

// Tag and length octets of an element whose value is `length` long, in DER's shortest form.
std::size_t HeaderLength(std::size_t length) {
  return length <= 0x7F ? 2 : 2 + LengthOctets(length);
}

void AppendHeader(std::vector<std::uint8_t>& out, std::uint8_t tag, std::size_t length) {
  out.push_back(tag);
  if (length <= 0x7F) {
    out.push_back(static_cast<std::uint8_t>(length));
    return;
  }
  const std::size_t octets = LengthOctets(length);
  out.push_back(static_cast<std::uint8_t>(0x80 | octets));
  for (std::size_t i = octets; i > 0; --i) {
    out.push_back(static_cast<std::uint8_t>(length >> (8 * (i - 1))));
  }
}

bool IsSignedDataOid(const DerReader::Element& oid) { return ValueEquals(oid, kSignedDataOid); }

}  // namespace

std::optional<CertificatesTakenOut> TakeOutCertificates(const std::uint8_t* der, std::size_t size) {
  // ContentInfo ::= SEQUENCE { contentType OBJECT IDENTIFIER, content [0] EXPLICIT ANY }
  DerReader whole(der, size);
  const auto contentInfo = whole.Next(kTagSequence);
  if (!contentInfo) return std::nullopt;
  DerReader contentInfoFields(contentInfo->value, contentInfo->length);
  const auto type = contentInfoFields.Next(kTagObjectId);
  if (!type || !IsSignedDataOid(*type)) return std::nullopt;
  const auto explicitContent = contentInfoFields.Next(kTagContext0);
  if (!explicitContent || !contentInfoFields.AtEnd()) return std::nullopt;
  DerReader explicitFields(explicitContent->value, explicitContent->length);
  const auto signedData = explicitFields.Next(kTagSequence);
  if (!signedData || !explicitFields.AtEnd()) return std::nullopt;

  // SignedData ::= SEQUENCE { version, digestAlgorithms SET, contentInfo SEQUENCE,
  //   certificates [0] IMPLICIT OPTIONAL, crls [1] IMPLICIT OPTIONAL, signerInfos SET }
  DerReader fields(signedData->value, signedData->length);
  if (!fields.Next(kTagInteger) || !fields.Next(kTagSet) || !fields.Next(kTagSequence)) {
    return std::nullopt;
  }
  if (fields.PeekTag() != kTagContext0) return std::nullopt;
  const auto certificates = fields.Next(kTagContext0);
  if (!certificates) return std::nullopt;
  // What follows is carried over as it is, but only where its lengths nest exactly, so that
  // the structure given on is the one a decoder would have read.
  while (!fields.AtEnd()) {
    if (!fields.Next()) return std::nullopt;
  }

  CertificatesTakenOut out;
  DerReader certificateElements(certificates->value, certificates->length);
  while (!certificateElements.AtEnd()) {
    const auto certificate = certificateElements.Next(kTagSequence);
    if (!certificate) return std::nullopt;
    out.certificates.emplace_back(certificate->Begin(), certificate->WholeLength());
  }

  const std::uint8_t* signedDataEnd = signedData->value + signedData->length;
  const std::uint8_t* certificatesEnd = certificates->value + certificates->length;
  const std::size_t before = static_cast<std::size_t>(certificates->Begin() - signedData->value);
  const std::size_t after = static_cast<std::size_t>(signedDataEnd - certificatesEnd);
  const std::size_t signedDataLength = before + after;
  const std::size_t explicitLength = HeaderLength(signedDataLength) + signedDataLength;
  const std::size_t contentInfoLength =
      type->WholeLength() + HeaderLength(explicitLength) + explicitLength;

  out.rest.reserve(HeaderLength(contentInfoLength) + contentInfoLength);
  AppendHeader(out.rest, kTagSequence, contentInfoLength);
  out.rest.insert(out.rest.end(), type->Begin(), type->Begin() + type->WholeLength());
  AppendHeader(out.rest, kTagContext0, explicitLength);
  AppendHeader(out.rest, kTagSequence, signedDataLength);
  out.rest.insert(out.rest.end(), signedData->value, certificates->Begin());
  out.rest.insert(out.rest.end(), certificatesEnd, signedDataEnd);
  return out;
}

}  // namespace tessaly::platform::pe
