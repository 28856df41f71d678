// A window on DER bytes from which elements are taken one after another. The bytes come from
// files that anyone may write, so every length is checked against what is left before it is
// used, and nothing is allocated here.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace tessaly::platform::pe {

// The universal tags the signature's structures use, and the context tag [0], constructed.
inline constexpr std::uint8_t kTagInteger = 0x02;
inline constexpr std::uint8_t kTagOctetString = 0x04;
inline constexpr std::uint8_t kTagObjectId = 0x06;
inline constexpr std::uint8_t kTagSequence = 0x30;
inline constexpr std::uint8_t kTagSet = 0x31;
inline constexpr std::uint8_t kTagContext0 = 0xA0;

class DerReader {
 public:
  DerReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  struct Element {
    std::uint8_t tag = 0;
    const std::uint8_t* value = nullptr;
    std::size_t length = 0;
    std::size_t headerLength = 0;  // tag and length octets

    const std::uint8_t* Begin() const { return value - headerLength; }
    std::size_t WholeLength() const { return headerLength + length; }
  };

  // The next element, with a single-octet tag and a definite length of at most four octets
  // that lies within what is left; nothing otherwise (an indefinite length among them, which
  // DER forbids).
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

  // The tag of the next element, without taking it; nothing at the end.
  std::optional<std::uint8_t> PeekTag() const {
    if (position_ == size_) return std::nullopt;
    return data_[position_];
  }

  bool AtEnd() const { return position_ == size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

// Whether the element's value octets are exactly `value` (an encoded object identifier, say).
template <std::size_t N>
bool ValueEquals(const DerReader::Element& element, const std::array<std::uint8_t, N>& value) {
  return element.length == N && std::equal(value.begin(), value.end(), element.value);
}

}  // namespace tessaly::platform::pe
