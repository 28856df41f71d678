#include "platform/pe/certificate_table.h"

#include <cstring>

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

CertificateTable Fail(CertificateTableKind kind) {
  CertificateTable table;
  table.kind = kind;
  return table;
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
    return Fail(CertificateTableKind::Malformed);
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
      return Fail(CertificateTableKind::Malformed);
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
    return Fail(CertificateTableKind::Malformed);
  }
  // An image whose optional header ends before the security directory has none.
  if (U32At(count) <= kSecurityDirectory ||
      optionalSize < directoriesField + (kSecurityDirectory + 1) * kDirectoryEntrySize) {
    table.kind = CertificateTableKind::Unsigned;
    return table;
  }
  std::uint8_t entry[kDirectoryEntrySize];
  if (!file.ReadAt(layout.securityEntryOffset, entry, sizeof entry)) {
    return Fail(CertificateTableKind::Malformed);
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
      layout.tableOffset > fileSize || layout.tableSize > fileSize - layout.tableOffset ||
      layout.tableSize < kEntryHeaderSize) {
    return Fail(CertificateTableKind::Malformed);
  }

  std::uint8_t header[kEntryHeaderSize];
  if (!file.ReadAt(layout.tableOffset, header, sizeof header)) {
    return Fail(CertificateTableKind::Malformed);
  }
  const std::uint32_t length = U32At(header);
  const std::uint16_t revision = U16At(header + 4);
  const std::uint16_t type = U16At(header + 6);
  if (length <= kEntryHeaderSize || length > layout.tableSize ||
      length - kEntryHeaderSize > kMaxCertificateSize ||
      (revision != kCertificateRevision2 && revision != kCertificateRevision1) ||
      type != kCertificateTypePkcsSignedData) {
    return Fail(CertificateTableKind::Malformed);
  }
  table.signedData.resize(length - kEntryHeaderSize);
  if (!file.ReadAt(layout.tableOffset + kEntryHeaderSize, table.signedData.data(),
                   table.signedData.size())) {
    return Fail(CertificateTableKind::Malformed);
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
