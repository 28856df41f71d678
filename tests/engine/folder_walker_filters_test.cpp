// The entry filters in the walk: a folder left out is never listed (so never opened or read),
// nor one whose files would lie too deep; the summary's counts of what they left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "scan/folder_walker.h"
#include "tests/engine/listing_seam.h"
#include "tests/engine/temp_tree.h"
#include "tests/engine/walk_recorder.h"

namespace tessaly {
namespace {

// Each folder of the tree holds one file named after it, so a listing tells which folder was
// read.
class MarkedTree {
 public:
  MarkedTree() {
    for (const char* file :
         {"top.exe", "keep/keep.exe", "node_modules/node_modules.exe", "src/node_modules/deep.exe",
          "home/alice/alice.exe", "home/alice/.cache/cache.exe", "home/alice/old.bak",
          "home/alice/docs/docs.exe", "home/alice/docs/more/more.exe"}) {
      tree.File(file);
    }
  }
  testing::TempTree tree;
};

struct Walked {
  testing::WalkRecord record;
  std::set<std::string> listed;  // the names of the files of every folder listed
  ScanCounts counts;
};

Walked Walk(const MarkedTree& marked, const ScanFilters& filters) {
  Walked walked;
  std::mutex listedMutex;  // the seam runs on the read-ahead's thread as well as the walker's
  const testing::ListingSeam seam(
      [&walked, &listedMutex](const platform::OpenFolder&, platform::FolderListing& listing) {
        const std::lock_guard lock(listedMutex);
        for (const auto& file : listing.files) walked.listed.insert(file.Name);
      });
  ScanReports reports;
  reports.counts = &walked.counts;
  reports.reportMatch = [&walked](const Match& match) {
    walked.record.matches.push_back(match.path);
    return ReportAnswer::Continue;
  };
  walked.record.result = ScanFolder(testing::NameSearch(marked.tree.Root()), filters, reports);
  std::sort(walked.record.matches.begin(), walked.record.matches.end());
  return walked;
}

ScanFilters WithHiddenFolders() {
  ScanFilters filters;
  filters.enterHiddenFolders = true;
  return filters;
}

TEST(FolderWalkerFilters, AnExcludedFolderIsNeverListed) {
  const MarkedTree marked;
  ScanFilters filters = WithHiddenFolders();
  ASSERT_EQ(filters.entry.exclusions.Add("node_modules"), "");
  ASSERT_EQ(filters.entry.exclusions.Add("home/*/.cache"), "");  // at depth 3
  ASSERT_EQ(filters.entry.exclusions.Add("*.bak"), "");
  const Walked walked = Walk(marked, filters);
  ASSERT_TRUE(walked.record.result);
  EXPECT_EQ(walked.listed.count("node_modules.exe"), 0u);
  EXPECT_EQ(walked.listed.count("deep.exe"), 0u);
  EXPECT_EQ(walked.listed.count("cache.exe"), 0u);
  EXPECT_EQ(walked.listed.count("alice.exe"), 1u);
  const auto& tree = marked.tree;
  EXPECT_EQ(walked.record.matches,
            (std::vector<std::string>{tree.Path("home/alice/alice.exe"),
                                      tree.Path("home/alice/docs/docs.exe"),
                                      tree.Path("home/alice/docs/more/more.exe"),
                                      tree.Path("keep/keep.exe"), tree.Path("top.exe")}));
  EXPECT_EQ(walked.counts.foldersExcluded, 3u);
  EXPECT_EQ(walked.counts.filesExcluded, 1u);

  // With nothing left out, the same walk lists them all.
  const Walked whole = Walk(marked, WithHiddenFolders());
  EXPECT_EQ(whole.listed.count("cache.exe"), 1u);
  EXPECT_EQ(whole.counts.foldersExcluded, 0u);
}

TEST(FolderWalkerFilters, NoFolderIsListedBelowTheGreatestDepth) {
  const MarkedTree marked;
  ScanFilters filters = WithHiddenFolders();
  filters.entry.depth.atMost = 3;
  filters.entry.depth.atLeast = 3;
  const Walked walked = Walk(marked, filters);
  EXPECT_EQ(walked.listed.count("alice.exe"), 1u);  // level 3
  EXPECT_EQ(walked.listed.count("docs.exe"), 0u);   // its folder would give level 4
  EXPECT_EQ(walked.listed.count("cache.exe"), 0u);
  const auto& tree = marked.tree;
  EXPECT_EQ(
      walked.record.matches,
      (std::vector<std::string>{tree.Path("home/alice/alice.exe"), tree.Path("home/alice/old.bak"),
                                tree.Path("src/node_modules/deep.exe")}));
}

TEST(FolderWalkerFilters, AFileWithNoBirthTimeIsCountedAndNotListed) {
  const MarkedTree marked;
  ScanFilters filters;
  filters.entry.time.field = FileTimeField::Born;
  filters.entry.time.after = FileTime{0, 0};
  // As a file system that keeps no birth time gives the file.
  const testing::ListingSeam seam(
      [](const platform::OpenFolder&, platform::FolderListing& listing) {
        for (auto& file : listing.files) {
          if (file.Name == "keep.exe") file.TimeKnown = false;
        }
      });
  ScanReports reports;
  ScanCounts counts;
  reports.counts = &counts;
  std::vector<std::string> matches;
  reports.reportMatch = [&matches](const Match& match) {
    matches.push_back(match.path);
    return ReportAnswer::Continue;
  };
  ASSERT_TRUE(ScanFolder(testing::NameSearch(marked.tree.Root()), filters, reports));
  EXPECT_EQ(counts.birthTimeUnknown, 1u);
  EXPECT_EQ(std::count(matches.begin(), matches.end(), marked.tree.Path("keep/keep.exe")), 0);
  // Born after 1970 where the file system keeps the time; where it keeps none, every file is
  // counted instead. The hidden folder is not entered: eight files.
  EXPECT_EQ(matches.size() + counts.birthTimeUnknown, 8u);
}

}  // namespace
}  // namespace tessaly
