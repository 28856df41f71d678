// The walk's descriptor cache on a chain of four folders and a small limit: which folders it
// lets go, how it opens one again (climbing back, or down from above), and that it never takes
// another folder for the one it let go.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "deep_tree_posix.h"
#include "platform/folder_listing.h"
#include "platform/open_folder.h"
#include "scan/folder_descriptor_cache.h"
#include "temp_tree.h"

namespace tessaly {
namespace platform {
// Device and inode, where a test tells two folders apart.
void PrintTo(const FolderIdentity& identity, std::ostream* out) {
  *out << (identity.known ? "" : "unknown ") << identity.volume << ":" << identity.index;
}
}  // namespace platform

namespace {

using testing::TempTree;

// The searched folder and the chain "a/b/c/d" below it: levels 0 to 4.
class Chain {
 public:
  static constexpr std::array<const char*, 4> kNames{"a", "b", "c", "d"};
  static constexpr std::size_t kLevels = kNames.size() + 1;

  Chain() { tree_.Folder("a/b/c/d"); }

  // The full path of `level`, ending with "/".
  std::string PathOf(std::size_t level) const {
    std::string path = tree_.Root();
    for (std::size_t i = 0; i < level; ++i) path.append(kNames[i]).push_back('/');
    return path;
  }
  const TempTree& Tree() const { return tree_; }

  // Opens every level as the walk does, each from the one above, and pushes it; the test keeps
  // no folder open of its own, so a folder the cache lets go is closed.
  void PushAll(FolderDescriptorCache& cache) const {
    platform::FolderRef folder = platform::OpenSearchedFolder(PathOf(0));
    ASSERT_TRUE(folder);
    for (std::size_t level = 0; level < kLevels; ++level) {
      platform::FolderRef below;
      if (level + 1 < kLevels) {
        platform::DirectoryEntry entry;
        entry.Name = kNames[level];
        below = platform::OpenSubfolder(*folder, entry, PathOf(level + 1)).folder;
        ASSERT_TRUE(below) << PathOf(level + 1);
      }
      cache.Push(std::move(folder), level == 0 ? "" : kNames[level - 1], false,
                 PathOf(level).size());
      folder = std::move(below);
    }
  }

 private:
  TempTree tree_;
};

std::vector<bool> HeldLevels(const FolderDescriptorCache& cache) {
  std::vector<bool> held;
  for (std::size_t level = 0; level < cache.Depth(); ++level) held.push_back(cache.Holds(level));
  return held;
}

TEST(FolderDescriptorCache, KeepsTheSearchedFolderAndLetsTheLeastRecentlyUsedGo) {
  struct Case {
    std::size_t limit;
    bool foldersHoldDescriptors;
    std::vector<bool> held;  // levels 0 to 4
  };
  const Case cases[] = {
      {16, true, {true, true, true, true, true}},
      {3, true, {true, false, false, true, true}},
      {2, true, {true, false, false, false, true}},
      // The searched folder and the deepest stay open whatever the limit.
      {1, true, {true, false, false, false, true}},
      // Folders that hold only their path are never let go.
      {1, false, {true, true, true, true, true}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE("limit " + std::to_string(row.limit));
    Chain chain;
    FolderDescriptorCache cache(row.limit, row.foldersHoldDescriptors);
    chain.PushAll(cache);
    EXPECT_EQ(HeldLevels(cache), row.held);
    // Descriptors ran short: all go but the searched folder and the deepest.
    cache.LetGoAllButDeepest();
    EXPECT_EQ(HeldLevels(cache),
              (std::vector<bool>{true, !row.foldersHoldDescriptors, !row.foldersHoldDescriptors,
                                 !row.foldersHoldDescriptors, true}));
  }
}

// Back from "c", the walk climbs to "b" with one call: the very folder comes back, even where
// the way down to it from the searched folder is gone.
TEST(FolderDescriptorCache, ALevelLetGoIsOpenedAgainByClimbingBackFromTheOneLeft) {
  Chain chain;
  FolderDescriptorCache cache(3, true);
  chain.PushAll(cache);
  cache.Pop();  // d
  cache.Pop();  // c, kept to climb from
  ASSERT_EQ(cache.Depth(), 3u);
  ASSERT_FALSE(cache.Holds(2));
  std::filesystem::rename(chain.PathOf(1), chain.Tree().Path("moved"));

  const platform::FolderReopening reopened = cache.Reopen(chain.PathOf(2));
  ASSERT_TRUE(reopened.folder) << reopened.problem.reason;
  EXPECT_EQ(reopened.folder->Identity(), testing::IdentityOfPath(chain.Tree().Path("moved/b")));
  EXPECT_TRUE(cache.Holds(2));
}

// With nothing to climb from, the walk opens the folder again down from the nearest open level
// above it, a name at a time, and takes it only when it is the folder it let go.
TEST(FolderDescriptorCache, ALevelLetGoIsOpenedAgainDownFromAboveOnlyAsTheFolderItWas) {
  for (const bool swapped : {false, true}) {
    SCOPED_TRACE(swapped ? "swapped" : "in place");
    Chain chain;
    FolderDescriptorCache cache(3, true);
    chain.PushAll(cache);
    cache.Pop();
    cache.Pop();
    cache.LetGoAllButDeepest();  // and the folder kept to climb from
    const platform::FolderIdentity before = testing::IdentityOfPath(chain.PathOf(2));
    if (swapped) {
      // "b" is moved away and another folder takes its name.
      std::filesystem::rename(chain.PathOf(2), chain.Tree().Path("b-before"));
      std::filesystem::create_directory(chain.PathOf(2));
    }

    const platform::FolderReopening reopened = cache.Reopen(chain.PathOf(2));
    if (swapped) {
      EXPECT_FALSE(reopened.folder);
      EXPECT_EQ(reopened.problem.failure, platform::FolderFailure::Changed);
      EXPECT_FALSE(cache.Holds(2));
    } else {
      ASSERT_TRUE(reopened.folder) << reopened.problem.reason;
      EXPECT_EQ(reopened.folder->Identity(), before);
      EXPECT_TRUE(cache.Holds(2));
    }
  }
}

// The folder the walk left was moved elsewhere while let go: climbing from it reaches another
// folder, which is refused, and the folder is opened down from above instead.
TEST(FolderDescriptorCache, AClimbThatReachesAnotherFolderFallsBackToOpeningDown) {
  Chain chain;
  FolderDescriptorCache cache(3, true);
  chain.PushAll(cache);
  cache.Pop();
  cache.Pop();  // c, kept to climb from
  std::filesystem::rename(chain.PathOf(3), chain.Tree().Path("c-moved"));

  const platform::FolderReopening reopened = cache.Reopen(chain.PathOf(2));
  ASSERT_TRUE(reopened.folder) << reopened.problem.reason;
  EXPECT_EQ(reopened.folder->Identity(), testing::IdentityOfPath(chain.PathOf(2)));
}

// A folder that could not be opened in the first place has no identity to check: it gives
// neither a folder nor a problem (its problem was told when it was listed).
TEST(FolderDescriptorCache, ALevelNeverOpenedGivesNothingToTell) {
  Chain chain;
  FolderDescriptorCache cache(3, true);
  cache.Push(platform::OpenSearchedFolder(chain.PathOf(0)), "", false, chain.PathOf(0).size());
  cache.Push(nullptr, "a", false, chain.PathOf(1).size());
  const platform::FolderReopening reopened = cache.Reopen(chain.PathOf(1));
  EXPECT_FALSE(reopened.folder);
  EXPECT_FALSE(reopened.problem);
}

}  // namespace
}  // namespace tessaly
