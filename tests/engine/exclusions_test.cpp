/*
 * Checks the patterns that keep files and folders out of a walk: what each kind of pattern takes,
 * which are refused, and how lists of them are read from text or from a file. The adding calls
 * return an empty text on success and the reason otherwise, so the tests assert "" before they ask
 * Excludes. Excludes gets the entry's own name, its path below the searched folder and whether it
 * is a folder, because a pattern may depend on any of the three.
 */
#include "scan/exclusions.h"

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>

#include "platform/path_rules.h"
#include "row_name.h"
#include "tests/engine/temp_tree.h"

namespace tessaly {
namespace {

struct ExclusionCase {
  const char* name;
  const char* pattern;
  const char* path;  // below the searched folder, written with "/"
  bool folder;
  bool excluded;
  friend void PrintTo(const ExclusionCase& c, std::ostream* out) {
    *out << c.name << " '" << c.pattern << "' on " << c.path;
  }
};

// The path as the walk gives it, with the system's separator.
std::string WalkPath(std::string path) {
  for (char& c : path) {
    if (c == '/') c = platform::kPathSeparator;
  }
  return path;
}

class ExclusionTest : public ::testing::TestWithParam<ExclusionCase> {};

TEST_P(ExclusionTest, MatchesTheNameAndThePathBelowTheFolder) {
  const ExclusionCase& c = GetParam();
  Exclusions exclusions;
  // A refused pattern would exclude nothing, and the rows that expect false would then pass for
  // the wrong reason.
  ASSERT_EQ(exclusions.Add(c.pattern), "");
  const std::string path = WalkPath(c.path);
  const std::string name = platform::FileNamePart(path);
  EXPECT_EQ(exclusions.Excludes(name, path, c.folder), c.excluded);
}

// A pattern may fit the name or the whole path: "v?" takes "lib/v8" by its name "v8", while
// "src*.c" misses the name "x.c" but takes "src/lib/x.c", its star crossing the separators. A
// separator in front ties the pattern to the top, so "/tmp" leaves "var/tmp" alone; one at the end
// asks for a folder.
INSTANTIATE_TEST_SUITE_P(
    Table, ExclusionTest,
    ::testing::Values(
        ExclusionCase{"NameAtTheTop", "node_modules", "node_modules", true, true},
        ExclusionCase{"NameDeepDown", "node_modules", "src/web/node_modules", true, true},
        ExclusionCase{"NameIsWhole", "node_modules", "src/node_modules_old", true, false},
        ExclusionCase{"StarOnFiles", "*.bak", "docs/old/report.bak", false, true},
        ExclusionCase{"StarAnchoredAtTheEnd", "*.bak", "docs/report.bak.txt", false, false},
        ExclusionCase{"CaseOfAToZ", "*.BAK", "report.bak", false, true},
        ExclusionCase{"QuestionMark", "v?", "lib/v8", true, true},
        ExclusionCase{"SetOfLetters", "[ab]*", "x/beta", false, true},
        ExclusionCase{"PathAtDepthThree", "home/*/.cache", "home/alice/.cache", true, true},
        ExclusionCase{"PathStarCrossesSeparators", "home/*/.cache", "home/a/b/.cache", true, true},
        ExclusionCase{"PathIsAnchoredAtTheFolder", "home/*/.cache", "srv/home/a/.cache", true,
                      false},
        ExclusionCase{"PathNotTheName", "home/*/.cache", ".cache", true, false},
        ExclusionCase{"PathOfAFile", "etc/*.conf", "etc/app.conf", false, true},
        ExclusionCase{"NamePatternOnThePath", "src*.c", "src/lib/x.c", false, true},
        ExclusionCase{"SeparatorAtTheEndOnAFolder", "build/", "src/build", true, true},
        ExclusionCase{"SeparatorAtTheEndNotOnAFile", "build/", "src/build", false, false},
        ExclusionCase{"SeparatorAtTheStartOnTop", "/tmp", "tmp", true, true},
        ExclusionCase{"SeparatorAtTheStartNotDeeper", "/tmp", "var/tmp", true, false},
        ExclusionCase{"NonAsciiName", "r\xC3\xA9sum\xC3\xA9*", "cv/r\xC3\xA9sum\xC3\xA9.pdf", false,
                      true},
        ExclusionCase{"NotUtf8NameByAQuestionMark", "bad?.exe", "bad\xFF.exe", false, true},
        ExclusionCase{"OtherNamesStay", "*.bak", "src/main.cpp", false, false}),
    testing::RowName());

TEST(Exclusions, RefusesAnEmptyOrInvalidPattern) {
  Exclusions exclusions;
  EXPECT_NE(exclusions.Add(""), "");
  EXPECT_NE(exclusions.Add("/"), "");
  // The mask has three characters and the position is 4, just past the end, where the closing
  // bracket was still awaited.
  EXPECT_EQ(exclusions.Add("[ab"), "'[ab' is an invalid mask at (4)");
  // None of the refused patterns may stay behind in the set.
  EXPECT_TRUE(exclusions.Empty());
}

TEST(Exclusions, ReadLinesWithRemarksBlankLinesAndCarriageReturns) {
  Exclusions exclusions;
  // Of the seven lines three count: remarks, the empty line and the line of blanks are skipped,
  // carriage returns are dropped, and "last" is taken without a line end.
  ASSERT_EQ(exclusions.AddLines("# caches\r\nnode_modules\r\n\n   \n*.bak\n#*.exe\nlast"), "");
  EXPECT_EQ(exclusions.Patterns(), (std::vector<std::string>{"node_modules", "*.bak", "last"}));
  EXPECT_TRUE(exclusions.Excludes("node_modules", "node_modules", true));
  EXPECT_FALSE(exclusions.Excludes("a.exe", "a.exe", false));
  EXPECT_TRUE(exclusions.Excludes("last", "last", false));

  Exclusions bad;
  EXPECT_EQ(bad.AddLines("ok\n# fine\n[x\n"), "line 3: '[x' is an invalid mask at (3)");
}

TEST(Exclusions, ReadsAFileAndSaysWhyOneCannotBeRead) {
  testing::TempTree tree;
  tree.File("list.txt", "*.tmp\n# remark\nhome/*/.cache\n");
  Exclusions exclusions;
  ASSERT_EQ(exclusions.AddFile(tree.Path("list.txt")), "");
  EXPECT_EQ(exclusions.Patterns().size(), 2u);
  EXPECT_TRUE(exclusions.Excludes(".cache", WalkPath("home/bob/.cache"), true));
  // Only the presence of a reason is checked here, not its wording.
  EXPECT_NE(Exclusions().AddFile(tree.Path("missing.txt")), "");
  // One byte above the limit, the smallest size that must be refused.
  tree.File("huge.txt", std::string(kLargestExclusionFile + 1, 'x'));
  EXPECT_NE(Exclusions().AddFile(tree.Path("huge.txt")), "");
}

}  // namespace
}  // namespace tessaly
