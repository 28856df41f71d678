// A test's hold on the listing seam: it changes the tree, or the order of a listing, the moment
// a folder has been read, and is ended when the test ends, however it ends.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

#include "platform/folder_listing.h"

namespace tessaly::testing {

class ListingSeam {
 public:
  explicit ListingSeam(
      std::function<void(const platform::OpenFolder&, platform::FolderListing&)> seam) {
    platform::SetListingTestSeam(std::move(seam));
  }
  ~ListingSeam() { platform::SetListingTestSeam({}); }
  ListingSeam(const ListingSeam&) = delete;
  ListingSeam& operator=(const ListingSeam&) = delete;
};

// Puts the sub-folder `first` of a listing before the others, whatever order the file
// system gave.
inline void PutFirst(platform::FolderListing& listing, const std::string& first) {
  std::stable_partition(listing.subfolders.begin(), listing.subfolders.end(),
                        [&](const platform::DirectoryEntry& entry) { return entry.Name == first; });
}

}  // namespace tessaly::testing
