#include "scan/folder_walker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "scan/tmask.h"
#include "signal_holder.h"
#include "temp_tree.h"
#include "walk_recorder.h"

namespace tessaly {
namespace {

using testing::NameSearch;
using testing::RecordWalk;
using testing::SignalHolder;
using testing::TempTree;

// Readdir order is the file system's own; the walk must keep it. These helpers compare
// against that order rather than an invented one.
std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

TEST(FolderWalker, ListsEachFoldersOwnFilesBeforeItsSubFolders) {
  TempTree tree;
  tree.File("top.exe");
  tree.File("sub/inner.exe");
  tree.File("sub/deeper/deepest.exe");
  tree.File("other/x.exe");
  tree.File("notes.txt");

  const auto record = RecordWalk(NameSearch(tree.Root(), "*.exe"), ScanFilters{});
  ASSERT_TRUE(record.result);
  ASSERT_EQ(record.matches.size(), 4u);
  EXPECT_EQ(record.matches[0], tree.Path("top.exe"));
  // A sub-folder's whole tree comes before the next sub-folder; "deeper" right after "sub".
  const auto sub =
      std::find(record.matches.begin(), record.matches.end(), tree.Path("sub/inner.exe"));
  ASSERT_NE(sub, record.matches.end());
  EXPECT_EQ(*(sub + 1), tree.Path("sub/deeper/deepest.exe"));
}

// The paths of a folder's files whose names end with `suffix`, in the order the file system
// lists the folder (the same listing the walker reads).
std::vector<std::string> ListingOrder(const TempTree& tree, const std::string& suffix) {
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::directory_iterator(testing::NativePath(tree.Root()))) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(suffix)) paths.push_back(tree.Path(name));
  }
  return paths;
}

TEST(FolderWalker, ListsAFoldersMatchesInTheFileSystemsOwnOrder) {
  TempTree tree;
  // Made in neither name order nor its reverse: file systems that list in the order of making
  // (or its reverse) then show a walk that sorts the listing, as well as one that reverses it.
  for (const char* name : {"m.exe", "c.exe", "x.exe", "a.exe", "q.exe"}) tree.File(name);
  tree.File("notes.txt");
  const auto record = RecordWalk(NameSearch(tree.Root(), "*.exe"), ScanFilters{});
  EXPECT_EQ(record.matches, ListingOrder(tree, ".exe"));
  EXPECT_EQ(record.matches.size(), 5u);
}

TEST(FolderWalker, AnnouncesEveryFileAndFolderItReaches) {
  TempTree tree;
  tree.File("a.exe");
  tree.Folder("empty");
  const auto record = RecordWalk(NameSearch(tree.Root(), "*.exe"), ScanFilters{});
  EXPECT_EQ(Sorted(record.statuses),
            Sorted({"Scanning " + tree.Path("a.exe"), "Scanning " + tree.Path("empty/")}));
  // The file pass comes first, so the file's status precedes the folder's.
  EXPECT_EQ(record.statuses.front(), "Scanning " + tree.Path("a.exe"));
}

TEST(FolderWalker, EntersFoldersWhateverTheMaskSays) {
  TempTree tree;
  tree.File("Tools.old/setup.exe");
  tree.File("Data/readme.txt");
  const auto record = RecordWalk(NameSearch(tree.Root(), "*.exe"), ScanFilters{});
  EXPECT_EQ(record.matches, std::vector<std::string>{tree.Path("Tools.old/setup.exe")});
}

TEST(FolderWalker, WithoutRecursionOnlyTheTopFolderCounts) {
  TempTree tree;
  tree.File("a.exe");
  tree.File("sub/b.exe");
  ScanFilters filters;
  filters.recursive = false;
  const auto record = RecordWalk(NameSearch(tree.Root(), "*.exe"), filters);
  EXPECT_TRUE(record.result);
  EXPECT_EQ(record.matches, std::vector<std::string>{tree.Path("a.exe")});
}

TEST(FolderWalker, FileMaskIgnoresCaseIncludingNonAsciiLetters) {
  TempTree tree;
  tree.File("SETUP.EXE");
  tree.File("\xC3\x89T\xC3\x89.dat");  // "ÉTÉ.dat"
  tree.File("noext");
  auto record = RecordWalk(NameSearch(tree.Root(), "*.exe"), ScanFilters{});
  EXPECT_EQ(record.matches, std::vector<std::string>{tree.Path("SETUP.EXE")});
  record = RecordWalk(NameSearch(tree.Root(), "\xC3\xA9t\xC3\xA9.*"), ScanFilters{});
  EXPECT_EQ(record.matches, std::vector<std::string>{tree.Path("\xC3\x89T\xC3\x89.dat")});
  record = RecordWalk(NameSearch(tree.Root(), "*.*"), ScanFilters{});
  EXPECT_EQ(record.matches.size(), 3u);  // "*.*" takes names without a dot too
}

TEST(FolderWalker, NameAndSizeMustBothPass) {
  TempTree tree;
  tree.SizedFile("setup-big.exe", 2 * 1048576 + 1);
  tree.SizedFile("other-big.exe", 2 * 1048576 + 1);
  tree.File("setup-small.exe", "x");
  tree.File("other-small.exe", "x");
  struct Case {
    std::string pattern;
    bool skipBySize;
    std::vector<std::string> listed;
  };
  const Case cases[] = {
      {"setup*", true, {"setup-small.exe"}},
      {"setup*", false, {"setup-big.exe", "setup-small.exe"}},
      {"*", true, {"other-small.exe", "setup-small.exe"}},
  };
  for (const Case& c : cases) {
    ScanFilters filters;
    filters.skipBySize = c.skipBySize;
    filters.maxSizeMB = 2;
    std::vector<std::string> expected;
    for (const std::string& name : c.listed) expected.push_back(tree.Path(name));
    EXPECT_EQ(Sorted(RecordWalk(NameSearch(tree.Root(), "*.exe", c.pattern), filters).matches),
              expected)
        << c.pattern << " " << c.skipBySize;
  }
}

TEST(FolderWalker, ReadingFoldersAheadKeepsTheWalkOrder) {
  TempTree tree;
  for (int i = 0; i < 6; ++i) {
    const std::string top = "t" + std::to_string(i) + "/";
    tree.File(top + "f.exe");
    for (int j = 0; j < 4; ++j) {
      tree.File(top + "m" + std::to_string(j) + "/g.exe");
      tree.Folder(top + "m" + std::to_string(j) + "/empty");
      tree.File(top + "m" + std::to_string(j) + "/deep/er/h.exe");
    }
  }
  ScanRequest alone = NameSearch(tree.Root());
  alone.threads = 1;  // the walker reads every folder itself
  const auto expected = RecordWalk(alone, ScanFilters{});
  ASSERT_EQ(expected.matches.size(), 54u);
  for (int round = 0; round < 3; ++round) {
    const auto record = RecordWalk(NameSearch(tree.Root()), ScanFilters{});
    EXPECT_EQ(record.statuses, expected.statuses);
    EXPECT_EQ(record.matches, expected.matches);
  }
}

TEST(FolderWalker, MissingFolderYieldsNothing) {
  TempTree tree;
  const auto record = RecordWalk(NameSearch(tree.Path("gone/")), ScanFilters{});
  EXPECT_TRUE(record.matches.empty());
  EXPECT_TRUE(record.statuses.empty());
}

TEST(FolderWalker, SignalStandingBeforeTheWalkEndsItAtOnce) {
  TempTree tree;
  tree.File("a.exe");
  for (const bool close : {false, true}) {
    SignalHolder holder(close);
    const auto record = RecordWalk(NameSearch(tree.Root()), ScanFilters{});
    EXPECT_FALSE(record.result);
    EXPECT_TRUE(record.matches.empty());
    EXPECT_TRUE(record.statuses.empty());
    holder.End();
    EXPECT_TRUE(RecordWalk(NameSearch(tree.Root()), ScanFilters{}).result);
  }
}

TEST(FolderWalker, SignalRaisedDuringTheWalkEndsItWithinATenthOfASecond) {
  TempTree tree;
  for (int i = 0; i < 200; ++i) tree.File("d" + std::to_string(i) + "/f.exe");
  std::unique_ptr<SignalHolder> holder;
  std::chrono::steady_clock::time_point raisedAt;
  std::chrono::steady_clock::time_point lastReport;
  int reports = 0;
  ScanReports hooks;
  hooks.reportStatus = [&](std::string_view) {
    lastReport = std::chrono::steady_clock::now();
    if (++reports == 20) {
      holder = std::make_unique<SignalHolder>(false);
      raisedAt = std::chrono::steady_clock::now();
    }
    if (holder) std::this_thread::sleep_for(std::chrono::milliseconds(5));  // a slow walk
    return ReportAnswer::Continue;
  };
  // The walk's answer depends on where it first meets the signal, which the signal poller's
  // interval decides: at a folder's start or after its files it answers false, at the top of
  // a folder's loop over its sub-folders that folder keeps its true. Only how soon the walk
  // ends is certain.
  ScanFolder(NameSearch(tree.Root()), ScanFilters{}, hooks);
  EXPECT_LT(reports, 400);
  EXPECT_LT(lastReport - raisedAt, std::chrono::milliseconds(100));
}

TEST(FolderWalker, TheRunsOwnStopEndsTheWalkWithoutAnyNamedSignal) {
  TempTree tree;
  // Files side by side in the top folder, which the walk reaches first: a stop must end the
  // walk between two files of one folder, not only between folders.
  for (int file = 0; file < 50; ++file) tree.File(std::to_string(file) + ".exe");
  tree.File("a/1.exe");
  tree.File("b/2.exe");
  WalkStop stop;
  ScanReports hooks;
  int matches = 0;
  hooks.reportMatch = [&](const Match&) {
    ++matches;
    stop.source.request_stop();
    return ReportAnswer::Continue;
  };
  EXPECT_FALSE(ScanFolder(NameSearch(tree.Root()), ScanFilters{}, hooks, stop));
  EXPECT_EQ(matches, 1);  // the entry being evaluated is finished, then the walk ends
  EXPECT_FALSE(IsStopRequested());
}

TEST(FolderWalker, InvalidSearchStringFailsBeforeAnythingIsWalked) {
  TempTree tree;
  tree.File("a.exe");
  int reports = 0;
  ScanReports hooks;
  hooks.reportStatus = [&](std::string_view) {
    ++reports;
    return ReportAnswer::Continue;
  };
  EXPECT_THROW(ScanFolder(NameSearch(tree.Root(), "*", "[abc"), ScanFilters{}, hooks),
               InvalidPatternError);
  EXPECT_EQ(reports, 0);
}

}  // namespace
}  // namespace tessaly
