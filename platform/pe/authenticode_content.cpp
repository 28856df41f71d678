#include "platform/pe/authenticode_content.h"

#include <algorithm>
#include <array>

namespace tessaly::platform::pe {

namespace {

constexpr std::uint8_t kTagSequence = 0x30;
constexpr std::uint8_t kTagOctetString = 0x04;
constexpr std::uint8_t kTagObjectId = 0x06;

// The encoded object identifiers, value octets only.
constexpr std::array<std::uint8_t, 5> kSha1Oid = {0x2B, 0x0E, 0x03, 0x02, 0x1A};
constexpr std::array<std::uint8_t, 9> kSha256Oid = {0x60, 0x86, 0x48, 0x01, 0x65,
                                                    0x03, 0x04, 0x02, 0x01};

// A window on DER bytes from which elements are taken one after another.
class DerReader {
 public:
  DerReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  struct Element {
    std::uint8_t tag = 0;
    const std::uint8_t* value = nullptr;
    std::size_t length = 0;
    std::size_t headerLength = 0;
  };

  // The next element, with a single-octet tag and a definite length of at most four octets
  // that lies within what is left; nothing otherwise.
  std::optional<Element> Next() {
    if (size_ - position_ < 2) return std::nullopt;
    Element element;
    element.tag = data_[position_];
    if ((element.tag & 0x1F) == 0x1F) return std::nullopt;  // multi-octet tags never occur here
    std::size_t at = position_ + 1;
    std::size_t length = data_[at++];
    if (length & 0x80) {
      const std::size_t octets = length & 0x7F;
      if (octets == 0 || octets > 4 || size_ - at < octets) return std::nullopt;
      length = 0;
      for (std::size_t i = 0; i < octets; ++i) length = (length << 8) | data_[at++];
    }
    if (length > size_ - at) return std::nullopt;
    element.value = data_ + at;
    element.length = length;
    element.headerLength = at - position_;
    position_ = at + length;
    return element;
  }

  std::optional<Element> Next(std::uint8_t tag) {
    std::optional<Element> element = Next();
    if (!element || element->tag != tag) return std::nullopt;
    return element;
  }

  bool AtEnd() const { return position_ == size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

template <std::size_t N>
bool Equals(const DerReader::Element& element, const std::array<std::uint8_t, N>& value) {
  return element.length == N && std::equal(value.begin(), value.end(), element.value);
}

}  // namespace

std::optional<std::size_t> DerValueOffset(const std::uint8_t* data, std::size_t size) {
  DerReader reader(data, size);
  const std::optional<DerReader::Element> element = reader.Next();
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
  if (Equals(*oid, kSha1Oid)) {
    result.algorithm = FileDigestAlgorithm::Sha1;
    expectedLength = 20;
  } else if (Equals(*oid, kSha256Oid)) {
    result.algorithm = FileDigestAlgorithm::Sha256;
    expectedLength = 32;
  } else {
    return std::nullopt;
  }
  if (digest->length != expectedLength) return std::nullopt;
  result.digest.assign(digest->value, digest->value + digest->length);
  return result;
}

}  // namespace tessaly::platform::pe
