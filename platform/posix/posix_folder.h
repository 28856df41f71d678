// The POSIX open folder: a descriptor that sub-folders, listings and files are opened
// relative to.
#pragma once

#include <unistd.h>

#include <atomic>

#include "platform/open_folder.h"

namespace tessaly::platform {

class PosixFolder final : public OpenFolder {
 public:
  PosixFolder(int fd, const FolderIdentity& identity) : fd_(fd) { identity_ = identity; }
  ~PosixFolder() override { close(fd_); }
  PosixFolder(const PosixFolder&) = delete;
  PosixFolder& operator=(const PosixFolder&) = delete;

  int Descriptor() const { return fd_; }

  // True for the first listing of the folder only, which may read the entries through the
  // folder's own descriptor, still at their start; any later listing opens a description of
  // its own, so that two listings never share a reading position.
  bool TakeFirstListing() const { return !listed_.exchange(true, std::memory_order_relaxed); }

 private:
  int fd_;
  mutable std::atomic<bool> listed_{false};
};

// Every OpenFolder on POSIX is a PosixFolder.
inline int DescriptorOf(const OpenFolder& folder) {
  return static_cast<const PosixFolder&>(folder).Descriptor();
}

}  // namespace tessaly::platform
