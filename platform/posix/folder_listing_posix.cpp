// One read of the folder serves both passes of the walker: the directory is read once, in the
// order the file system yields it, and split into the files that match the mask and the
// sub-folders to enter. A file's status is asked for only when its type or size is needed.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <memory>

#include "platform/folder_listing.h"
#include "platform/posix/posix_folder.h"

namespace tessaly::platform {

namespace {
// Room for a few hundred entries: most folders take one call, and a large one few.
constexpr std::size_t kEntryBufferSize = 64 * 1024;

// An entry whose status could not be had (`error`, after following links where `followed`)
// is no entry where it vanished, or where it is a link that leads nowhere the user can reach.
// Where the entry itself cannot be asked, the folder may be listed but not entered (read
// permission without search permission), or the system failed: then the folder is not read
// to its end, and that is its problem.
void NoteEntryStatusFailure(FolderListing& listing, int fd, const char* name, int error,
                            bool followed) {
  if (listing.problem) return;
  if (followed && error != ENOENT) {
    struct stat own {};
    if (fstatat(fd, name, &own, AT_SYMLINK_NOFOLLOW) == 0) return;
    error = errno;
  }
  if (error == ENOENT) return;
  listing.problem = ProblemOfSystemError(error);
}
}  // namespace

FolderListing ListFolder(const std::string& path, std::string_view fileMask,
                         const ListingOptions& options) {
  FolderRef folder = OpenSearchedFolder(path);
  if (!folder) {
    FolderListing unread;
    unread.problem = ProblemOfSystemError(errno);
    return unread;
  }
  FolderListing listing = ListFolder(*folder, fileMask, options);
  listing.folder = std::move(folder);
  return listing;
}

FolderListing ListFolder(const OpenFolder& folder, std::string_view fileMask,
                         const ListingOptions& options) {
  FolderListing listing;
  // The first listing reads through the folder's descriptor, which only names the folder to
  // openat and fstat otherwise, so its reading position is free; a later one opens a
  // description of its own.
  const auto& posixFolder = static_cast<const PosixFolder&>(folder);
  const bool ownDescription = !posixFolder.TakeFirstListing();
  const int fd = ownDescription ? openat(posixFolder.Descriptor(), ".",
                                         O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK)
                                : posixFolder.Descriptor();
  if (fd < 0) {
    listing.problem = ProblemOfSystemError(errno);
    return listing;
  }
  // The entries are read straight into a buffer of this thread's: a directory stream would ask
  // the system three more questions per folder (a status and two descriptor flags) and
  // allocate a buffer of its own each time.
  thread_local std::unique_ptr<std::byte[]> buffer(new std::byte[kEntryBufferSize]);
  const bool everyName = fileMask == "*" || fileMask == "*.*";
  std::size_t used = 0;
  std::size_t filled = 0;
  for (;;) {
    if (used == filled) {
      const ssize_t count = getdents64(fd, buffer.get(), kEntryBufferSize);
      if (count < 0) {
        listing.problem = ProblemOfSystemError(errno);
        break;
      }
      if (count == 0) break;  // the end of the folder
      used = 0;
      filled = static_cast<std::size_t>(count);
    }
    const auto* entry = reinterpret_cast<const dirent64*>(buffer.get() + used);
    used += entry->d_reclen;
    const std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    const bool hidden = name.front() == '.';
    const std::uint32_t hiddenBit = hidden ? kAttrHidden : 0;
    const bool maskMatches = everyName || NameMatchesFileMask(name, fileMask);

    unsigned char type = entry->d_type;
    bool link = type == DT_LNK;
    struct stat status {};
    if (type == DT_UNKNOWN) {
      // A file system that gives no types: whether the entry is a link needs a status of its
      // own.
      if (fstatat(fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
        NoteEntryStatusFailure(listing, fd, entry->d_name, errno, false);
        continue;
      }
      link = S_ISLNK(status.st_mode);
    }
    bool haveStatus = false;
    const bool typeUnsure = type == DT_LNK || type == DT_UNKNOWN;
    const bool needSize = type == DT_REG && maskMatches && options.wantFileSizes &&
                          (!options.sizeWantedFor || options.sizeWantedFor(name));
    if (typeUnsure || needSize) {
      // Links are followed: a link to a file is a file, a dangling link is no entry at all.
      if (fstatat(fd, entry->d_name, &status, 0) != 0) {
        NoteEntryStatusFailure(listing, fd, entry->d_name, errno, true);
        continue;
      }
      haveStatus = true;
      type = S_ISDIR(status.st_mode) ? DT_DIR : S_ISREG(status.st_mode) ? DT_REG : DT_UNKNOWN;
    }
    if (type == DT_DIR) {
      if (options.wantSubfolders && (!hidden || options.enterHiddenFolders)) {
        const std::uint32_t linkBit = link ? kAttrLink : 0;
        listing.subfolders.push_back({std::string(name), kAttrDirectory | hiddenBit | linkBit, 0});
      }
    } else if (type == DT_REG && maskMatches) {
      // FIFOs, sockets and devices never get here, so nothing can block on opening one.
      const std::int64_t size = haveStatus ? static_cast<std::int64_t>(status.st_size) : 0;
      listing.files.push_back({std::string(name), hiddenBit, size});
    }
  }
  if (ownDescription) close(fd);
  ApplyListingTestSeam(folder, listing);
  return listing;
}

}  // namespace tessaly::platform
