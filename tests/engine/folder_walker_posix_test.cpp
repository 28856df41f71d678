// The walk over what only POSIX systems have: names that begin with a dot, symbolic links,
// FIFOs and folders without permissions.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "listing_seam.h"
#include "platform/folder_listing.h"
#include "platform/open_folder.h"
#include "scan/folder_walker.h"
#include "temp_tree.h"
#include "walk_recorder.h"

namespace tessaly {
namespace {

using testing::NameSearch;
using testing::RecordWalk;
using testing::TempTree;

std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

TEST(FolderWalker, HiddenFilesReachTheEvaluationButHiddenFoldersAreNeverEntered) {
  TempTree tree;
  tree.File(".hidden.exe");
  tree.File(".secret/found.exe");
  ScanFilters filters;
  auto record = RecordWalk(NameSearch(tree.Root(), "*.exe"), filters);
  EXPECT_EQ(record.matches, std::vector<std::string>{tree.Path(".hidden.exe")});

  filters.skipHidden = true;
  record = RecordWalk(NameSearch(tree.Root(), "*.exe"), filters);
  EXPECT_TRUE(record.matches.empty());
}

TEST(FolderWalker, LinksIntoTheSearchedTreeAreNotFollowed) {
  TempTree tree;
  // The link comes before its target, whatever order the file system lists them in: a walk
  // that followed it would list the file under "linked/" and then skip "real" as entered.
  const testing::ListingSeam linkFirst(
      [](const platform::OpenFolder&, platform::FolderListing& listing) {
        testing::PutFirst(listing, "linked");
      });
  tree.File("real/file.exe");
  tree.Link("real/back", "..");  // leads to the top folder again
  tree.Link("real/self", ".");   // leads to its own folder
  tree.Link("linked", "real");   // a second way into "real"
  tree.Link("dangling.exe", "missing");
  tree.Link("tofile.exe", "real/file.exe");
  const auto record = RecordWalk(NameSearch(tree.Root(), "*.exe"), ScanFilters{});
  ASSERT_TRUE(record.result);
  EXPECT_EQ(Sorted(record.matches), Sorted({tree.Path("real/file.exe"), tree.Path("tofile.exe")}));
  for (const std::string& status : record.statuses) {
    EXPECT_EQ(status.find("linked/"), std::string::npos) << status;
    EXPECT_EQ(status.find("back/"), std::string::npos) << status;
  }
}

TEST(FolderWalker, NeverOpensFifos) {
  TempTree tree;
  ASSERT_EQ(mkfifo(tree.Path("pipe.exe").c_str(), 0600), 0);
  tree.File("real.exe");
  ScanRequest request = NameSearch(tree.Root(), "*.exe");
  const auto record = RecordWalk(request, ScanFilters{});
  EXPECT_EQ(record.matches, std::vector<std::string>{tree.Path("real.exe")});
}

TEST(FolderWalker, UnreadableFolderYieldsNothingAndTheWalkGoesOn) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  TempTree tree;
  tree.File("locked/inside.exe");
  tree.File("open/outside.exe");
  chmod(tree.Path("locked").c_str(), 0);
  const auto record = RecordWalk(NameSearch(tree.Root(), "*.exe"), ScanFilters{});
  EXPECT_EQ(record.matches, std::vector<std::string>{tree.Path("open/outside.exe")});
  EXPECT_EQ(record.folderErrors,
            std::vector<std::string>{tree.Path("locked") + "/: Permission denied"});
}

TEST(FolderWalker, AFolderThatCannotBeOpenedIsReportedWithTheReason) {
  TempTree tree;
  tree.File("plain.exe");
  const auto record = RecordWalk(NameSearch(tree.Path("gone") + "/"), ScanFilters{});
  EXPECT_EQ(record.folderErrors,
            std::vector<std::string>{tree.Path("gone") + "/: No such file or directory"});
  EXPECT_TRUE(record.matches.empty());
  // A folder that reads well reports nothing.
  EXPECT_TRUE(RecordWalk(NameSearch(tree.Root()), ScanFilters{}).folderErrors.empty());
}

// The first listing of an open folder reads through the folder's own descriptor; a second one
// must not start where the first ended, but read the whole folder again.
TEST(FolderListing, AnOpenFolderListedTwiceGivesAllItsEntriesBothTimes) {
  TempTree tree;
  tree.File("a.exe", "a");
  tree.File("b.txt", "b");
  tree.Folder("sub");
  const platform::FolderRef folder = platform::OpenSearchedFolder(tree.Root());
  ASSERT_TRUE(folder);
  const auto names = [&] {
    const platform::FolderListing listing = platform::ListFolder(*folder, "*", {});
    std::vector<std::string> found;
    for (const auto& entry : listing.files) found.push_back(entry.Name);
    for (const auto& entry : listing.subfolders) found.push_back(entry.Name + "/");
    std::sort(found.begin(), found.end());
    return found;
  };
  const std::vector<std::string> expected = {"a.exe", "b.txt", "sub/"};
  EXPECT_EQ(names(), expected);
  EXPECT_EQ(names(), expected);
}

}  // namespace
}  // namespace tessaly
