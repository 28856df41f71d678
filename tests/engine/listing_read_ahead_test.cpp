// The read-ahead of folder listings: it gives each folder the listing its lister gives, and
// it reads a later folder while the walk reads the one it needs now.
#include "scan/listing_read_ahead.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/open_folder.h"
#include "temp_tree.h"

namespace tessaly {
namespace {

// Folders by key, as the walk names them to the read-ahead.
constexpr ListingReadAhead::FolderKey kA = 1, kB = 2, kC = 3, kBx = 4, kNeverExpected = 5;

platform::FolderListing ListingNamed(const std::string& name) {
  platform::FolderListing listing;
  listing.files.push_back({name, 0, 0});
  return listing;
}

TEST(ListingReadAhead, ReadsTheNextFolderWhileTheWalkReadsItsOwn) {
  std::mutex mutex;
  std::condition_variable changed;
  std::set<ListingReadAhead::FolderKey> begun;
  bool overlapped = false;
  auto lister = [&](ListingReadAhead::FolderKey folder) -> std::optional<platform::FolderListing> {
    std::unique_lock lock(mutex);
    begun.insert(folder);
    changed.notify_all();
    // The folder the walk reads itself waits until a later one has begun; without a
    // read-ahead that never happens and the wait ends at its bound.
    if (folder == kA) {
      overlapped = changed.wait_for(lock, std::chrono::seconds(10),
                                    [&] { return begun.count(kB) != 0 || begun.count(kC) != 0; });
    }
    return ListingNamed("read " + std::to_string(folder));
  };
  ListingReadAhead readAhead(lister, 1);
  readAhead.ExpectNext({kA, kB, kC});
  const auto readNow = [&](ListingReadAhead::FolderKey folder) {
    return [&lister, folder] { return *lister(folder); };
  };
  EXPECT_EQ(readAhead.Take(kA, readNow(kA)).files.at(0).Name, "read 1");
  EXPECT_TRUE(overlapped);
  // Later expectations come first, as a walk enters sub-folders before later siblings.
  readAhead.ExpectNext({kBx});
  for (const ListingReadAhead::FolderKey folder : {kB, kBx, kC, kNeverExpected}) {
    EXPECT_EQ(readAhead.Take(folder, readNow(folder)).files.at(0).Name,
              "read " + std::to_string(folder));
  }
}

// A helper that gives way, or that ran out of descriptors, keeps nothing: the walk reads the
// folder itself, and never gets a listing that lost its entries for a reason it can mend.
TEST(ListingReadAhead, FolderAHelperGaveWayIsReadByTheWalk) {
  std::mutex mutex;
  std::set<ListingReadAhead::FolderKey> tried;
  auto lister = [&](ListingReadAhead::FolderKey folder) -> std::optional<platform::FolderListing> {
    std::lock_guard lock(mutex);
    tried.insert(folder);
    if (folder == kB) return std::nullopt;
    platform::FolderListing shortOfDescriptors;
    shortOfDescriptors.problem.failure = platform::FolderFailure::Lost;
    shortOfDescriptors.problem.descriptorsRanShort = true;
    return shortOfDescriptors;
  };
  ListingReadAhead readAhead(lister, 1);
  readAhead.ExpectNext({kA, kB, kC});
  // Give the helper the time to try both later folders.
  for (int wait = 0; wait < 500; ++wait) {
    {
      std::lock_guard lock(mutex);
      if (tried.count(kB) != 0 && tried.count(kC) != 0) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  for (const ListingReadAhead::FolderKey folder : {kA, kB, kC}) {
    const platform::FolderListing listing =
        readAhead.Take(folder, [folder] { return ListingNamed("walk " + std::to_string(folder)); });
    EXPECT_FALSE(listing.problem) << folder;
    ASSERT_EQ(listing.files.size(), 1u) << folder;
    EXPECT_EQ(listing.files[0].Name, "walk " + std::to_string(folder));
  }
}

// The walk's side: a folder's sub-folders announced together, each under its own key, in
// listing order.
class SubfolderReadAheadTest : public ::testing::Test {
 protected:
  SubfolderReadAheadTest() {
    for (const char* name : {"one", "two", "three"}) tree_.File(std::string(name) + "/in-" + name);
    options_.wantSubfolders = true;
    listing_ = platform::ListFolder(tree_.Root(), "*", options_);
  }

  platform::FolderListing ListNow(const platform::DirectoryEntry& entry) const {
    return platform::ListSubfolder(*listing_.folder, entry, tree_.Path(entry.Name + "/"), "*",
                                   options_);
  }

  SubfolderReadAhead::SubfolderLister Lister() const {
    return [this](const platform::OpenFolder& parent, const platform::DirectoryEntry& entry,
                  const std::string& path) {
      return platform::ListSubfolder(parent, entry, path, "*", options_);
    };
  }

  testing::TempTree tree_;
  platform::ListingOptions options_;
  platform::FolderListing listing_;
};

TEST_F(SubfolderReadAheadTest, EachKeyGivesTheListingOfItsSubfolder) {
  ASSERT_EQ(listing_.subfolders.size(), 3u);
  SubfolderReadAhead readAhead(Lister(), !platform::OpenFoldersHoldDescriptors(), 1);
  // Keys go on from one folder's sub-folders to the next folder's.
  platform::FolderListing empty;
  const SubfolderReadAhead::FolderKey none = readAhead.ExpectSubfolders(empty, tree_.Root());
  const SubfolderReadAhead::FolderKey first = readAhead.ExpectSubfolders(listing_, tree_.Root());
  EXPECT_EQ(first, none);
  for (std::size_t i = 0; i < listing_.subfolders.size(); ++i) {
    const platform::DirectoryEntry& entry = listing_.subfolders[i];
    const platform::FolderListing taken = readAhead.Take(first + i, [&] { return ListNow(entry); });
    ASSERT_EQ(taken.files.size(), 1u) << entry.Name;
    EXPECT_EQ(taken.files[0].Name, "in-" + entry.Name);
  }
}

// The folder that holds the sub-folders is not kept open for the read-ahead: once the walk has
// let it go, the helper gives way and the walk reads each sub-folder itself. The helper goes on
// with the sub-folders of a folder still open, announced before them.
TEST_F(SubfolderReadAheadTest, SubfoldersOfAFolderLetGoAreLeftToTheWalk) {
  std::mutex mutex;
  std::condition_variable listed;
  std::size_t listings = 0;
  const SubfolderReadAhead::SubfolderLister lister = Lister();
  SubfolderReadAhead readAhead(
      [&](const platform::OpenFolder& parent, const platform::DirectoryEntry& entry,
          const std::string& path) {
        platform::FolderListing listing = lister(parent, entry, path);
        std::lock_guard lock(mutex);
        ++listings;
        listed.notify_all();
        return listing;
      },
      !platform::OpenFoldersHoldDescriptors(), 1);
  const std::size_t count = listing_.subfolders.size();
  const SubfolderReadAhead::FolderKey open = readAhead.ExpectSubfolders(listing_, tree_.Root());
  platform::FolderListing letGo = listing_;
  letGo.folder.reset();
  const SubfolderReadAhead::FolderKey gone = readAhead.ExpectSubfolders(letGo, tree_.Root());
  {
    // The helper reads in walk order, the folder let go's sub-folders first (but for the one the
    // walk reads itself); once it has read the open folder's, it has passed them all.
    std::unique_lock lock(mutex);
    ASSERT_TRUE(listed.wait_for(lock, std::chrono::seconds(10), [&] { return listings == count; }));
  }
  for (std::size_t i = 0; i < count; ++i) {
    const std::string name = letGo.subfolders[i].Name;
    const platform::FolderListing taken =
        readAhead.Take(gone + i, [&] { return ListingNamed("walk " + name); });
    ASSERT_EQ(taken.files.size(), 1u) << name;
    EXPECT_EQ(taken.files[0].Name, "walk " + name);
  }
  for (std::size_t i = 0; i < count; ++i) {
    const std::string name = listing_.subfolders[i].Name;
    const platform::FolderListing taken =
        readAhead.Take(open + i, [&] { return ListingNamed("walk " + name); });
    ASSERT_EQ(taken.files.size(), 1u) << name;
    EXPECT_EQ(taken.files[0].Name, "in-" + name) << "read ahead";
  }
}

}  // namespace
}  // namespace tessaly
