/*
 * Tests the two decisions a filter check makes: which sub-folders are dropped from a listing
 * before they are entered, and which verdict a file gets. Each test fills an EntryFilters, builds
 * the check from it and the root's length, then hands over full folder paths made by Below
 * together with the folder's depth. Pruning edits the given list in place, so the tests look at
 * both the returned count and what is left. Files go through a table of cases that share one set
 * of filters.
 */
#include "scan/entry_filter_check.h"

#include <gtest/gtest.h>

#include <ostream>

#include "platform/path_rules.h"
#include "row_name.h"

namespace tessaly {
namespace {

// A path below the root "/r/", written with "/", in the system's spelling.
std::string Below(std::string path) {
  path = "/r/" + path;
  for (char& c : path) {
    // Patterns in these tests keep "/" while folder paths take the platform's separator, so a
    // match also shows that the two spellings are brought together.
    if (c == '/') c = platform::kPathSeparator;
  }
  return path;
}
// The length of "/r/" with both separators: past it, "/r/logs/" reads "logs/". It has to change
// together with the prefix Below adds.
constexpr std::size_t kRootLength = 3;

std::vector<std::string> Names(const std::vector<platform::DirectoryEntry>& entries) {
  std::vector<std::string> names;
  for (const auto& entry : entries) names.push_back(entry.Name);
  return names;
}

TEST(EntryFilterCheck, PrunesExcludedSubfoldersByNameAndPathBeforeTheyAreEntered) {
  EntryFilters filters;
  ASSERT_EQ(filters.exclusions.Add("node_modules"), "");
  ASSERT_EQ(filters.exclusions.Add("home/*/.cache"), "");
  ASSERT_EQ(filters.exclusions.Add("build/"), "");
  const EntryFilterCheck check(filters, kRootLength);
  std::vector<platform::DirectoryEntry> subfolders{
      {".cache"}, {"docs"}, {"node_modules"}, {"build"}};
  EXPECT_EQ(check.PruneSubfolders(subfolders, Below("home/alice/"), 2), 3u);
  EXPECT_EQ(Names(subfolders), std::vector<std::string>{"docs"});
  // The same name elsewhere is not on the path the pattern names.
  subfolders = {{".cache"}, {"docs"}};
  EXPECT_EQ(check.PruneSubfolders(subfolders, Below("srv/"), 1), 0u);
  EXPECT_EQ(subfolders.size(), 2u);
}

// The depth passed is that of the folder being listed, 0 for the searched one, whose files are at
// level 1. The count returned covers only excluded folders: those dropped for depth empty the list
// yet still give 0.
TEST(EntryFilterCheck, EntersNoFolderWhoseFilesWouldLieTooDeep) {
  EntryFilters filters;
  filters.depth.atMost = 2;
  const EntryFilterCheck check(filters, kRootLength);
  std::vector<platform::DirectoryEntry> subfolders{{"a"}, {"b"}};
  // The searched folder's sub-folders hold level 2.
  EXPECT_EQ(check.PruneSubfolders(subfolders, Below(""), 0), 0u);
  EXPECT_EQ(subfolders.size(), 2u);
  // Theirs would hold level 3.
  EXPECT_EQ(check.PruneSubfolders(subfolders, Below("a/"), 1), 0u);
  EXPECT_TRUE(subfolders.empty());
}

// The depth counts the folders between the root and the file, so it must agree with the folder
// text: "x/y/" goes with 2.
struct FileCase {
  const char* name;
  const char* folder;  // below the root
  int depth;
  platform::DirectoryEntry file;
  EntryFilterCheck::Verdict verdict;
  friend void PrintTo(const FileCase& c, std::ostream* out) { *out << c.name; }
};

// The one time given stands for whichever time the filter's field asks about: birth in the table,
// change in the last test.
platform::DirectoryEntry File(const char* name, std::int64_t size, std::int64_t seconds = 0,
                              bool timeKnown = true) {
  platform::DirectoryEntry entry{name, 0, size};
  entry.Time = {seconds, 0};
  entry.TimeKnown = timeKnown;
  return entry;
}

using Verdict = EntryFilterCheck::Verdict;

class EntryFilterFileTest : public ::testing::TestWithParam<FileCase> {};

// Depth 1 to 3, a pattern, at least 10 and at most 20 bytes, born later than 100 and at or
// before 200.
TEST_P(EntryFilterFileTest, GivesTheVerdictOfTheFirstFilterThatTurnsItAway) {
  // A file of 15 bytes and time 150 passes the size and time bounds, so a row strays from those
  // values only in what it tests.
  EntryFilters filters;
  filters.depth.atMost = 3;
  ASSERT_EQ(filters.exclusions.Add("logs/*.old"), "");
  filters.size.atLeast = 10;
  filters.size.atMost = 20;
  filters.time.field = FileTimeField::Born;
  filters.time.after = FileTime{100, 0};
  filters.time.notAfter = FileTime{200, 0};
  const EntryFilterCheck check(filters, kRootLength);
  const FileCase& c = GetParam();
  EXPECT_EQ(check.CheckFile(c.file, Below(c.folder), c.depth), c.verdict);
}

// Depth 2 means level 3, the deepest kept, and depth 3 means level 4. Both size bounds are
// inclusive, while the earlier time bound is not: 100 is outside and 101 is kept. An unknown birth
// time has a verdict of its own, apart from Outside.
INSTANTIATE_TEST_SUITE_P(
    Table, EntryFilterFileTest,
    ::testing::Values(
        FileCase{"Kept", "", 0, File("a", 15, 150), Verdict::Kept},
        FileCase{"AtTheGreatestDepth", "x/y/", 2, File("a", 15, 150), Verdict::Kept},
        FileCase{"TooDeep", "x/y/z/", 3, File("a", 15, 150), Verdict::Outside},
        FileCase{"ExcludedByPath", "logs/", 1, File("a.old", 15, 150), Verdict::Excluded},
        FileCase{"SameNameElsewhere", "data/", 1, File("a.old", 15, 150), Verdict::Kept},
        FileCase{"AtTheLeastSize", "", 0, File("a", 10, 150), Verdict::Kept},
        FileCase{"BelowTheLeastSize", "", 0, File("a", 9, 150), Verdict::Outside},
        FileCase{"AtTheMostSize", "", 0, File("a", 20, 150), Verdict::Kept},
        FileCase{"AboveTheMostSize", "", 0, File("a", 21, 150), Verdict::Outside},
        FileCase{"AtTheLaterThanBound", "", 0, File("a", 15, 100), Verdict::Outside},
        FileCase{"JustLater", "", 0, File("a", 15, 101), Verdict::Kept},
        FileCase{"AtTheOtherBound", "", 0, File("a", 15, 200), Verdict::Kept},
        FileCase{"JustAfterIt", "", 0, File("a", 15, 201), Verdict::Outside},
        FileCase{"BirthUnknown", "", 0, File("a", 15, 0, false), Verdict::BirthTimeUnknown}),
    testing::RowName());

TEST(EntryFilterCheck, AnUnknownTimeOtherThanBirthIsOutside) {
  EntryFilters filters;
  filters.time.field = FileTimeField::Changed;
  filters.time.after = FileTime{100, 0};
  const EntryFilterCheck check(filters, kRootLength);
  EXPECT_EQ(check.CheckFile(File("a", 1, 0, false), Below(""), 0), Verdict::Outside);
  EXPECT_EQ(check.CheckFile(File("a", 1, 150), Below(""), 0), Verdict::Kept);
}

}  // namespace
}  // namespace tessaly
