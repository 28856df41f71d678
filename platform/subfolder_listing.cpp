// Opening a sub-folder and reading it are one step, so that whoever reads folders ahead of
// the walk also finds out which of them the walk leaves alone.
#include "platform/folder_listing.h"

namespace tessaly::platform {

namespace {

std::function<void(const OpenFolder&, FolderListing&)>& ListingSeam() {
  static std::function<void(const OpenFolder&, FolderListing&)> seam;
  return seam;
}

}  // namespace

void SetListingTestSeam(
    std::function<void(const OpenFolder& folder, FolderListing& listing)> seam) {
  ListingSeam() = std::move(seam);
}

void ApplyListingTestSeam(const OpenFolder& folder, FolderListing& listing) {
  const auto& seam = ListingSeam();
  if (seam) seam(folder, listing);
}

FolderListing ListSubfolder(const OpenFolder& parent, const DirectoryEntry& entry,
                            const std::string& path, std::string_view fileMask,
                            const ListingOptions& options) {
  SubfolderOpening opening = OpenSubfolder(parent, entry, path);
  FolderListing listing;
  if (opening.folder && !opening.systemFolder && opening.networkFileSystem.empty()) {
    listing = ListFolder(*opening.folder, fileMask, options);
  }
  if (opening.problem) listing.problem = std::move(opening.problem);
  listing.folder = std::move(opening.folder);
  listing.systemFolder = opening.systemFolder;
  listing.throughLink = opening.throughLink;
  listing.networkFileSystem = std::move(opening.networkFileSystem);
  return listing;
}

}  // namespace tessaly::platform
