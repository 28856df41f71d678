/*
 * Takes the file digest and its algorithm out of DER bytes by opening one nested element at a
 * time, each with a reader bounded to its parent's value. A missing element, an unexpected tag or
 * an unknown algorithm ends the reading with nothing. The digest is copied, so the result does not
 * depend on the input bytes afterwards.
 */
#include "platform/pe/authenticode_content.h"

#include <algorithm>
#include <array>

#include "platform/pe/der_reader.h"

namespace tessaly::platform::pe {

namespace {

// The encoded object identifiers, value octets only.
constexpr std::array<std::uint8_t, 5> kSha1Oid = {0x2B, 0x0E, 0x03, 0x02, 0x1A};
constexpr std::array<std::uint8_t, 9> kSha256Oid = {0x60, 0x86, 0x48, 0x01, 0x65,
                                                    0x03, 0x04, 0x02, 0x01};

}  // namespace

std::optional<std::size_t> DerValueOffset(const std::uint8_t* data, std::size_t size) {
  DerReader reader(data, size);
  const std::optional<DerReader::Element> element = reader.Next();
  // Bytes left behind the element fail too: 30 03 02 01 05 gives 2, while the same bytes with one
  // more appended give nothing.
  if (!element || !reader.AtEnd()) return std::nullopt;
  return element->headerLength;
}

std::optional<SignedFileDigest> ReadSignedFileDigest(const std::uint8_t* data, std::size_t size) {
  DerReader outer(data, size);
  const auto content = outer.Next(kTagSequence);
  if (!content || !outer.AtEnd()) return std::nullopt;

  DerReader fields(content->value, content->length);
  // SpcAttributeTypeAndOptionalValue: what kind of file was signed; not needed here.
  if (!fields.Next(kTagSequence)) return std::nullopt;
  const auto digestInfo = fields.Next(kTagSequence);
  if (!digestInfo) return std::nullopt;

  DerReader info(digestInfo->value, digestInfo->length);
  const auto algorithm = info.Next(kTagSequence);
  const auto digest = info.Next(kTagOctetString);
  if (!algorithm || !digest || !info.AtEnd()) return std::nullopt;
  DerReader algorithmFields(algorithm->value, algorithm->length);
  const auto oid = algorithmFields.Next(kTagObjectId);
  if (!oid) return std::nullopt;  // parameters (NULL or absent) may follow

  SignedFileDigest result;
  std::size_t expectedLength;
  if (ValueEquals(*oid, kSha1Oid)) {
    result.algorithm = FileDigestAlgorithm::Sha1;
    expectedLength = 20;
  } else if (ValueEquals(*oid, kSha256Oid)) {
    result.algorithm = FileDigestAlgorithm::Sha256;
    expectedLength = 32;
  } else {
    return std::nullopt;
  }
  // A SHA-256 identifier beside a 20-byte octet string is refused here, so a returned digest has
  // the size its algorithm calls for.
  if (digest->length != expectedLength) return std::nullopt;
  result.digest.assign(digest->value, digest->value + digest->length);
  return result;
}

}  // namespace tessaly::platform::pe
