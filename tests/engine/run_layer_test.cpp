// The run layer both front ends share: how a run's facts merge into one exit status, which
// folder troubles leave a search incomplete, and which fault stops a run before its walk.
#include <gtest/gtest.h>

#include "run/prepare_run.h"
#include "run/run_outcome.h"
#include "temp_tree.h"

namespace tessaly {
namespace {

// The rows fix a ranking: a failed write, an incomplete search or a failed export gives kError,
// next comes an interrupt, then a match, and kNothingMatched is left when no fact is set.
TEST(RunOutcome, TheExitStatusIsTheWeightiestFact) {
  struct Case {
    RunEnd end;
    int status;
  };
  // Rows fill RunEnd by position, so swapping two of its bool fields would still compile and
  // quietly change what a row means.
  const Case cases[] = {
      {{0, false, false, false, false}, ExitStatus::kNothingMatched},
      {{3, false, false, false, false}, ExitStatus::kMatched},
      {{3, true, false, false, false}, ExitStatus::kInterrupted},
      {{0, true, false, false, false}, ExitStatus::kInterrupted},
      // An error outweighs an interrupt and whatever matched.
      {{3, true, true, false, false}, ExitStatus::kError},
      {{3, false, false, true, false}, ExitStatus::kError},
      {{0, true, false, false, true}, ExitStatus::kError},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MergedExitStatus(c.end), c.status)
        << c.end.matches << " matches, interrupted " << c.end.interrupted << ", write failed "
        << c.end.writeFailed << ", incomplete " << c.end.incomplete << ", export failed "
        << c.end.exportFailed;
  }
}

TEST(RunOutcome, OnlyALostFolderOrTheSearchedOneMakesTheSearchIncomplete) {
  using platform::FolderFailure;
  // The constructor's path is the searched folder; a trouble added under the very same path is
  // judged more strictly than one below it.
  FolderTroubles troubles("/srv/");
  troubles.Add("/srv/closed/", {FolderFailure::AccessDenied, "Permission denied"});
  EXPECT_FALSE(troubles.Incomplete()) << "a folder the user may not read is the tree's own";
  EXPECT_EQ(troubles.LostMessage(), "");
  // Of the three folders added by now, only the two Lost ones are counted. The message gives that
  // count but quotes the path and reason of the first alone.
  troubles.Add("/srv/a/", {FolderFailure::Lost, "Too many open files"});
  troubles.Add("/srv/b/", {FolderFailure::Lost, "Cannot allocate memory"});
  EXPECT_TRUE(troubles.Incomplete());
  EXPECT_FALSE(troubles.SearchedFolderUnreadable());
  EXPECT_EQ(troubles.LostMessage(),
            "2 folders could not be read, so the search is incomplete. /srv/a/: Too many open "
            "files");

  // A fresh object is needed, because the first is already incomplete and would hide the effect.
  // AccessDenied, harmless for /srv/closed/, counts here since it struck the searched folder
  // itself.
  FolderTroubles searched("/srv/");
  searched.Add("/srv/", {FolderFailure::AccessDenied, "Permission denied"});
  EXPECT_TRUE(searched.SearchedFolderUnreadable());
  EXPECT_TRUE(searched.Incomplete());
}

// An empty list, rules or trust store argument means that the run names no such file.
RunInput Input(const std::string& folder, SearchType type, const std::string& pattern,
               const std::string& list = "", const std::string& rules = "",
               const std::string& trustStore = "") {
  RunInput input;
  input.folder = folder;
  input.fileMask = "*";
  input.type = type;
  input.searchString = pattern;
  input.digestListFile = list;
  // Without the test for empty, a run without rules would carry one rules file with an empty path
  // instead of an empty list.
  if (!rules.empty()) input.rulesFiles = {rules};
  input.trustStoreFile = trustStore;
  return input;
}

// Each row but the last breaks at most one input, which shows the fault is recognised; the last
// breaks two, which shows which one is told.
TEST(PrepareRun, StopsAtTheFirstFaultInTheOrderAUserMeetsThem) {
  testing::TempTree tree;
  tree.File("list.md5", "d41d8cd98f00b204e9800998ecf8427e  empty\n");
  tree.File("no-digest.txt", "hello\n");
  FileInfoOperations fileInfo;  // nothing offered: the name and list searches need none
  struct Case {
    const char* what;
    RunInput input;
    RunInputFault fault;
  };
  const std::string root = tree.Root();
  const SearchType name = SearchType::Filename;
  // The tree holds only the two files made above, so rules.yar and roots.pem name files that do
  // not exist.
  const Case cases[] = {
      {"a sound name search", Input(root, name, "*"), RunInputFault::None},
      {"a type the build cannot read", Input(root, SearchType::FilePublisher, "*"),
       RunInputFault::TypeNotOffered},
      {"a folder that is not there", Input(tree.Path("nowhere"), name, "*"),
       RunInputFault::SearchInput},
      {"a pattern that cannot be read", Input(root, name, "[abc"), RunInputFault::SearchInput},
      {"a list", Input(root, name, "*", tree.Path("list.md5")), RunInputFault::None},
      {"a list with no digest", Input(root, name, "*", tree.Path("no-digest.txt")),
       RunInputFault::DigestList},
      {"rules where the build has none", Input(root, name, "*", "", tree.Path("rules.yar")),
       RunInputFault::RulesNotOffered},
      {"a trust store that is not there", Input(root, name, "*", "", "", tree.Path("roots.pem")),
       RunInputFault::TrustStore},
      // The list is read before the trust store: its fault is the one told.
      {"a bad list and a missing trust store",
       Input(root, name, "*", tree.Path("no-digest.txt"), "", tree.Path("roots.pem")),
       RunInputFault::DigestList},
  };
  for (const Case& c : cases) {
    const PreparedRun run = PrepareRun(c.input, fileInfo);
    EXPECT_EQ(run.fault, c.fault) << c.what << ": " << run.message;
    // Ready(), an empty message and RunInputFault::None have to agree in each row, so a front end
    // may rely on any one of them.
    EXPECT_EQ(run.Ready(), c.fault == RunInputFault::None) << c.what;
    EXPECT_EQ(run.message.empty(), c.fault == RunInputFault::None) << c.what;
  }
  // The table looks at faults only; this run checks what a sound list leaves behind: one digest
  // from its single line, and a request that matches against the run's own list.
  const PreparedRun listed =
      PrepareRun(Input(root, SearchType::Filename, "*", tree.Path("list.md5")), fileInfo);
  ASSERT_TRUE(listed.Ready());
  EXPECT_EQ(listed.listDigests, 1u);
  EXPECT_EQ(listed.request.digestMatcher, listed.digestList);
}

}  // namespace
}  // namespace tessaly
