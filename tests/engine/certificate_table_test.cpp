// Finding the certificate table of a program, and the bytes its file digest covers, on
// programs whose table the test writes itself: every damaged length ends in Malformed.
#include "platform/pe/certificate_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/pe/authenticode_content.h"
#include "platform/pe/byte_source.h"
#include "temp_tree.h"

namespace tessaly {
namespace {

namespace pe = platform::pe;
using Bytes = std::vector<std::uint8_t>;

Bytes FixtureBytes(const std::string& name) {
  const std::string text = testing::ReadWholeFile(std::string(TESSALY_FIXTURE_DIR) + "/" + name);
  return Bytes(text.begin(), text.end());
}

std::uint32_t U32(const Bytes& bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} | (std::uint32_t{bytes[at + 1]} << 8) |
         (std::uint32_t{bytes[at + 2]} << 16) | (std::uint32_t{bytes[at + 3]} << 24);
}

void PutU32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The security directory entry's offset in a PE32 or PE32+ image.
std::size_t SecurityEntryOffset(const Bytes& image) {
  const std::size_t pe = U32(image, 0x3C);
  const bool plus = image[pe + 24] == 0x0B && image[pe + 25] == 0x02;
  return pe + 24 + (plus ? 112 : 96) + 4 * 8;
}

// A certificate entry: its length, revision 2, type PKCS#7, then `certificate`.
Bytes Entry(const Bytes& certificate, std::uint32_t length, std::uint16_t type = 2) {
  Bytes entry(8);
  PutU32(entry, 0, length);
  entry[4] = 0x00, entry[5] = 0x02;
  entry[6] = static_cast<std::uint8_t>(type), entry[7] = static_cast<std::uint8_t>(type >> 8);
  entry.insert(entry.end(), certificate.begin(), certificate.end());
  return entry;
}

struct Placed {
  Bytes image;
  std::size_t tableOffset;
};

// The program with `table` appended (at an 8-byte boundary) and the directory entry pointing
// at it with `directorySize`.
Placed WithTable(const Bytes& table, std::uint32_t directorySize) {
  Bytes image = FixtureBytes("normal.exe");
  image.resize((image.size() + 7) & ~std::size_t{7});
  const std::size_t offset = image.size();
  image.insert(image.end(), table.begin(), table.end());
  PutU32(image, SecurityEntryOffset(image), static_cast<std::uint32_t>(offset));
  PutU32(image, SecurityEntryOffset(image) + 4, directorySize);
  return {image, offset};
}

pe::CertificateTable Read(const Bytes& image) {
  pe::MemoryByteSource source(image.data(), image.size());
  return pe::ReadCertificateTable(source);
}

TEST(CertificateTable, ProgramsWithoutTableAreUnsignedAndOtherFilesNoPrograms) {
  EXPECT_EQ(Read(FixtureBytes("normal.exe")).kind, pe::CertificateTableKind::Unsigned);
  EXPECT_EQ(Read(FixtureBytes("normal64.exe")).kind, pe::CertificateTableKind::Unsigned);
  const std::string text = "MZ but not a program at all, and far too short";
  EXPECT_EQ(Read(Bytes(text.begin(), text.end())).kind, pe::CertificateTableKind::NotProgram);
  EXPECT_EQ(Read(Bytes{}).kind, pe::CertificateTableKind::NotProgram);
  Bytes noPeHeader = FixtureBytes("normal.exe");
  noPeHeader[U32(noPeHeader, 0x3C)] = 'X';
  EXPECT_EQ(Read(noPeHeader).kind, pe::CertificateTableKind::NotProgram);
}

TEST(CertificateTable, FirstEntryIsCopiedOut) {
  const Bytes certificate = {0x30, 0x03, 0x02, 0x01, 0x05};
  // A table larger than its first entry: the entry is read, the rest left alone.
  Bytes table = Entry(certificate, 8 + 5);
  table.resize(64, 0xAA);
  const Placed placed = WithTable(table, 64);
  const pe::CertificateTable read = Read(placed.image);
  ASSERT_EQ(read.kind, pe::CertificateTableKind::Signed);
  EXPECT_EQ(read.signedData, certificate);
  EXPECT_EQ(read.layout.tableOffset, placed.tableOffset);
  EXPECT_EQ(read.layout.tableSize, 64u);
}

TEST(CertificateTable, DamagedTablesAreMalformed) {
  const Bytes certificate(16, 0x30);
  struct Case {
    const char* what;
    Bytes table;
    std::uint32_t directorySize;
  };
  const Case cases[] = {
      {"the directory promises more than the file holds", Entry(certificate, 24), 4096},
      {"the entry is longer than the table", Entry(certificate, 25), 24},
      {"the entry holds no certificate", Entry({}, 8), 8},
      {"the entry's length is below its own header", Entry(certificate, 4), 24},
      {"the table is shorter than an entry's header", Bytes(4, 0), 4},
      {"the certificate is no PKCS#7 structure (X.509 type)", Entry(certificate, 24, 1), 24},
      // A length near 4 GiB that a reader must not allocate.
      {"the entry claims almost 4 GiB", Entry(certificate, 0xFFFFFFF0u), 0xFFFFFFF8u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Read(WithTable(c.table, c.directorySize).image).kind,
              pe::CertificateTableKind::Malformed)
        << c.what;
  }

  Placed insideHeaders = WithTable(Entry(certificate, 24), 24);
  PutU32(insideHeaders.image, SecurityEntryOffset(insideHeaders.image), 0x40);
  EXPECT_EQ(Read(insideHeaders.image).kind, pe::CertificateTableKind::Malformed)
      << "a table that overlaps the headers";

  Bytes largeEntry = Entry(Bytes(pe::kMaxCertificateSize + 1, 0x30), pe::kMaxCertificateSize + 9);
  const Placed tooLarge = WithTable(largeEntry, static_cast<std::uint32_t>(largeEntry.size()));
  EXPECT_EQ(Read(tooLarge.image).kind, pe::CertificateTableKind::Malformed)
      << "a first entry larger than any signature";
}

TEST(CertificateTable, DigestCoversAllButChecksumDirectoryEntryAndTable) {
  Bytes table = Entry(Bytes(16, 0x30), 24);
  Placed placed = WithTable(table, 24);
  const std::string trailer = "added after signing";
  placed.image.insert(placed.image.end(), trailer.begin(), trailer.end());
  const pe::CertificateTable read = Read(placed.image);
  ASSERT_EQ(read.kind, pe::CertificateTableKind::Signed);

  const std::size_t pe = U32(placed.image, 0x3C);
  const std::size_t checksum = pe + 24 + 64;
  const std::size_t entry = SecurityEntryOffset(placed.image);
  const std::vector<pe::ByteRange> ranges = pe::DigestedRanges(read.layout);
  ASSERT_EQ(ranges.size(), 4u);
  EXPECT_EQ(ranges[0].offset, 0u);
  EXPECT_EQ(ranges[0].size, checksum);
  EXPECT_EQ(ranges[1].offset, checksum + 4);
  EXPECT_EQ(ranges[1].offset + ranges[1].size, entry);
  EXPECT_EQ(ranges[2].offset, entry + 8);
  EXPECT_EQ(ranges[2].offset + ranges[2].size, placed.tableOffset);
  EXPECT_EQ(ranges[3].offset, placed.tableOffset + 24);
  EXPECT_EQ(ranges[3].size, trailer.size());
}

// SpcIndirectDataContent with the given algorithm identifier and digest.
Bytes IndirectData(const Bytes& oid, const Bytes& digest) {
  const auto tlv = [](std::uint8_t tag, const Bytes& value) {
    Bytes out = {tag, static_cast<std::uint8_t>(value.size())};
    out.insert(out.end(), value.begin(), value.end());
    return out;
  };
  const auto join = [](std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
  };
  const Bytes attribute = tlv(0x30, tlv(0x06, {0x2B, 0x06, 0x01, 0x04, 0x01, 0x82, 0x37}));
  const Bytes algorithm = tlv(0x30, join({tlv(0x06, oid), Bytes{0x05, 0x00}}));
  return tlv(0x30, join({attribute, tlv(0x30, join({algorithm, tlv(0x04, digest)}))}));
}

TEST(AuthenticodeContent, DigestAndAlgorithmAreRead) {
  const Bytes sha1 = {0x2B, 0x0E, 0x03, 0x02, 0x1A};
  const Bytes sha256 = {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x01};
  const Bytes sha512 = {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x03};

  Bytes content = IndirectData(sha256, Bytes(32, 0x11));
  auto read = pe::ReadSignedFileDigest(content.data(), content.size());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->algorithm, pe::FileDigestAlgorithm::Sha256);
  EXPECT_EQ(read->digest, Bytes(32, 0x11));
  EXPECT_EQ(pe::DerValueOffset(content.data(), content.size()), 2u);

  content = IndirectData(sha1, Bytes(20, 0x22));
  read = pe::ReadSignedFileDigest(content.data(), content.size());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->algorithm, pe::FileDigestAlgorithm::Sha1);

  const Bytes refused[] = {
      IndirectData(sha512, Bytes(64, 0x33)),  // an algorithm we do not compute
      IndirectData(sha256, Bytes(20, 0x44)),  // a digest of the wrong length
  };
  for (const Bytes& bytes : refused) {
    EXPECT_FALSE(pe::ReadSignedFileDigest(bytes.data(), bytes.size()));
  }
  // Every shortened copy is refused, never read past its end.
  const Bytes whole = IndirectData(sha256, Bytes(32, 0x55));
  for (std::size_t size = 0; size < whole.size(); ++size) {
    const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
    EXPECT_FALSE(pe::ReadSignedFileDigest(cut.data(), cut.size())) << size;
  }
}

}  // namespace
}  // namespace tessaly
