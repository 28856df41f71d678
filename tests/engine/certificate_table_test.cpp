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

// Reads the lowest byte first, as PE headers store numbers. Each byte is widened before its shift,
// since a byte promoted to int would run into the sign bit from 0x80 up. Nothing checks bounds:
// `at + 3` must lie inside `bytes`.
std::uint32_t U32(const Bytes& bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} | (std::uint32_t{bytes[at + 1]} << 8) |
         (std::uint32_t{bytes[at + 2]} << 16) | (std::uint32_t{bytes[at + 3]} << 24);
}

void PutU32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The security directory entry's offset in a PE32 or PE32+ image.
std::size_t SecurityEntryOffset(const Bytes& image) {
  // The number at 0x3C is the offset of the PE signature. The optional header starts 24 bytes on,
  // behind the 4-byte signature and the 20-byte file header, and its first two bytes tell PE32
  // from PE32+.
  const std::size_t pe = U32(image, 0x3C);
  const bool plus = image[pe + 24] == 0x0B && image[pe + 25] == 0x02;
  // Directory entries take 8 bytes each, and the security directory has index 4. With the
  // signature at 0x80 the answer is 128 + 24 + 96 + 32 = 280 for PE32 and 296 for PE32+.
  return pe + 24 + (plus ? 112 : 96) + 4 * 8;
}

// A certificate entry: its length, revision 2, type PKCS#7, then `certificate`.
Bytes Entry(const Bytes& certificate, std::uint32_t length, std::uint16_t type = 2) {
  // `length` is written as given and never compared with the certificate, so a test can state a
  // false one. A true length counts the 8 header bytes too: 13 for a certificate of 5.
  Bytes entry(8);
  PutU32(entry, 0, length);
  entry[4] = 0x00, entry[5] = 0x02;
  entry[6] = static_cast<std::uint8_t>(type), entry[7] = static_cast<std::uint8_t>(type >> 8);
  entry.insert(entry.end(), certificate.begin(), certificate.end());
  return entry;
}

// A DER SEQUENCE of `size` bytes in all (below 130), standing for a signature.
Bytes Der(std::size_t size, std::uint8_t fill = 0x05) {
  Bytes der(size, fill);
  der[0] = 0x30;
  // Counts what follows the two header bytes: Der(16) starts 30 0E, then come 14 fill bytes. A
  // `size` of 130 would give 0x80, which no longer means a short length; one below 2 has no room
  // for the header.
  der[1] = static_cast<std::uint8_t>(size - 2);
  return der;
}

Bytes Joined(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

struct Placed {
  Bytes image;
  std::size_t tableOffset;
};

// Gives the next multiple of 8: 13 becomes 16, and 16 stays 16.
std::size_t RoundedUp(std::size_t size) { return (size + 7) & ~std::size_t{7}; }

// The program with `table` appended (at an 8-byte boundary) and the directory entry pointing
// at it with `directorySize`.
Placed WithTable(const Bytes& table, std::uint32_t directorySize) {
  Bytes image = FixtureBytes("normal.exe");
  image.resize((image.size() + 7) & ~std::size_t{7});
  const std::size_t offset = image.size();
  image.insert(image.end(), table.begin(), table.end());
  // Unlike the other directories, this one holds a file offset, so the appended table needs no
  // section. The size comes from the caller and not from `table`, so the two may disagree.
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
  // These 46 bytes begin like a program but end before 0x3C, where the PE header's offset would
  // stand.
  const std::string text = "MZ but not a program at all, and far too short";
  EXPECT_EQ(Read(Bytes(text.begin(), text.end())).kind, pe::CertificateTableKind::NotProgram);
  EXPECT_EQ(Read(Bytes{}).kind, pe::CertificateTableKind::NotProgram);
  Bytes noPeHeader = FixtureBytes("normal.exe");
  // Spoils only the first letter of the PE signature; the start of the file and the offset at 0x3C
  // stay as they were.
  noPeHeader[U32(noPeHeader, 0x3C)] = 'X';
  EXPECT_EQ(Read(noPeHeader).kind, pe::CertificateTableKind::NotProgram);
}

TEST(CertificateTable, EveryEntryIsASignatureAndTheFirstIsCopiedOut) {
  const Bytes certificate = {0x30, 0x03, 0x02, 0x01, 0x05};
  struct Case {
    const char* what;
    Bytes table;
    std::size_t signatures;
  };
  // The tables are 16, 16, 13 and 48 bytes long. The first entry's length takes in its 3 bytes of
  // padding, while the second leaves them behind its end. The last table holds 13 + 3 bytes and
  // then 28 + 4, since the next entry starts at a multiple of 8.
  const Case cases[] = {
      {"one entry, its length rounded up", Joined({Entry(certificate, 16), Bytes(3, 0)}), 1},
      {"one entry, its length exact", Joined({Entry(certificate, 13), Bytes(3, 0)}), 1},
      {"one entry that ends the table unpadded", Entry(certificate, 13), 1},
      // Some boot programs carry two signatures: the first is the one checked.
      {"two entries",
       Joined({Entry(certificate, 13), Bytes(3, 0), Entry(Der(20, 0x07), 28), Bytes(4, 0)}), 2},
  };
  for (const Case& c : cases) {
    const Placed placed = WithTable(c.table, static_cast<std::uint32_t>(c.table.size()));
    const pe::CertificateTable read = Read(placed.image);
    ASSERT_EQ(read.kind, pe::CertificateTableKind::Signed) << c.what << ": " << read.reason;
    // Only the 5 certificate bytes may come out, even where an entry length of 16 leaves 8 after
    // the header: the padding must not be taken for signature.
    EXPECT_EQ(read.signedData, certificate) << c.what;
    EXPECT_EQ(read.signatureCount, c.signatures) << c.what;
    EXPECT_EQ(read.layout.tableOffset, placed.tableOffset) << c.what;
    EXPECT_EQ(read.layout.tableSize, c.table.size()) << c.what;
  }
}

TEST(CertificateTable, DamagedTablesAreMalformed) {
  const Bytes certificate = Der(16);
  const Bytes good = Entry(certificate, 24);
  struct Case {
    const char* what;
    Bytes table;
    std::uint32_t directorySize;
    const char* reason;
  };
  // The numbers decide which check is met. A stated length of 20 leaves 12 bytes for a signature
  // of 16. Eight zeros are too many for padding, which never needs more than 7. Behind a good
  // entry of 24 bytes, 4 more are too few for a header, while 16 zeros read as an entry whose
  // length, 0, is below its own header's 8.
  const Case cases[] = {
      {"the directory promises more than the file holds", good, 4096,
       "the table lies outside the file"},
      {"the entry is longer than the table", Entry(certificate, 25), 24,
       "an entry's length runs past the table"},
      {"the entry holds no certificate", Entry({}, 8), 8, "an entry's length runs past the table"},
      {"the entry's length is below its own header", Entry(certificate, 4), 24,
       "an entry's length runs past the table"},
      {"the table is shorter than an entry's header", Bytes(4, 0), 4,
       "the table ends within an entry's header"},
      {"the certificate is no PKCS#7 structure (X.509 type)", Entry(certificate, 24, 1), 24,
       "an entry holds no PKCS #7 signature"},
      // A length near 4 GiB that a reader must not allocate.
      {"the entry claims almost 4 GiB", Entry(certificate, 0xFFFFFFF0u), 0xFFFFFFF8u,
       "the table lies outside the file"},
      {"the entry claims almost 4 GiB in a table that holds it", Entry(certificate, 0xFFFFFFF0u),
       24, "an entry's length runs past the table"},
      {"the entry is no DER sequence", Entry(Bytes(16, 0x04), 24), 24,
       "an entry's signature is no DER structure"},
      {"the signature runs past its entry", Entry(Der(16), 20), 24,
       "an entry's signature runs past the entry"},
      // Bytes that no signature vouches for, in each place the table has room for them.
      {"a payload inside the entry, after its signature",
       Entry(Joined({certificate, Bytes(16, 0xEE)}), 40), 40,
       "an entry holds more than its signature"},
      {"zeros inside the entry beyond its padding", Entry(Joined({certificate, Bytes(8, 0)}), 32),
       32, "an entry holds more than its signature"},
      {"padding that is not zero", Joined({Entry(Der(13), 21), Bytes{0, 0xEE, 0}}), 24,
       "an entry's padding is not zero"},
      {"bytes after the last entry", Joined({good, Bytes(4, 0xEE)}), 28,
       "the table ends within an entry's header"},
      {"a second entry that claims a length past the table",
       Joined({good, Entry(certificate, 4096)}), 48, "an entry's length runs past the table"},
      {"a second entry that is no signature", Joined({good, Entry(certificate, 24, 1)}), 48,
       "an entry holds no PKCS #7 signature"},
      {"zeros after the last entry", Joined({good, Bytes(16, 0)}), 40,
       "an entry's length runs past the table"},
  };
  for (const Case& c : cases) {
    const pe::CertificateTable read = Read(WithTable(c.table, c.directorySize).image);
    EXPECT_EQ(read.kind, pe::CertificateTableKind::Malformed) << c.what;
    EXPECT_EQ(read.reason, c.reason) << c.what;
  }

  Placed insideHeaders = WithTable(good, 24);
  // Moves only the offset; the size stays 24. Bytes 0x40 to 0x57 lie within the file, so a check
  // against the file's end alone would let this table pass.
  PutU32(insideHeaders.image, SecurityEntryOffset(insideHeaders.image), 0x40);
  EXPECT_EQ(Read(insideHeaders.image).kind, pe::CertificateTableKind::Malformed)
      << "a table that overlaps the headers";

  // One certificate byte over the limit, plus 8 for the header. The stated length is true and the
  // table lies wholly in the file, so the size limit has to be what refuses it.
  Bytes largeEntry = Entry(Bytes(pe::kMaxCertificateSize + 1, 0x30), pe::kMaxCertificateSize + 9);
  largeEntry.resize(RoundedUp(largeEntry.size()), 0);
  const Placed tooLarge = WithTable(largeEntry, static_cast<std::uint32_t>(largeEntry.size()));
  EXPECT_EQ(Read(tooLarge.image).reason, "an entry is larger than any signature");

  Bytes many;
  // The `<=` makes one entry more than the limit. Each takes 24 bytes, so they follow one another
  // without padding.
  for (std::size_t i = 0; i <= pe::kMaxCertificateEntries; ++i) many = Joined({many, good});
  EXPECT_EQ(Read(WithTable(many, static_cast<std::uint32_t>(many.size())).image).reason,
            "the table has too many entries");
}

TEST(CertificateTable, DigestCoversAllButChecksumDirectoryEntryAndTable) {
  Bytes table = Entry(Der(16), 24);
  Placed placed = WithTable(table, 24);
  const std::string trailer = "added after signing";
  // Goes in behind the table while the directory stays as it is, so the table no longer ends the
  // file.
  placed.image.insert(placed.image.end(), trailer.begin(), trailer.end());
  const pe::CertificateTable read = Read(placed.image);
  ASSERT_EQ(read.kind, pe::CertificateTableKind::Signed);

  // This local does not get in the way of the `pe::` names below: a variable is passed over when
  // the name before `::` is looked up.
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
  // The third range runs right up to the table, so it takes in any zeros WithTable added to reach
  // the boundary.
  EXPECT_EQ(ranges[2].offset + ranges[2].size, placed.tableOffset);
  // The 19 bytes behind the table are digested too, so text added after signing changes the
  // digest.
  EXPECT_EQ(ranges[3].offset, placed.tableOffset + 24);
  EXPECT_EQ(ranges[3].size, trailer.size());
}

// SpcIndirectDataContent with the given algorithm identifier and digest.
Bytes IndirectData(const Bytes& oid, const Bytes& digest) {
  // Writes the length in one byte, so a value must stay below 128 bytes. The largest here, the
  // outer sequence around a 64-byte digest, holds 94.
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
  // Differs from the SHA-256 identifier in the last byte only, so comparing a mere prefix would
  // mix them up.
  const Bytes sha512 = {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x03};

  Bytes content = IndirectData(sha256, Bytes(32, 0x11));
  auto read = pe::ReadSignedFileDigest(content.data(), content.size());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->algorithm, pe::FileDigestAlgorithm::Sha256);
  EXPECT_EQ(read->digest, Bytes(32, 0x11));
  // One tag byte and one length byte come before the value, whose 62 bytes fit the short form.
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
    // A copy of its own, not `whole` with a smaller size, so a read past its end leaves the vector
    // instead of finding the bytes that were cut off.
    const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
    EXPECT_FALSE(pe::ReadSignedFileDigest(cut.data(), cut.size())) << size;
  }
}

}  // namespace
}  // namespace tessaly
