/*
 * Checks whether a single directory entry counts as a match, by its name, its size, its attribute
 * bits or a digest of its contents. The name and filter tests go through Evaluate, which builds a
 * request and a new evaluator for each call, so nothing carries over between checks. The digest
 * test instead fills the request's operations with a lambda that notes what it was asked and
 * answers fixed texts, so no file on disk is needed. A bad search string shows itself earlier,
 * when the evaluator is constructed.
 */
#include "scan/evaluate_entry.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <stop_token>
#include <vector>

#include "platform/folder_listing.h"
#include "row_name.h"

namespace tessaly {
namespace {

bool Evaluate(const std::string& pattern, const DirectoryEntry& entry,
              const ScanFilters& filters = {}) {
  const ScanRequest request{"/x/", "*", SearchType::Filename, pattern};
  return MatchEvaluator(request, filters).EvaluateEntry("/x/", entry);
}

TEST(EvaluateEntry, SearchStringIsTrimmedAndLowerCased) {
  const DirectoryEntry setup{"Setup.exe", 0, 10};
  // The pattern has to lose its outer space and tab and be folded to "*.exe" before it can take
  // "Setup.exe".
  EXPECT_TRUE(Evaluate(" *.EXE\t", setup));
  EXPECT_TRUE(Evaluate("*", setup));
  EXPECT_FALSE(Evaluate("*.dll", setup));
  // The first letters differ in their second byte alone, 0x89 against 0xA9, so folding that
  // reached past A to Z would turn this into a match.
  EXPECT_FALSE(
      Evaluate("\xC3\x89*", DirectoryEntry{"\xC3\xA9t\xC3\xA9", 0, 1}));  // É does not fold
  // The name is trimmed too: blanks at its ends take nothing away from a match.
  EXPECT_TRUE(Evaluate("setup.exe", DirectoryEntry{"setup.exe ", 0, 1}));
  EXPECT_TRUE(Evaluate("setup.exe", DirectoryEntry{" setup.exe", 0, 1}));
  // Trimming takes control characters as well as spaces: the tab in front and the byte 0x01 behind
  // both go.
  EXPECT_TRUE(Evaluate("setup.exe", DirectoryEntry{"\tsetup.exe\x01", 0, 1}));
  EXPECT_TRUE(Evaluate("caf\xC3\xA9.exe", DirectoryEntry{" caf\xC3\xA9.exe ", 0, 1}));
}

struct SizeCase {
  const char* name;
  bool skipBySize;
  // Counted in units of 1048576 bytes: a limit of 25 lets 25 * 1048576 = 26214400 bytes through
  // and refuses one more.
  std::int32_t maxSizeMB;
  std::int64_t size;
  bool listed;
  friend void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.name; }
};

class SizeFilterTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SizeFilterTest, ComparesInSixtyFourBits) {
  const SizeCase& c = GetParam();
  ScanFilters filters;
  filters.skipBySize = c.skipBySize;
  filters.maxSizeMB = c.maxSizeMB;
  // The pattern "*" takes any name, so the answer hangs on the size alone.
  EXPECT_EQ(Evaluate("*", DirectoryEntry{"f", 0, c.size}, filters), c.listed);
}

// The limit 10000000 comes to 10485760000000 bytes, far past what 32 bits hold, so the product
// must be formed in 64 bits. A limit of -1 becomes -1048576 bytes, which even an empty file
// exceeds.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, SizeFilterTest,
    ::testing::Values(SizeCase{"AtTheLimit", true, 25, 26214400, true},
                      SizeCase{"OneByteOverTheLimit", true, 25, 26214401, false},
                      SizeCase{"LargestLimitAtTheLimit", true, 10000000, 10485760000000LL, true},
                      SizeCase{"LargestLimitOneByteOver", true, 10000000, 10485760000001LL, false},
                      SizeCase{"ZeroLimitTakesEmptyFile", true, 0, 0, true},
                      SizeCase{"ZeroLimitRefusesOneByte", true, 0, 1, false},
                      SizeCase{"NegativeLimitRefusesEverything", true, -1, 0, false},
                      SizeCase{"FilterOffTakesAnySize", false, 1, 1LL << 40, true}),
    testing::RowName());

TEST(EvaluateEntry, HiddenAndSystemFiltersLookAtTheirOwnBits) {
  ScanFilters filters;
  // 0x22 has two bits set, so a filter that compared the whole value with one flag would miss this
  // entry.
  const DirectoryEntry hiddenArchive{"h", 0x22, 1};
  const DirectoryEntry system{"s", platform::kAttrSystem, 1};
  EXPECT_TRUE(Evaluate("*", hiddenArchive, filters));
  filters.skipHidden = true;
  EXPECT_FALSE(Evaluate("*", hiddenArchive, filters));
  EXPECT_TRUE(Evaluate("*", system, filters));
  filters.skipSystem = true;
  EXPECT_FALSE(Evaluate("*", system, filters));
}

// The evaluation reads files only through the operations its request brings: each digest
// search asks for its own digest alone and matches its text; a type whose operation is
// missing is not offered and matches nothing; a digest that a stop cut short is no match.
TEST(EvaluateEntry, DigestSearchesAskTheRequestsOperationForTheirDigestAlone) {
  std::vector<std::string> asked;
  FileInfoOperations operations;
  operations.digests = [&](const platform::FileLocation& file, DigestSet wanted,
                           std::stop_token stop) -> Reading<std::optional<DigestTexts>> {
    // Noted before the stop is looked at, so a stopped call leaves its entry too.
    asked.push_back(file.path + (wanted.md5 ? " md5" : "") + (wanted.sha1 ? " sha1" : "") +
                    (wanted.sha256 ? " sha256" : "") + (wanted.sha512 ? " sha512" : ""));
    if (stop.stop_requested()) return {};
    // Digests that were not wanted stay empty. The texts are in upper case while the patterns
    // below are in lower case, so a match also shows that case is folded.
    return {DigestTexts{wanted.md5 ? "AB01" : "", wanted.sha1 ? "CD02" : "",
                        wanted.sha256 ? "EF03" : "", wanted.sha512 ? "A504" : ""},
            std::nullopt};
  };
  const DirectoryEntry file{"f.bin", 0, 4};
  struct Case {
    SearchType type;
    const char* pattern;
    const char* asked;
    const char* candidate;
  };
  for (const Case& c : {Case{SearchType::MD5, "ab*", "/x/f.bin md5", "AB01"},
                        Case{SearchType::SHA1, "cd02", "/x/f.bin sha1", "CD02"},
                        Case{SearchType::SHA256, "*03", "/x/f.bin sha256", "EF03"},
                        Case{SearchType::SHA512, "a5?4", "/x/f.bin sha512", "A504"}}) {
    // The searches of the row before have left their entries here, and the comparison below
    // expects exactly one.
    asked.clear();
    ScanRequest request{"/x/", "*", c.type, c.pattern};
    request.fileInfo = operations;
    ASSERT_TRUE(IsSearchTypeOffered(c.type, request.fileInfo)) << c.asked;
    Match match;
    EXPECT_TRUE(MatchEvaluator(request, {}).EvaluateEntry("/x/", file, &match)) << c.asked;
    EXPECT_EQ(asked, std::vector<std::string>{c.asked});
    // The candidate is reported as the operation gave it, "AB01" and not the folded "ab01".
    EXPECT_EQ(match.candidate, c.candidate) << c.asked;
    EXPECT_EQ(match.candidateKind, c.type) << c.asked;

    // The same search, its run stopped: the operation gives nothing, and the empty text of
    // a digest never read is not matched, even by "*".
    request.searchString = "*";
    std::stop_source stopped;
    stopped.request_stop();
    EXPECT_FALSE(MatchEvaluator(request, {})
                     .EvaluateEntry("/x/", file, nullptr, nullptr, nullptr, stopped.get_token()))
        << c.asked;

    // With the working pattern back in place, the missing operation is all that sets this search
    // apart from the one that matched.
    request.searchString = c.pattern;
    request.fileInfo = {};
    EXPECT_FALSE(IsSearchTypeOffered(c.type, request.fileInfo)) << c.asked;
    EXPECT_FALSE(MatchEvaluator(request, {}).EvaluateEntry("/x/", file)) << c.asked;
  }
}

TEST(EvaluateEntry, InvalidSearchStringIsRefusedWhenTheRunIsPrepared) {
  const ScanRequest request{"/x/", "*", SearchType::Filename, "  [!]  "};
  try {
    MatchEvaluator evaluator(request, ScanFilters{});
    FAIL();
  } catch (const InvalidPatternError& e) {
    // Both the quoted mask and the position refer to the trimmed text: the 3 counts from its "[",
    // not from the blanks before it.
    EXPECT_STREQ(e.what(), "'[!]' is an invalid mask at (3)");
  }
}

}  // namespace
}  // namespace tessaly
