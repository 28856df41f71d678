// Version strings of real programs, built from the resource scripts under tests/fixtures.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fileinfo/version_strings.h"
#include "platform/pe/byte_source.h"
#include "platform/pe/pe_version_resource.h"
#include "platform/pe/version_tree.h"
#include "scan/unicode_text.h"
#include "temp_tree.h"

namespace tessaly {
namespace {

using testing::ReadWholeFile;
using testing::TempTree;

std::string Fixture(const std::string& name) {
  return std::string(TESSALY_FIXTURE_DIR) + "/" + name;
}

using Bytes = std::vector<std::uint8_t>;

void PutU16(Bytes& bytes, std::size_t at, std::size_t value) {
  bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
  bytes[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

std::size_t U16In(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint8_t>(bytes[at]) | (static_cast<std::uint8_t>(bytes[at + 1]) << 8);
}

std::size_t U32In(const std::string& bytes, std::size_t at) {
  return U16In(bytes, at) | (U16In(bytes, at + 2) << 16);
}

Bytes Utf16Bytes(std::u16string_view text) {
  Bytes bytes;
  for (const char16_t unit : text) {
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  return bytes;
}

// A node of a version block as resource compilers lay it out: length, value length, type,
// the key with its zero, the value and the children, each begun on a four-byte boundary.
// Its length runs to the end of its last part.
Bytes VersionNode(std::u16string_view key, const Bytes& value, std::size_t valueLength, bool text,
                  const std::vector<Bytes>& children = {}) {
  Bytes node(6);
  const Bytes keyBytes = Utf16Bytes(std::u16string(key) + u'\0');
  node.insert(node.end(), keyBytes.begin(), keyBytes.end());
  const auto align = [&node] { node.resize((node.size() + 3) & ~std::size_t{3}); };
  align();
  node.insert(node.end(), value.begin(), value.end());
  for (const Bytes& child : children) {
    align();
    node.insert(node.end(), child.begin(), child.end());
  }
  PutU16(node, 0, node.size());
  PutU16(node, 2, valueLength);
  PutU16(node, 4, text ? 1 : 0);
  return node;
}

Bytes WithLength(Bytes node, std::size_t length) {
  PutU16(node, 0, length);
  return node;
}

const Bytes kUsEnglishLatin1 = {0x09, 0x04, 0xE4, 0x04};

Bytes CompanyWorks() {
  return VersionNode(u"CompanyName", Utf16Bytes(std::u16string(u"Works") + u'\0'), 6, true);
}

Bytes StringFileInfo(const Bytes& table) {
  return VersionNode(u"StringFileInfo", {}, 0, true, {table});
}

Bytes StringTable(const Bytes& company) { return VersionNode(u"040904E4", {}, 0, true, {company}); }

Bytes VarFileInfo(const Bytes& translation) {
  return VersionNode(u"VarFileInfo", {}, 0, true, {translation});
}

Bytes VersionBlock(const std::vector<Bytes>& children) {
  return VersionNode(u"VS_VERSION_INFO", {}, 0, false, children);
}

struct StringsCase {
  const char* file;
  std::u16string company;
  std::u16string description;
};

TEST(VersionInfo, PublisherAndDescriptionOfEachFixture) {
  const StringsCase cases[] = {
      {"normal.exe", u"Quillmoor Test Works", u"Tessaly fixture program"},
      {"normal64.exe", u"Quillmoor Test Works", u"Tessaly fixture program"},
      {"blank_company.exe", u"Unknown", u"Has no real publisher"},
      // Returned as read; the match evaluation trims.
      {"padded_value.exe", u"  Padded Company  ", u"Keys in odd case"},
      {"zero_inside.exe", u"Visible", u"\u00C9t\u00E9 program"},
      // Of a neutral and a US-English resource, the neutral one.
      {"two_languages.exe", u"Neutral Language Works", u"The neutral entry"},
      // The table is there, but not for the first translation entry.
      {"other_language.exe", u"Unknown", u"Unknown"},
      {"no_version.exe", u"Unknown", u"Unknown"},
      {"truncated.exe", u"Unknown", u"Unknown"},
      {"make-version-fixtures.sh", u"Unknown", u"Unknown"},
      {"missing.exe", u"Unknown", u"Unknown"},
  };
  for (const StringsCase& c : cases) {
    EXPECT_EQ(Utf16ToUtf8(GetFileCompanyName(Fixture(c.file))), Utf16ToUtf8(c.company)) << c.file;
    EXPECT_EQ(Utf16ToUtf8(GetFileDescription(Fixture(c.file))), Utf16ToUtf8(c.description))
        << c.file;
  }
  EXPECT_EQ(GetFileCompanyName(""), u"Unknown");
  EXPECT_EQ(GetFileDescription(""), u"Unknown");
}

TEST(VersionInfo, RecordFieldsOfThirtyTwoAndSixtyFourBitImages) {
  for (const char* file : {"normal.exe", "normal64.exe"}) {
    const TFileVersionInfo info = ReadFileVersionInfo(Fixture(file));
    EXPECT_EQ(info.fCompanyName, u"Quillmoor Test Works") << file;
    EXPECT_EQ(info.fFileDescription, u"Tessaly fixture program") << file;
    EXPECT_EQ(info.fFileVersion, u"2.5.0.17") << file;
    EXPECT_EQ(info.fInternalName, u"normal") << file;
    // Keys compare without regard to case: "LegalCopyRight" finds "LegalCopyright".
    EXPECT_EQ(info.fLegalCopyRight, u"Copyright 2024 Quillmoor Test Works") << file;
    // The record's key is "LegalTradeMark"; the file's "LegalTrademarks" is another key.
    EXPECT_EQ(info.fLegalTradeMark, u"") << file;
    EXPECT_EQ(info.fOriginalFileName, u"normal.exe") << file;
    EXPECT_EQ(info.fProductName, u"Tessaly Fixtures") << file;
    EXPECT_EQ(info.fProductVersion, u"2.5") << file;
    EXPECT_EQ(info.fComments, u"Built for the tests") << file;
  }
  const TFileVersionInfo none = ReadFileVersionInfo(Fixture("no_version.exe"));
  EXPECT_EQ(none.fCompanyName, u"");
  EXPECT_EQ(none.fProductName, u"");
}

TEST(VersionInfo, QueryUsesTheFirstTranslationEntryAndItsSubBlockPath) {
  const platform::VersionInfoBlock block = platform::LoadVersionInfoBlock(Fixture("normal.exe"));
  ASSERT_FALSE(block.empty());
  const auto found = platform::QueryVersionValue(block, u"\\StringFileInfo\\040904e4\\companyNAME");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(QueryVersionString(block, u"CompanyName"), u"Quillmoor Test Works");
  EXPECT_EQ(QueryVersionString(block, u"NoSuchKey"), u"");
  EXPECT_FALSE(platform::QueryVersionValue(block, u"\\StringFileInfo\\040704B0\\CompanyName"));
  EXPECT_EQ(QueryVersionString(platform::VersionInfoBlock{}, u"CompanyName"), u"");
}

// Lengths in a block that point past what holds them give the empty value, also where the
// bytes beyond would complete a wrong one.
TEST(VersionInfo, DamagedBlocksGiveTheEmptyValue) {
  const Bytes translation = VersionNode(u"Translation", kUsEnglishLatin1, 4, false);
  // A string table that ends right after its CompanyName node's header, before that key.
  const std::size_t tableHeadAndKey = 24, nodeHeader = 6;
  struct Case {
    const char* what;
    Bytes block;
    std::u16string company;
    // Where the system's own service reads the block (VerQueryValueW on Windows), it judges
    // the ends of nodes within the block itself; only the program's own reader is held to
    // these rows.
    bool ownReaderOnly = false;
  };
  const Case cases[] = {
      {"sound",
       VersionBlock({StringFileInfo(StringTable(CompanyWorks())), VarFileInfo(translation)}),
       u"Works"},
      {"a translation claiming 4 bytes of which 2 lie inside the block",
       VersionBlock({StringFileInfo(StringTable(CompanyWorks())),
                     VarFileInfo(VersionNode(u"Translation", {0x09, 0x04}, 4, false))}),
       u""},
      {"a translation claiming 4 bytes of which 2 lie inside its node, the rest after it",
       VersionBlock({StringFileInfo(StringTable(CompanyWorks())),
                     VarFileInfo(WithLength(translation, translation.size() - 2))}),
       u"", true},
      {"a 7-byte block whose key runs past its end",
       {0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x56},
       u""},
      {"a node running past its parent's end, its key beyond it",
       VersionBlock(
           {StringFileInfo(WithLength(StringTable(CompanyWorks()), tableHeadAndKey + nodeHeader)),
            VarFileInfo(translation)}),
       u"", true},
  };
#ifdef _WIN32
  constexpr bool kOwnReader = false;
#else
  constexpr bool kOwnReader = true;
#endif
  for (const Case& c : cases) {
    if (c.ownReaderOnly && !kOwnReader) continue;
    // A buffer of exactly the block's size, so that the sanitizer build sees a read past it.
    const platform::VersionInfoBlock exact(c.block.begin(), c.block.end());
    EXPECT_EQ(Utf16ToUtf8(QueryVersionString(exact, u"CompanyName")), Utf16ToUtf8(c.company))
        << c.what;
  }
  // A look-up told where the block ends stops there, though more bytes follow in memory: here
  // the zero that would end a 7-byte block's key, after its last byte or with it.
  for (const std::uint8_t last : {std::uint8_t{0x56}, std::uint8_t{0x00}}) {
    const Bytes longer = {0x07, 0x00, 0x00, 0x00, 0x00, 0x00, last, 0x00, 0x00, 0x00};
    EXPECT_FALSE(platform::pe::FindVersionTreeValue(longer.data(), 7, u"\\")) << int{last};
  }
}

// The company of a block, as the first translation entry names it.
std::u16string CompanyOf(const std::vector<std::uint8_t>& block) {
  return QueryVersionString(block, u"CompanyName");
}

std::u16string CompanyOfImage(const std::uint8_t* bytes, std::size_t size) {
  platform::pe::MemoryByteSource source(bytes, size);
  return CompanyOf(platform::pe::ReadVersionResource(source));
}

// Where the first of `part` lies in `whole`; the test fails when it is not there.
std::size_t PlaceOf(const std::string& whole, const std::vector<std::uint8_t>& part) {
  const auto found =
      std::search(whole.begin(), whole.end(), part.begin(), part.end(),
                  [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
  EXPECT_NE(found, whole.end());
  return static_cast<std::size_t>(found - whole.begin());
}

// The file offset of the section header whose stored data holds `offset`.
std::size_t SectionHeaderHolding(const std::string& image, std::size_t offset) {
  const std::size_t peOffset = U32In(image, 0x3C);
  const std::size_t sections = peOffset + 24 + U16In(image, peOffset + 20);
  for (std::size_t i = 0; i < U16In(image, peOffset + 6); ++i) {
    const std::size_t header = sections + 40 * i;
    const std::size_t rawSize = U32In(image, header + 16), rawOffset = U32In(image, header + 20);
    if (offset >= rawOffset && offset < rawOffset + rawSize) return header;
  }
  ADD_FAILURE() << "no section holds offset " << offset;
  return sections;
}

// Every shortened copy and every one-byte change of the headers and resources must end in the
// text the file holds there, whole or cut short, or in nothing: never in bytes from outside
// the block (the sanitizer build watches the reads) or a hang. A change where the reader never
// looks leaves the value as it was.
TEST(VersionInfo, DamagedImagesNeverReadOutOfBounds) {
  const std::string image = ReadWholeFile(Fixture("normal64.exe"));
  ASSERT_GT(image.size(), 1024u);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(image.data());
  const std::u16string company = u"Quillmoor Test Works";
  platform::pe::MemoryByteSource whole(bytes, image.size());
  const std::vector<std::uint8_t> block = platform::pe::ReadVersionResource(whole);
  ASSERT_EQ(CompanyOf(block), company);
  // The resource directory lies before the block, so the block's end is the last byte read.
  const std::size_t blockBegin = PlaceOf(image, block), blockEnd = blockBegin + block.size();
  const std::size_t textBegin = PlaceOf(image, Utf16Bytes(company + u'\0'));
  // The CompanyName node ends the text however its zero is changed, for the reader cuts a
  // value at its node's end; one change cannot move both.
  const std::size_t companyNode =
      PlaceOf(image, Utf16Bytes(std::u16string(u"CompanyName") + u'\0')) - 6;
  const std::size_t companyEnd = companyNode + U16In(image, companyNode);
  ASSERT_TRUE(textBegin > companyNode && textBegin < companyEnd && companyEnd <= blockEnd);

  for (std::size_t cut = 0; cut <= image.size(); cut += 7) {
    EXPECT_EQ(CompanyOfImage(bytes, cut), cut >= blockEnd ? company : u"") << cut << " bytes";
  }

  const std::size_t peOffset = U32In(image, 0x3C);
  const std::size_t firstSection = peOffset + 24 + U16In(image, peOffset + 20);
  const std::size_t headersEnd = U32In(image, firstSection + 20);  // the first section's data
  const std::size_t resourcesBegin = U32In(image, SectionHeaderHolding(image, blockBegin) + 20);
  std::vector<std::uint8_t> changed(bytes, bytes + image.size());
  for (std::size_t at = 0; at < changed.size(); ++at) {
    for (const std::uint8_t value : {std::uint8_t{0x00}, std::uint8_t{0xFF}, std::uint8_t{0x7F}}) {
      const std::uint8_t original = changed[at];
      changed[at] = value;
      const std::u16string found = CompanyOfImage(changed.data(), changed.size());
      if (at >= headersEnd && (at < resourcesBegin || at >= blockEnd)) {
        // Code and data the reader never looks at.
        EXPECT_EQ(found, company) << "byte " << at << " made " << int{value};
      } else {
        // The text as the changed file holds it, up to its first zero or its node's end.
        std::u16string text;
        for (std::size_t unit = textBegin; unit + 1 < companyEnd; unit += 2) {
          const char16_t c = static_cast<char16_t>(changed[unit] | (changed[unit + 1] << 8));
          if (c == 0) break;
          text += c;
        }
        EXPECT_TRUE(text.starts_with(found))
            << "byte " << at << " made " << int{value} << ": " << Utf16ToUtf8(found);
      }
      changed[at] = original;
    }
  }
}

// A resource whose data entry runs past its section's data as the file stores it is not
// read, though the file goes on with the rest of it.
TEST(VersionInfo, AResourcePastItsSectionsStoredDataIsNotRead) {
  std::string image = ReadWholeFile(Fixture("normal64.exe"));
  ASSERT_GT(image.size(), 1024u);
  platform::pe::MemoryByteSource whole(reinterpret_cast<const std::uint8_t*>(image.data()),
                                       image.size());
  const std::vector<std::uint8_t> block = platform::pe::ReadVersionResource(whole);
  const std::size_t blockBegin = PlaceOf(image, block);
  // The section's stored data ends halfway through the block.
  const std::size_t header = SectionHeaderHolding(image, blockBegin);
  const std::size_t shorter = blockBegin - U32In(image, header + 20) + block.size() / 2;
  for (std::size_t b = 0; b < 4; ++b)
    image[header + 16 + b] = static_cast<char>(shorter >> (8 * b));
  EXPECT_EQ(CompanyOfImage(reinterpret_cast<const std::uint8_t*>(image.data()), image.size()), u"");
}

}  // namespace
}  // namespace tessaly
