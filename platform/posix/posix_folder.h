// The POSIX open folder: a descriptor that sub-folders, listings and files are opened
// relative to.
#pragma once

#include <unistd.h>

#include "platform/open_folder.h"

namespace tessaly::platform {

class PosixFolder final : public OpenFolder {
 public:
  PosixFolder(int fd, const FolderIdentity& identity) : fd_(fd) { identity_ = identity; }
  ~PosixFolder() override { close(fd_); }
  PosixFolder(const PosixFolder&) = delete;
  PosixFolder& operator=(const PosixFolder&) = delete;

  int Descriptor() const { return fd_; }

 private:
  int fd_;
};

// Every OpenFolder on POSIX is a PosixFolder.
inline int DescriptorOf(const OpenFolder& folder) {
  return static_cast<const PosixFolder&>(folder).Descriptor();
}

}  // namespace tessaly::platform
