/*
 * Tests how typed filter texts become an EntryFilters, and how depth bounds judge levels.
 * ReadEntryFilterTexts returns an error text and the filters together, and an empty error means
 * the texts were taken. The present time is passed in, so durations such as "3d" give fixed
 * results. Refusals are compared as whole messages, and an accepted set is checked field by field
 * and then through its description.
 */
#include "scan/entry_filters.h"

#include <gtest/gtest.h>

#include <ostream>

#include "row_name.h"

namespace tessaly {
namespace {

constexpr FileTime kNow{1772375415, 0};  // 2026-03-01T14:30:15Z

struct RefusedCase {
  const char* name;
  EntryFilterTexts texts;
  std::string message;
  friend void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }
};

// All five parameters are strings, so the compiler won't notice two swapped: the order is after,
// not after, excluded, least size, most depth. The time field keeps its default unless a test sets
// it.
EntryFilterTexts Texts(std::string after, std::string notAfter, std::string excluded,
                       std::string leastSize, std::string mostDepth) {
  EntryFilterTexts texts;
  texts.after = std::move(after);
  texts.notAfter = std::move(notAfter);
  texts.excluded = std::move(excluded);
  texts.leastSize = std::move(leastSize);
  texts.mostDepth = std::move(mostDepth);
  return texts;
}

class RefusedTextTest : public ::testing::TestWithParam<RefusedCase> {};

// Each refusal names the field, the value as typed and the forms the field takes.
TEST_P(RefusedTextTest, NamesTheValueAndTheFormsTaken) {
  const EntryFiltersReading reading = ReadEntryFilterTexts(GetParam().texts, kNow);
  EXPECT_EQ(reading.error, GetParam().message);
}

// The forms come from the shared constants, so rewording them doesn't break these rows. In
// EmptyWindow, "1d" back is a later moment than "2d" back, so nothing can lie after the first and
// before the second. A bad pattern is quoted alone, not with the whole list it was typed in.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedTextTest,
    ::testing::Values(
        RefusedCase{"UnreadableTime", Texts("last week", "", "", "", ""),
                    std::string("Later than takes ") + kTimeBoundForms + ", not 'last week'"},
        RefusedCase{"NegativeDuration", Texts("", "-2d", "", "", ""),
                    std::string("At or before takes ") + kTimeBoundForms +
                        ", not '-2d': a duration back from now cannot be negative"},
        RefusedCase{"EmptyWindow", Texts("1d", "2d", "", "", ""),
                    "No time is later than '1d' and at or before '2d'"},
        RefusedCase{"InvalidPattern", Texts("", "", "*.bak; [x", "", ""),
                    std::string("Leave out takes ") + kExclusionForms +
                        ", not '[x': '[x' is an invalid mask at (3)"},
        RefusedCase{"UnknownSizeUnit", Texts("", "", "", "10q", ""),
                    std::string("At least takes ") + kSizeTextForms + ", not '10q'"},
        RefusedCase{"DepthZero", Texts("", "", "", "", "0"),
                    std::string("Levels down at most takes ") + kDepthForms + ", not '0'"},
        RefusedCase{"ControlCharactersShownEscaped", Texts("", "", "", "1\nk", ""),
                    std::string("At least takes ") + kSizeTextForms + ", not '1\\nk'"}),
    testing::RowName());

TEST(EntryFilterTexts, EmptyTextsSetNothing) {
  const EntryFiltersReading reading = ReadEntryFilterTexts({}, kNow);
  EXPECT_EQ(reading.error, "");
  EXPECT_FALSE(reading.filters.Active());
  EXPECT_EQ(reading.filters.Description(), "");
}

// The excluded text has spaces around a name, an empty piece between two semicolons and one at the
// end: the names come out trimmed and the empty pieces vanish.
TEST(EntryFilterTexts, ReadIntoTheFiltersAndAreNamedInTheDescription) {
  EntryFilterTexts texts =
      Texts("3d", "2026-03-01T12:00Z", " node_modules ;; home/*/.cache;", "10k", "4");
  texts.timeField = FileTimeField::Born;
  const EntryFiltersReading reading = ReadEntryFilterTexts(texts, kNow);
  ASSERT_EQ(reading.error, "");
  const EntryFilters& filters = reading.filters;
  EXPECT_EQ(filters.time.field, FileTimeField::Born);
  EXPECT_EQ(filters.time.after, (FileTime{kNow.seconds - 3 * 86400, 0}));
  // A time typed without seconds means second 0: 12:00:00Z, which is 9015 seconds before kNow.
  EXPECT_EQ(filters.time.notAfter, (FileTime{1772366400, 0}));
  EXPECT_EQ(filters.exclusions.Patterns(),
            (std::vector<std::string>{"node_modules", "home/*/.cache"}));
  // The unit k is 1024 bytes, so 10k is 10 * 1024.
  EXPECT_EQ(filters.size.atLeast, 10240u);
  EXPECT_FALSE(filters.size.atMost);
  EXPECT_EQ(filters.depth.atMost, 4);
  // The duration shows up as the moment it led to, three days before kNow, while the size keeps
  // its short form.
  EXPECT_EQ(filters.Description(),
            "born later than 2026-02-26T14:30:15Z, born at or before 2026-03-01T12:00:00Z, at "
            "least 10k, depth at most 4, leaving out node_modules home/*/.cache");
}

// The refused texts include both neighbours of the range, 0 and 1000001, and forms a lenient
// number reader might take: a plus sign, a leading space, a fraction.
TEST(DepthText, TakesOneToAMillionInDigits) {
  EXPECT_EQ(ParseDepthText("1"), 1);
  EXPECT_EQ(ParseDepthText("1000000"), 1000000);
  for (const char* refused : {"0", "", "-1", "+2", "1000001", "2.0", " 3", "99999999", "x"}) {
    EXPECT_FALSE(ParseDepthText(refused)) << refused;
  }
}

// Levels start at 1 for files directly in the searched folder. Enters takes the level of the files
// beside the sub-folders, so it asks whether the next level is still within atMost; with no bound
// set, every level asked about passes.
TEST(DepthBounds, KeepFilesAndEnterFoldersByLevel) {
  DepthBounds depth;
  EXPECT_TRUE(depth.Keeps(1) && depth.Keeps(50) && depth.Enters(50));
  depth.atMost = 2;
  EXPECT_TRUE(depth.Keeps(2));
  EXPECT_FALSE(depth.Keeps(3));
  EXPECT_TRUE(depth.Enters(1));   // the searched folder's own sub-folders hold level 2
  EXPECT_FALSE(depth.Enters(2));  // theirs would hold level 3
  depth.atLeast = 2;
  EXPECT_FALSE(depth.Keeps(1));
}

}  // namespace
}  // namespace tessaly
