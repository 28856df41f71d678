#include "scan/listing_read_ahead.h"

#include <algorithm>
#include <system_error>

#include "platform/path_rules.h"

namespace tessaly {

ListingReadAhead::ListingReadAhead(Lister lister, int helpers) : lister_(std::move(lister)) {
  try {
    for (int i = 0; i < helpers; ++i) helpers_.emplace_back(&ListingReadAhead::HelperLoop, this);
  } catch (const std::system_error&) {
    if (helpers_.empty()) throw;
  }
}

ListingReadAhead::~ListingReadAhead() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
    expected_.clear();
  }
  helperWake_.notify_all();
  for (std::thread& helper : helpers_) helper.join();
}

void ListingReadAhead::ExpectNext(const std::vector<FolderKey>& folders) {
  if (folders.empty()) return;
  std::lock_guard lock(mutex_);
  expected_.insert(expected_.begin(), folders.begin(), folders.end());
  WakeHelperIfWorkWaits();
}

void ListingReadAhead::WakeHelperIfWorkWaits() {
  if (idleHelpers_ > 0 && expected_.size() > 1 && HasRoom()) helperWake_.notify_one();
}

void ListingReadAhead::ReadAhead(std::unique_lock<std::mutex>& lock, FolderKey folder) {
  beingRead_.push_back(folder);
  lock.unlock();
  std::optional<platform::FolderListing> listing = lister_(folder);
  lock.lock();
  beingRead_.erase(std::find(beingRead_.begin(), beingRead_.end(), folder));
  if (listing && listing->problem.descriptorsRanShort) {
    // Kept, it would be a folder lost for a reason the walk can mend: it reads the folder
    // itself, after letting go what it can.
    listing.reset();
    starved_ = true;
  }
  if (listing) {
    readyEntries_ += listing->files.size() + listing->subfolders.size();
    ready_.insert_or_assign(folder, std::move(*listing));
  }
  // Only the walk waits for a particular folder; the helpers wait for work, not for this.
  if (walkerWaiting_) walkerWake_.notify_one();
}

void ListingReadAhead::HelperLoop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    // The first expected folder is the one the walk needs next; the walk reads it itself,
    // and the helpers the ones after it, so they wait for the disk side by side and the
    // walk seldom waits for a helper.
    ++idleHelpers_;
    helperWake_.wait(lock, [this] { return closing_ || (expected_.size() > 1 && HasRoom()); });
    --idleHelpers_;
    if (closing_) return;
    const FolderKey folder = expected_[1];
    expected_.erase(expected_.begin() + 1);
    ReadAhead(lock, folder);
  }
}

platform::FolderListing ListingReadAhead::Take(
    FolderKey folder, const std::function<platform::FolderListing()>& readNow) {
  std::unique_lock lock(mutex_);
  if (starved_) {
    starved_ = false;
    WakeHelperIfWorkWaits();
  }
  for (;;) {
    if (const auto found = ready_.find(folder); found != ready_.end()) {
      platform::FolderListing listing = std::move(found->second);
      ready_.erase(found);
      readyEntries_ -= listing.files.size() + listing.subfolders.size();
      // A helper that found no room sleeps until half the room is free again, then reads
      // several folders in a row: waking it for every folder taken costs a wake-up and a
      // sleep per folder on a tree in memory, where the helper is the faster of the two.
      if (ready_.size() <= kMaxReadAheadFolders / 2) WakeHelperIfWorkWaits();
      lock.unlock();
      return listing;
    }
    if (std::find(beingRead_.begin(), beingRead_.end(), folder) == beingRead_.end()) break;
    // A helper is reading it: read the next expected folder meanwhile, then wait.
    if (!expected_.empty() && HasRoom()) {
      const FolderKey next = expected_.front();
      expected_.pop_front();
      ReadAhead(lock, next);
    } else {
      walkerWaiting_ = true;
      walkerWake_.wait(lock);
      walkerWaiting_ = false;
    }
  }
  // Not begun, or given way: read it here, and leave the helpers the folders after it.
  if (const auto queued = std::find(expected_.begin(), expected_.end(), folder);
      queued != expected_.end()) {
    expected_.erase(queued);
  }
  lock.unlock();
  return readNow();
}

void ListingReadAhead::LetGoReadyListings() {
  std::unordered_map<FolderKey, platform::FolderListing> letGo;
  {
    std::lock_guard lock(mutex_);
    letGo.swap(ready_);
    readyEntries_ = 0;
    starved_ = true;
  }
  // Closed outside the lock.
  letGo.clear();
}

SubfolderReadAhead::SubfolderReadAhead(SubfolderLister lister, bool keepPaths, int helpers)
    : lister_(std::move(lister)),
      keepPaths_(keepPaths),
      readAhead_([this](FolderKey key) { return ReadExpected(key); }, helpers) {}

std::optional<platform::FolderListing> SubfolderReadAhead::ReadExpected(FolderKey key) const {
  platform::FolderRef parent;
  platform::DirectoryEntry entry;
  std::string path;
  {
    std::lock_guard lock(mutex_);
    const auto found = expected_.find(key);
    if (found == expected_.end()) return std::nullopt;
    parent = found->second.parent.lock();
    entry = found->second.entry;
    path = found->second.path;
  }
  if (!parent) return std::nullopt;
  return lister_(*parent, entry, path);
}

SubfolderReadAhead::FolderKey SubfolderReadAhead::ExpectSubfolders(
    const platform::FolderListing& listing, const std::string& folderPath) {
  const FolderKey first = nextKey_;
  if (listing.subfolders.empty()) return first;
  std::vector<FolderKey> next;
  next.reserve(listing.subfolders.size());
  {
    std::lock_guard lock(mutex_);
    for (const platform::DirectoryEntry& folder : listing.subfolders) {
      Expected expected{listing.folder, folder, {}};
      if (keepPaths_) expected.path = folderPath + folder.Name + platform::kPathSeparator;
      next.push_back(nextKey_++);
      expected_.emplace(next.back(), std::move(expected));
    }
  }
  readAhead_.ExpectNext(next);
  return first;
}

platform::FolderListing SubfolderReadAhead::Take(
    FolderKey key, const std::function<platform::FolderListing()>& readNow) {
  platform::FolderListing listing = readAhead_.Take(key, readNow);
  std::lock_guard lock(mutex_);
  expected_.erase(key);
  return listing;
}

}  // namespace tessaly
