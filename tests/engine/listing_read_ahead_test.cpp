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

}  // namespace
}  // namespace tessaly
