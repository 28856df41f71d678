// The read-ahead of folder listings: it gives each folder the listing its lister gives, and
// it reads a later folder while the walk reads the one it needs now.
#include "scan/listing_read_ahead.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>

namespace tessaly {
namespace {

TEST(ListingReadAhead, ReadsTheNextFolderWhileTheWalkReadsItsOwn) {
  std::mutex mutex;
  std::condition_variable changed;
  std::set<std::string> begun;
  bool overlapped = false;
  auto lister = [&](const std::string& folder) -> std::optional<platform::FolderListing> {
    std::unique_lock lock(mutex);
    begun.insert(folder);
    changed.notify_all();
    // The folder the walk reads itself waits until a later one has begun; without a
    // read-ahead that never happens and the wait ends at its bound.
    if (folder == "a/") {
      overlapped = changed.wait_for(lock, std::chrono::seconds(10), [&] {
        return begun.count("b/") != 0 || begun.count("c/") != 0;
      });
    }
    platform::FolderListing listing;
    listing.files.push_back({folder + "file", 0, 0});
    return listing;
  };
  ListingReadAhead readAhead(lister, 1);
  readAhead.ExpectNext({"a/", "b/", "c/"});
  const auto readNow = [&](const std::string& folder) {
    return [&lister, folder] { return *lister(folder); };
  };
  EXPECT_EQ(readAhead.Take("a/", readNow("a/")).files.at(0).Name, "a/file");
  EXPECT_TRUE(overlapped);
  // Later expectations come first, as a walk enters sub-folders before later siblings.
  readAhead.ExpectNext({"b/x/"});
  for (const std::string folder : {"b/", "b/x/", "c/", "never-expected/"}) {
    EXPECT_EQ(readAhead.Take(folder, readNow(folder)).files.at(0).Name, folder + "file");
  }
}

}  // namespace
}  // namespace tessaly
