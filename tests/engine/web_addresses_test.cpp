/*
 * Checks how paths and digests become web and file addresses. Search addresses are compared as
 * whole strings, so both the fixed part and the escaping of the path are pinned. The overloads
 * without a base are checked against the constants in the settings.
 */
#include "results/web_addresses.h"

#include <gtest/gtest.h>

#include "results/web_settings.h"

namespace tessaly {
namespace {

struct SearchCase {
  std::string path;
  std::string query;
};

TEST(WebAddresses, SearchCarriesThePathAsOneQueryValue) {
  // A plus sign becomes %2B and a space %20, because query readers may take a bare plus for a
  // space. The percent sign itself becomes %25, so "50%" cannot be read as the start of an escape.
  const SearchCase cases[] = {
      {"/usr/bin/ls", "/usr/bin/ls"},
      {"/home/ann/a&b.exe", "/home/ann/a%26b.exe"},
      {"/home/ann/x#y.exe", "/home/ann/x%23y.exe"},
      {"/opt/c++ tools/50%.bin", "/opt/c%2B%2B%20tools/50%25.bin"},
      {"C:\\Program Files\\a&b.exe", "C:%5CProgram%20Files%5Ca%26b.exe"},
      {"/q?=x", "/q%3F%3Dx"},
      {"/odd/\xE9t\xE9", "/odd/%E9t%E9"},  // not UTF-8: every byte survives
      {"/tilde~under_score-dot.", "/tilde~under_score-dot."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WebSearchAddress("https://search.example", c.path),
              "https://search.example/search?q=" + c.query)
        << c.path;
  }
}

TEST(WebAddresses, ReputationAppendsTheDigestTextEvenWhenEmpty) {
  EXPECT_EQ(ReputationAddress("https://rep.example", "900150983CD24FB0D6963F7D28E17F72"),
            "https://rep.example/latest-scan/900150983CD24FB0D6963F7D28E17F72");
  EXPECT_EQ(ReputationAddress("https://rep.example", ""), "https://rep.example/latest-scan/");
}

TEST(WebAddresses, BuiltInBasesAreUsed) {
  EXPECT_EQ(WebSearchAddress("/a b"), std::string(settings::kWebSearchBase) + "/search?q=/a%20b");
  EXPECT_EQ(ReputationAddress("AB"), std::string(settings::kReputationBase) + "/latest-scan/AB");
  // The maker pages stay placeholders under the reserved example domain until set.
  for (const std::string page :
       {settings::MakerHomePage, settings::MakerTwitterPage, settings::MakerFacebookPage}) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(page.rfind("https://", 0), 0u) << page;
  }
}

// An unescaped # would start a fragment and cut the name short.
TEST(WebAddresses, FileAddressKeepsSlashesAndEncodesTheRest) {
  EXPECT_EQ(FileAddress("/home/ann/a b#1.txt"), "file:///home/ann/a%20b%231.txt");
}

}  // namespace
}  // namespace tessaly
