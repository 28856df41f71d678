// Where links lead the walk, and how deep it goes: every folder is entered at most once per
// run, a link is followed only to a folder outside the searched tree, and no path length ends
// the walk.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "fileinfo/file_info_operations.h"
#include "platform/folder_listing.h"
#include "scan/folder_walker.h"
#include "temp_tree.h"
#include "walk_recorder.h"

namespace tessaly {
namespace {

using testing::NameSearch;
using testing::RecordWalk;
using testing::TempTree;

// The name of the first sub-folder the walk meets in `folder`, in the order the file system
// lists it.
std::string FirstSubfolder(const std::string& folder) {
  const auto listing = platform::ListFolder(folder, "*", {});
  return listing.subfolders.empty() ? std::string() : listing.subfolders.front().Name;
}

TEST(FolderLinks, FolderOutsideTheTreeIsEnteredOnceHoweverManyLinksLeadThere) {
  TempTree tree;
  tree.File("outside/data/file.exe");
  tree.Link("search/first", tree.Path("outside/data"));
  tree.Link("search/second", "../outside/data");
  const std::string search = tree.Path("search/");
  const auto record = RecordWalk(NameSearch(search, "*.exe"), ScanFilters{});
  ASSERT_TRUE(record.result);
  EXPECT_EQ(record.matches,
            std::vector<std::string>{search + FirstSubfolder(search) + "/file.exe"});
}

TEST(FolderLinks, TwoLinksPerLevelToTheNextListTheBottomFileOnce) {
  constexpr int kLevels = 16;
  TempTree tree;
  tree.Folder("search");
  for (int level = 0; level < kLevels; ++level) {
    const std::string here = level == 0 ? "search" : "outside/" + std::to_string(level);
    const std::string next = tree.Path("outside/" + std::to_string(level + 1));
    tree.Folder("outside/" + std::to_string(level + 1));
    tree.Link(here + "/a", next);
    tree.Link(here + "/b", next);
  }
  tree.File("outside/" + std::to_string(kLevels) + "/bottom.exe");
  const auto record = RecordWalk(NameSearch(tree.Path("search/"), "*.exe"), ScanFilters{});
  ASSERT_TRUE(record.result);
  ASSERT_EQ(record.matches.size(), 1u);
  EXPECT_TRUE(record.matches[0].ends_with("/bottom.exe")) << record.matches[0];
  // One status per level entered and one for the file: each folder was walked once.
  EXPECT_EQ(record.statuses.size(), static_cast<std::size_t>(kLevels + 1));
}

// A hidden folder is never entered by the walk, so a link into it is the only way its files
// are reached: it is followed like a link out of the tree, and the folder entered once.
TEST(FolderLinks, LinksIntoAHiddenFolderOfTheTreeAreFollowedAndItsFilesListedOnce) {
  TempTree tree;
  tree.File("search/.local/bin/tool.exe");
  tree.File("search/.local/bin/.inner/deeper.exe");
  tree.Link("search/hid/bin", "../.local/bin");
  tree.Link("search/again", tree.Path("search/.local/bin"));
  tree.Link("search/visible", "hid");  // into a folder the walk enters anyway: not followed
  const std::string search = tree.Path("search/");
  const auto record = RecordWalk(NameSearch(search, "*.exe"), ScanFilters{});
  ASSERT_TRUE(record.result);
  ASSERT_EQ(record.matches.size(), 1u);
  EXPECT_TRUE(record.matches[0] == search + "hid/bin/tool.exe" ||
              record.matches[0] == search + "again/tool.exe")
      << record.matches[0];
}

TEST(FolderLinks, LoopOfLinksOutsideTheTreeEnds) {
  TempTree tree;
  tree.File("outside/x/x.exe");
  tree.File("outside/y/y.exe");
  tree.Link("outside/x/to-y", "../y");
  tree.Link("outside/y/to-x", "../x");
  tree.Link("search/into", tree.Path("outside/x"));
  const std::string search = tree.Path("search/");
  const auto record = RecordWalk(NameSearch(search, "*.exe"), ScanFilters{});
  ASSERT_TRUE(record.result);
  std::vector<std::string> matches = record.matches;
  std::sort(matches.begin(), matches.end());
  EXPECT_EQ(matches, (std::vector<std::string>{search + "into/to-y/y.exe", search + "into/x.exe"}));
}

TEST(FolderLinks, SearchedFolderIsWalkedWhenItIsALink) {
  TempTree tree;
  tree.File("data/inner/file.exe");
  tree.Link("data/inner/again", "..");  // inside the tree the link leads to: not followed
  tree.Link("entry", tree.Path("data"));
  const auto record = RecordWalk(NameSearch(tree.Path("entry/"), "*.exe"), ScanFilters{});
  ASSERT_TRUE(record.result);
  EXPECT_EQ(record.matches, std::vector<std::string>{tree.Path("entry/inner/file.exe")});
}

// A chain of folders whose full path passes the system's limit of 4,096 bytes. It is made and
// removed relative to each folder's descriptor: no call that takes the whole path reaches its
// bottom.
class DeepChain {
 public:
  DeepChain(const std::string& top, int levels, std::size_t nameLength) : path_(top) {
    const std::string name(nameLength, 'd');
    descriptors_.push_back(open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (int level = 0; level < levels; ++level) {
      const int here = descriptors_.back();
      if (mkdirat(here, name.c_str(), 0755) != 0) break;
      descriptors_.push_back(openat(here, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      path_ += name + "/";
    }
    name_ = name;
  }

  ~DeepChain() {
    for (const std::string& file : files_) unlinkat(descriptors_.back(), file.c_str(), 0);
    for (std::size_t level = descriptors_.size() - 1; level > 0; --level) {
      close(descriptors_[level]);
      unlinkat(descriptors_[level - 1], name_.c_str(), AT_REMOVEDIR);
    }
    close(descriptors_.front());
  }

  // The bottom folder's full path, ending with "/".
  const std::string& Bottom() const { return path_; }

  bool WriteFile(const std::string& name, const std::string& content) {
    const int fd = openat(descriptors_.back(), name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    files_.push_back(name);
    const bool written =
        write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    close(fd);
    return written;
  }

 private:
  std::string path_;
  std::string name_;
  std::vector<int> descriptors_;
  std::vector<std::string> files_;
};

TEST(FolderLinks, WalksBelowThePathLengthLimitAndReadsTheFilesThere) {
  TempTree tree;
  DeepChain deep(tree.Root(), 40, 120);
  ASSERT_GT(deep.Bottom().size(), 4096u);
  ASSERT_TRUE(deep.WriteFile("deep.exe", "abc"));
  ASSERT_TRUE(deep.WriteFile(
      "program.exe", testing::ReadWholeFile(std::string(TESSALY_FIXTURE_DIR) + "/normal.exe")));

  struct Case {
    SearchType type;
    const char* pattern;
    const char* found;
  };
  for (const Case& c : {Case{SearchType::Filename, "deep.*", "deep.exe"},
                        Case{SearchType::MD5, "900150983CD24FB0D6963F7D28E17F72", "deep.exe"},
                        Case{SearchType::FilePublisher, "quillmoor test works", "program.exe"}}) {
    ScanRequest request{tree.Root(), "*.exe", c.type, c.pattern};
    request.fileInfo = SystemFileInfoOperations();
    const auto record = RecordWalk(request, ScanFilters{});
    EXPECT_TRUE(record.result);
    EXPECT_EQ(record.matches, std::vector<std::string>{deep.Bottom() + c.found}) << c.pattern;
  }
}

}  // namespace
}  // namespace tessaly
