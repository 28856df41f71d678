// Folders are opened relative to their parent's descriptor, so a walk goes as deep as the
// tree does, whatever the length of the path.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/folder_listing.h"
#include "platform/posix/posix_folder.h"
#include "platform/posix/pseudo_file_systems.h"

namespace tessaly::platform {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK;

FolderIdentity IdentityOf(const struct stat& status) {
  return {true, static_cast<std::uint64_t>(status.st_dev),
          static_cast<std::uint64_t>(status.st_ino)};
}

// Takes over `fd`.
FolderRef Adopt(int fd, const struct stat& status) {
  return std::make_shared<PosixFolder>(fd, IdentityOf(status));
}

}  // namespace

FolderRef OpenSearchedFolder(const std::string& path) {
  const int fd = open(path.c_str(), kFolderFlags);
  if (fd < 0) return nullptr;
  struct stat status {};
  if (fstat(fd, &status) != 0) {
    close(fd);
    return nullptr;
  }
  return Adopt(fd, status);
}

SubfolderOpening OpenSubfolder(const OpenFolder& parent, const TSearchRec& entry,
                               const std::string& /*path*/) {
  const int fd = openat(DescriptorOf(parent), entry.Name.c_str(), kFolderFlags);
  if (fd < 0) {
    SubfolderOpening failed;
    failed.openError = std::strerror(errno);
    return failed;
  }
  struct stat status {};
  if (fstat(fd, &status) != 0) {
    close(fd);
    return {};
  }
  const FolderIdentity identity = IdentityOf(status);
  // Only where the device changes can a new file system begin.
  const bool pseudo = SeamCallsPseudo(identity) || (identity.volume != parent.Identity().volume &&
                                                    IsPseudoFileSystemRoot(fd, status));
  if (pseudo) {
    close(fd);
    SubfolderOpening system;
    system.systemFolder = true;
    return system;
  }
  SubfolderOpening opened;
  opened.folder = Adopt(fd, status);
  return opened;
}

bool LiesWithinTree(const OpenFolder& folder, const OpenFolder& root) {
  if (folder.Identity() == root.Identity()) return true;
  // Climb through ".." to the top of the file system; O_PATH needs no right to read the
  // folders on the way.
  int current = openat(DescriptorOf(folder), "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
  FolderIdentity below = folder.Identity();
  bool within = false;
  while (current >= 0) {
    struct stat status {};
    if (fstat(current, &status) != 0) break;
    const FolderIdentity here = IdentityOf(status);
    if (here == root.Identity()) {
      within = true;
      break;
    }
    if (here == below) break;  // the top: its ".." is itself
    below = here;
    const int up = openat(current, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
    close(current);
    current = up;
  }
  if (current >= 0) close(current);
  return within;
}

}  // namespace tessaly::platform
