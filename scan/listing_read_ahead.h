// Reads the listings of the folders the walk will enter next, on threads of their own, while
// the walk works on the folder it is in. The walk still takes each listing in its own order;
// only the waiting overlaps: on a cold disk several folders are read at once, on a warm one the
// system calls of the next folders run beside the matching and the reports of this one.
//
// A listing read ahead keeps its folder open, so only a few are kept at a time, and a helper
// gives way (keeps nothing) where its folder could not be had or descriptors ran short: the
// walk then reads that folder itself when it gets there.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/folder_listing.h"
#include "platform/open_folder.h"

namespace tessaly {

class ListingReadAhead {
 public:
  // Entries (files and sub-folders) in the listings read ahead and not yet taken: enough to
  // keep the disk busy, few enough to hold a few MiB whatever the tree. One listing is read
  // ahead however large it is.
  static constexpr std::size_t kMaxReadAheadEntries = 65536;
  // Listings read ahead and not yet taken, however few entries they hold: each keeps its
  // folder open, and the walk keeps the descriptors it holds to a small fixed number.
  static constexpr std::size_t kMaxReadAheadFolders = 12;

  // The walk's name for a folder it expects: a number, so that no path, however long, is
  // copied or compared for it.
  using FolderKey = std::uint64_t;

  // Reads one folder for a helper; nothing when the helper is to give way and leave the
  // folder to the walk.
  using Lister = std::function<std::optional<platform::FolderListing>(FolderKey folder)>;

  // `lister` is called on the helper threads, and on the caller's while it waits; it must be
  // safe to call from several threads at once. Throws std::system_error when no helper can be
  // started.
  ListingReadAhead(Lister lister, int helpers);
  // Waits for the helpers, each of which ends after the folder it is reading.
  ~ListingReadAhead();
  ListingReadAhead(const ListingReadAhead&) = delete;
  ListingReadAhead& operator=(const ListingReadAhead&) = delete;

  // The folders the walk enters next, in the order it enters them, before every folder it
  // expected earlier (a walk that goes depth first enters the sub-folders of the folder it
  // is in before that folder's later siblings).
  void ExpectNext(const std::vector<FolderKey>& folders);

  // The listing of `folder`: one read ahead, or, where none was, `readNow`'s, called on the
  // caller's thread. While a helper is still reading it, the caller reads the next expected
  // folder itself rather than wait idle.
  platform::FolderListing Take(FolderKey folder,
                               const std::function<platform::FolderListing()>& readNow);

  // Lets go every listing read ahead and not yet taken, and their folders with them: the walk
  // needs the descriptors. Those folders are read again when the walk takes them.
  void LetGoReadyListings();

 private:
  void HelperLoop();
  bool HasRoom() const {
    return !starved_ && readyEntries_ < kMaxReadAheadEntries &&
           ready_.size() < kMaxReadAheadFolders;
  }
  // Called with the lock held and released around the reading.
  void ReadAhead(std::unique_lock<std::mutex>& lock, FolderKey folder);

  // Wakes one idle helper where there is a folder for it to read; a no-op otherwise, so that
  // a walk over a tree in memory does not pay a wake-up for every folder. Lock held.
  void WakeHelperIfWorkWaits();

  Lister lister_;
  std::mutex mutex_;
  std::condition_variable helperWake_;  // the helpers wait on it for work or the end
  std::condition_variable walkerWake_;  // the walk waits on it for a folder a helper reads
  int idleHelpers_ = 0;                 // helpers waiting on helperWake_
  bool walkerWaiting_ = false;          // the walk waits on walkerWake_
  std::deque<FolderKey> expected_;      // not yet begun, in the order of the walk
  std::unordered_map<FolderKey, platform::FolderListing> ready_;
  std::size_t readyEntries_ = 0;
  std::vector<FolderKey> beingRead_;  // by the helpers, now
  // A helper gave way for want of descriptors: no more is read ahead until the walk takes
  // its next folder.
  bool starved_ = false;
  bool closing_ = false;
  std::vector<std::thread> helpers_;
};

// The walk's side of the read-ahead: the sub-folders it announces, each under a key of its own,
// with what reading one ahead needs. The folder that holds a sub-folder is not kept open for it:
// where the walk has let it go, the read-ahead gives way and the walk reads the sub-folder
// itself.
class SubfolderReadAhead {
 public:
  using FolderKey = ListingReadAhead::FolderKey;
  // Lists the sub-folder `entry` of the open `parent`; `path` is its full path where folders
  // are opened by their path, else empty.
  using SubfolderLister = std::function<platform::FolderListing(
      const platform::OpenFolder& parent, const platform::DirectoryEntry& entry,
      const std::string& path)>;

  // `lister` is called on the helper threads, and on the walk's while it waits; it must be safe
  // to call from several threads at once. `keepPaths`: folders are opened by their path (they
  // hold no descriptor). Throws std::system_error when no helper can be started.
  SubfolderReadAhead(SubfolderLister lister, bool keepPaths, int helpers);
  SubfolderReadAhead(const SubfolderReadAhead&) = delete;
  SubfolderReadAhead& operator=(const SubfolderReadAhead&) = delete;

  // Announces the sub-folders of `listing`, the folder at `folderPath`: the walk enters them in
  // listing order, each before the folder's later siblings. Answers the key of the first; the
  // others follow it, one apart.
  FolderKey ExpectSubfolders(const platform::FolderListing& listing, const std::string& folderPath);

  // The listing of the sub-folder announced as `key`: one read ahead, or `readNow`'s.
  platform::FolderListing Take(FolderKey key,
                               const std::function<platform::FolderListing()>& readNow);

  void LetGoReadyListings() { readAhead_.LetGoReadyListings(); }

 private:
  struct Expected {
    std::weak_ptr<const platform::OpenFolder> parent;
    platform::DirectoryEntry entry;
    std::string path;  // only where folders are opened by their path
  };

  // Reads an announced sub-folder for a helper; nothing where it was taken already or its
  // folder was let go.
  std::optional<platform::FolderListing> ReadExpected(FolderKey key) const;

  const SubfolderLister lister_;
  const bool keepPaths_;
  mutable std::mutex mutex_;
  std::unordered_map<FolderKey, Expected> expected_;  // announced, not yet taken
  FolderKey nextKey_ = 0;
  // Last, so that its helpers have ended before what they read goes.
  ListingReadAhead readAhead_;
};

}  // namespace tessaly
