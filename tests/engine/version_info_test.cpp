// Version strings of real programs, built from the resource scripts under tests/fixtures.
#include "fileinfo/version_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pe/byte_source.h"
#include "platform/pe/pe_version_resource.h"
#include "scan/unicode_text.h"
#include "temp_tree.h"

namespace tessaly {
namespace {

using testing::ReadWholeFile;
using testing::TempTree;

std::string Fixture(const std::string& name) {
  return std::string(TESSALY_FIXTURE_DIR) + "/" + name;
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

// Every shortened copy and every one-byte change of the headers and resources must end in a
// value or in nothing: never a read out of bounds (the sanitizer build watches) or a hang.
TEST(VersionInfo, DamagedImagesNeverReadOutOfBounds) {
  const std::string image = ReadWholeFile(Fixture("normal64.exe"));
  ASSERT_GT(image.size(), 1024u);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(image.data());
  for (std::size_t cut = 0; cut < image.size(); cut += 7) {
    platform::pe::MemoryByteSource source(bytes, cut);
    const std::vector<std::uint8_t> block = platform::pe::ReadVersionResource(source);
    QueryVersionString(block, u"CompanyName");
  }
  platform::pe::MemoryByteSource whole(bytes, image.size());
  EXPECT_FALSE(platform::pe::ReadVersionResource(whole).empty());
  std::vector<std::uint8_t> changed(bytes, bytes + image.size());
  for (std::size_t at = 0; at < changed.size(); ++at) {
    for (const std::uint8_t value : {std::uint8_t{0x00}, std::uint8_t{0xFF}, std::uint8_t{0x7F}}) {
      const std::uint8_t original = changed[at];
      changed[at] = value;
      platform::pe::MemoryByteSource source(changed.data(), changed.size());
      const std::vector<std::uint8_t> block = platform::pe::ReadVersionResource(source);
      QueryVersionString(block, u"CompanyName");
      changed[at] = original;
    }
  }
}

}  // namespace
}  // namespace tessaly
