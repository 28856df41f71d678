#include "platform/pe/certificate_table.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "platform/pe/little_endian.h"

namespace tessaly::platform::pe {

namespace {

constexpr std::size_t kCoffHeaderSize = 24;  // "PE\0\0" and the file header
constexpr std::size_t kChecksumField = 64;   // within the optional header, both kinds
constexpr std::uint32_t kSecurityDirectory = 4;
constexpr std::size_t kDirectoryEntrySize = 8;
constexpr std::size_t kEntryHeaderSize = 8;  // dwLength, wRevision, wCertificateType
constexpr std::uint16_t kCertificateRevision1 = 0x0100;
constexpr std::uint16_t kCertificateRevision2 = 0x0200;
constexpr std::uint16_t kCertificateTypePkcsSignedData = 0x0002;

CertificateTable Fail(CertificateTableKind kind, std::string reason = {}) {
  CertificateTable table;
  table.kind = kind;
  table.reason = std::move(reason);
  return table;
}

std::uint64_t RoundedToEight(std::uint64_t length) { return (length + 7) & ~std::uint64_t{7}; }

// The whole length (tag, length octets and value) of the DER element that `head` (the first
// `count` bytes of an entry's content) begins, or nothing where it begins none with a definite
// length.
std::optional<std::uint64_t> DerElementLength(const std::uint8_t* head, std::size_t count) {
  if (count < 2) return std::nullopt;
  std::uint64_t length = head[1];
  std::size_t headerLength = 2;
  if (length & 0x80) {
    const std::size_t octets = length & 0x7F;
    if (octets == 0 || octets > 4 || count < 2 + octets) return std::nullopt;
    length = 0;
    for (std::size_t i = 0; i < octets; ++i) length = (length << 8) | head[2 + i];
    headerLength += octets;
  }
  return headerLength + length;
}

// One entry of the table, at `offset` within it: its header's fields, where its signature's
// bytes lie, and where the next entry begins. Empty `reason` when it is well-formed.
struct Entry {
  std::uint64_t signatureOffset = 0;  // in the file
  std::uint64_t signatureLength = 0;
  std::uint64_t next = 0;  // within the table
  std::string reason;
};

Entry ReadEntry(ByteSource& file, const SignatureLayout& layout, std::uint64_t offset) {
  Entry read;
  const std::uint64_t left = layout.tableSize - offset;
  std::uint8_t header[kEntryHeaderSize];
  if (left < kEntryHeaderSize || !file.ReadAt(layout.tableOffset + offset, header, sizeof header)) {
    read.reason = "the table ends within an entry's header";
    return read;
  }
  const std::uint32_t length = U32At(header);
  const std::uint16_t revision = U16At(header + 4);
  const std::uint16_t type = U16At(header + 6);
  if (length <= kEntryHeaderSize || length > left) {
    read.reason = "an entry's length runs past the table";
    return read;
  }
  if (length - kEntryHeaderSize > kMaxCertificateSize) {
    read.reason = "an entry is larger than any signature";
    return read;
  }
  if ((revision != kCertificateRevision2 && revision != kCertificateRevision1) ||
      type != kCertificateTypePkcsSignedData) {
    read.reason = "an entry holds no PKCS #7 signature";
    return read;
  }
  read.signatureOffset = layout.tableOffset + offset + kEntryHeaderSize;
  std::uint8_t head[6];
  const std::size_t headCount = std::min<std::size_t>(sizeof head, length - kEntryHeaderSize);
  const std::optional<std::uint64_t> signatureLength =
      file.ReadAt(read.signatureOffset, head, headCount) ? DerElementLength(head, headCount)
                                                         : std::nullopt;
  if (!signatureLength || head[0] != 0x30) {
    read.reason = "an entry's signature is no DER structure";
    return read;
  }
  read.signatureLength = *signatureLength;
  const std::uint64_t used = kEntryHeaderSize + read.signatureLength;
  if (used > length) {
    read.reason = "an entry's signature runs past the entry";
    return read;
  }
  if (RoundedToEight(used) < length) {
    read.reason = "an entry holds more than its signature";
    return read;
  }
  // The padding up to the next multiple of eight; the table may end before it.
  read.next = std::min(offset + RoundedToEight(length), layout.tableSize);
  const std::uint64_t paddingLength = read.next - offset - used;
  std::uint8_t padding[8] = {};
  if (paddingLength > 0 &&
      (!file.ReadAt(layout.tableOffset + offset + used, padding, paddingLength) ||
       std::any_of(padding, padding + paddingLength, [](std::uint8_t b) { return b != 0; }))) {
    read.reason = "an entry's padding is not zero";
    return read;
  }
  return read;
}

}  // namespace

CertificateTable ReadCertificateTable(ByteSource& file) {
  const std::uint64_t fileSize = file.Size();
  std::uint8_t dos[64];
  if (!file.ReadAt(0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z') {
    return Fail(CertificateTableKind::NotProgram);
  }
  const std::uint64_t peOffset = U32At(dos + 0x3C);
  std::uint8_t coff[kCoffHeaderSize];
  if (!file.ReadAt(peOffset, coff, sizeof coff) || std::memcmp(coff, "PE\0\0", 4) != 0) {
    return Fail(CertificateTableKind::NotProgram);
  }
  const std::uint16_t optionalSize = U16At(coff + 20);
  const std::uint64_t optionalOffset = peOffset + kCoffHeaderSize;

  std::uint8_t magic[2];
  if (optionalSize < sizeof magic || !file.ReadAt(optionalOffset, magic, sizeof magic)) {
    return Fail(CertificateTableKind::Malformed, "the optional header cannot be read");
  }
  std::size_t countField, directoriesField;
  switch (U16At(magic)) {
    case 0x10B:  // PE32
      countField = 92, directoriesField = 96;
      break;
    case 0x20B:  // PE32+
      countField = 108, directoriesField = 112;
      break;
    default:
      return Fail(CertificateTableKind::Malformed, "the optional header is of no known kind");
  }

  CertificateTable table;
  SignatureLayout& layout = table.layout;
  layout.fileSize = fileSize;
  layout.checksumOffset = optionalOffset + kChecksumField;
  layout.securityEntryOffset =
      optionalOffset + directoriesField + kSecurityDirectory * kDirectoryEntrySize;

  std::uint8_t count[4];
  if (optionalSize < countField + sizeof count ||
      !file.ReadAt(optionalOffset + countField, count, sizeof count)) {
    return Fail(CertificateTableKind::Malformed, "the optional header cannot be read");
  }
  // An image whose optional header ends before the security directory has none.
  if (U32At(count) <= kSecurityDirectory ||
      optionalSize < directoriesField + (kSecurityDirectory + 1) * kDirectoryEntrySize) {
    table.kind = CertificateTableKind::Unsigned;
    return table;
  }
  std::uint8_t entry[kDirectoryEntrySize];
  if (!file.ReadAt(layout.securityEntryOffset, entry, sizeof entry)) {
    return Fail(CertificateTableKind::Malformed, "the security directory cannot be read");
  }
  // Unlike every other directory, this one gives a file offset, not a virtual address.
  layout.tableOffset = U32At(entry);
  layout.tableSize = U32At(entry + 4);
  if (layout.tableSize == 0) {
    table.kind = CertificateTableKind::Unsigned;
    return table;
  }
  // The table lies behind the headers it is skipped from, and within the file.
  if (layout.tableOffset < layout.securityEntryOffset + kDirectoryEntrySize ||
      layout.tableOffset > fileSize || layout.tableSize > fileSize - layout.tableOffset) {
    return Fail(CertificateTableKind::Malformed, "the table lies outside the file");
  }

  Entry first;
  for (std::uint64_t offset = 0; offset < layout.tableSize;) {
    if (table.signatureCount == kMaxCertificateEntries) {
      return Fail(CertificateTableKind::Malformed, "the table has too many entries");
    }
    Entry entry = ReadEntry(file, layout, offset);
    if (!entry.reason.empty()) return Fail(CertificateTableKind::Malformed, entry.reason);
    if (table.signatureCount++ == 0) first = entry;
    offset = entry.next;
  }
  // The first signature is the one checked; a later one only has to be well-formed.
  table.signedData.resize(first.signatureLength);
  if (!file.ReadAt(first.signatureOffset, table.signedData.data(), table.signedData.size())) {
    return Fail(CertificateTableKind::Malformed, "the table ends within a signature");
  }
  table.kind = CertificateTableKind::Signed;
  return table;
}

std::vector<ByteRange> DigestedRanges(const SignatureLayout& layout) {
  const std::uint64_t checksumEnd = layout.checksumOffset + 4;
  const std::uint64_t entryEnd = layout.securityEntryOffset + kDirectoryEntrySize;
  const std::uint64_t tableEnd = layout.tableOffset + layout.tableSize;
  std::vector<ByteRange> ranges;
  const auto add = [&ranges](std::uint64_t from, std::uint64_t to) {
    if (to > from) ranges.push_back({from, to - from});
  };
  add(0, layout.checksumOffset);
  add(checksumEnd, layout.securityEntryOffset);
  add(entryEnd, layout.tableOffset);
  add(tableEnd, layout.fileSize);
  return ranges;
}

}  // namespace tessaly::platform::pe
