// Folders are opened relative to their parent's descriptor, so a walk goes as deep as the
// tree does, whatever the length of the path. A folder the walk let go is opened again the
// same way, and only the very folder it was (device and inode) is taken.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/folder_listing.h"
#include "platform/posix/network_file_systems.h"
#include "platform/posix/posix_folder.h"
#include "platform/posix/pseudo_file_systems.h"

namespace tessaly::platform {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK;

FolderIdentity IdentityOf(const struct stat& status) {
  FolderIdentity identity;
  identity.known = true;
  identity.volume = static_cast<std::uint64_t>(status.st_dev);
  identity.index = static_cast<std::uint64_t>(status.st_ino);
  return identity;
}

// Takes over `fd`.
FolderRef Adopt(int fd, const struct stat& status) {
  return std::make_shared<PosixFolder>(fd, IdentityOf(status));
}

// Opens `name` in `parent` as a folder, refusing a link unless `followLink`; -1 and errno on
// failure. A link that is refused fails with ENOTDIR or ELOOP.
int OpenFolderIn(int parent, const char* name, bool followLink) {
  return openat(parent, name, kFolderFlags | (followLink ? 0 : O_NOFOLLOW));
}

bool IsLinkIn(int parent, const char* name) {
  struct stat status {};
  return fstatat(parent, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode);
}

FolderReopening Failed(FolderProblem problem) {
  FolderReopening failed;
  failed.problem = std::move(problem);
  return failed;
}

FolderReopening NotTheSame() {
  FolderProblem changed;
  changed.failure = FolderFailure::Changed;
  changed.reason = "the folder was renamed or replaced during the search";
  return Failed(std::move(changed));
}

// Takes over `fd` when it is the folder `expected`.
FolderReopening Verified(int fd, const FolderIdentity& expected) {
  struct stat status {};
  if (fstat(fd, &status) != 0) {
    const int error = errno;
    close(fd);
    return Failed(ProblemOfSystemError(error));
  }
  if (expected.known && IdentityOf(status) != expected) {
    close(fd);
    return NotTheSame();
  }
  FolderReopening reopened;
  reopened.folder = Adopt(fd, status);
  return reopened;
}

}  // namespace

FolderProblem ProblemOfSystemError(int code) {
  FolderProblem problem;
  problem.reason = std::strerror(code);
  switch (code) {
    case 0:
      problem.reason.clear();
      break;
    case EACCES:
    case EPERM:
      problem.failure = FolderFailure::AccessDenied;
      break;
    case ENOENT:
    case ENOTDIR:
    case ESTALE:
      problem.failure = FolderFailure::Vanished;
      break;
    case EMFILE:
    case ENFILE:
      problem.failure = FolderFailure::Lost;
      problem.descriptorsRanShort = true;
      break;
    default:
      problem.failure = FolderFailure::Lost;
      break;
  }
  return problem;
}

bool OpenFoldersHoldDescriptors() { return true; }

FolderRef OpenSearchedFolder(const std::string& path) {
  const int fd = open(path.c_str(), kFolderFlags);
  if (fd < 0) return nullptr;
  struct stat status {};
  if (fstat(fd, &status) != 0) {
    const int error = errno;
    close(fd);
    errno = error;
    return nullptr;
  }
  return Adopt(fd, status);
}

SubfolderOpening OpenSubfolder(const OpenFolder& parent, const DirectoryEntry& entry,
                               const std::string& /*path*/) {
  SubfolderOpening opening;
  const int parentFd = DescriptorOf(parent);
  const bool listedAsLink = (entry.Attr & kAttrLink) != 0;
  opening.throughLink = listedAsLink;
  int fd = OpenFolderIn(parentFd, entry.Name.c_str(), listedAsLink);
  if (fd < 0 && !listedAsLink && (errno == ENOTDIR || errno == ELOOP) &&
      IsLinkIn(parentFd, entry.Name.c_str())) {
    // Listed as a folder, a link now: followed, and judged as the link it is.
    opening.throughLink = true;
    fd = OpenFolderIn(parentFd, entry.Name.c_str(), true);
  }
  if (fd < 0) {
    opening.problem = ProblemOfSystemError(errno);
    return opening;
  }
  struct stat status {};
  if (fstat(fd, &status) != 0) {
    opening.problem = ProblemOfSystemError(errno);
    close(fd);
    return opening;
  }
  const FolderIdentity identity = IdentityOf(status);
  // Only where the device changes can a new file system begin.
  const bool pseudo = SeamCallsPseudo(identity) || (identity.volume != parent.Identity().volume &&
                                                    IsPseudoFileSystemRoot(fd, status));
  if (pseudo) {
    close(fd);
    opening.systemFolder = true;
    return opening;
  }
  std::string network = SeamNetworkType(identity);
  if (network.empty() && identity.volume != parent.Identity().volume) {
    network = NetworkFileSystemAt(fd, status);
  }
  if (!network.empty()) {
    close(fd);
    opening.networkFileSystem = std::move(network);
    return opening;
  }
  opening.folder = Adopt(fd, status);
  return opening;
}

FolderReopening ReopenSubfolder(const OpenFolder& parent, const std::string& name,
                                const std::string& /*path*/, bool followLink,
                                const FolderIdentity& expected) {
  const int fd = OpenFolderIn(DescriptorOf(parent), name.c_str(), followLink);
  if (fd < 0) {
    // A folder swapped for a link is not the folder the walk let go.
    if (!followLink && (errno == ENOTDIR || errno == ELOOP)) return NotTheSame();
    return Failed(ProblemOfSystemError(errno));
  }
  return Verified(fd, expected);
}

FolderReopening ReopenAncestor(const OpenFolder& from, std::size_t levels,
                               const std::string& /*path*/, const FolderIdentity& expected) {
  std::string climb;
  for (std::size_t level = 0; level < levels; ++level) climb.append(level == 0 ? ".." : "/..");
  const int fd = openat(DescriptorOf(from), climb.c_str(), kFolderFlags);
  if (fd < 0) return Failed(ProblemOfSystemError(errno));
  return Verified(fd, expected);
}

namespace {

// Whether `folder` is one of the hidden entries of the open folder `holder`: the walk never
// enters those. Only the hidden names are asked about, so a folder that is a mount point is
// recognised by what is mounted there.
bool IsHiddenEntryOf(int holder, const FolderIdentity& folder) {
  const int fd = openat(holder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    close(fd);
    return false;
  }
  bool hidden = false;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name(entry->d_name);
    if (name.front() != '.' || name == "." || name == "..") continue;
    struct stat status {};
    if (fstatat(fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode) &&
        IdentityOf(status) == folder) {
      hidden = true;
      break;
    }
  }
  closedir(dir);
  return hidden;
}

}  // namespace

TreePlace PlaceInTree(const OpenFolder& folder, const OpenFolder& root, bool hiddenFoldersEntered) {
  if (folder.Identity() == root.Identity()) return TreePlace::Reached;
  // Climb through ".." to the top of the file system; O_PATH needs no right to read the
  // folders on the way. Each step remembers whether the folder below it is a hidden one.
  int current = openat(DescriptorOf(folder), "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
  FolderIdentity below = folder.Identity();
  // Where the walk enters hidden folders, none stands in its way.
  bool belowHidden = false;
  const bool askHidden = !hiddenFoldersEntered;
  TreePlace place = TreePlace::Outside;
  while (current >= 0) {
    struct stat status {};
    if (fstat(current, &status) != 0) break;
    const FolderIdentity here = IdentityOf(status);
    if (here == below) break;  // the top: its ".." is itself
    // Asked only while the answer can still matter: once a hidden folder is on the way, the
    // target is unreached if the climb meets the root at all.
    if (askHidden && !belowHidden) belowHidden = IsHiddenEntryOf(current, below);
    if (here == root.Identity()) {
      place = belowHidden ? TreePlace::Unreached : TreePlace::Reached;
      break;
    }
    below = here;
    const int up = openat(current, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
    close(current);
    current = up;
  }
  if (current >= 0) close(current);
  return place;
}

}  // namespace tessaly::platform
