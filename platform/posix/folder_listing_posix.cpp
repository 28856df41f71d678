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

// What the walk asks of an entry's status, links followed.
struct EntryStatus {
  mode_t mode = 0;
  std::int64_t size = 0;
  FileTime time;
  bool timeKnown = false;
};

FileTime TimeOf(const struct timespec& time) {
  return {static_cast<std::int64_t>(time.tv_sec), static_cast<std::int32_t>(time.tv_nsec)};
}

// One call: fstatat, or statx where the birth time is wanted, which only it gives (and only
// where the file system keeps one). False with errno set when the entry cannot be asked.
bool AskStatus(int fd, const char* name, const ListingOptions& options, EntryStatus& status) {
  if (options.wantFileTimes && options.timeWanted == FileTimeField::Born) {
    struct statx extended {};
    if (statx(fd, name, AT_STATX_SYNC_AS_STAT, STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_BTIME,
              &extended) == 0) {
      status.mode = extended.stx_mode;
      status.size = static_cast<std::int64_t>(extended.stx_size);
      status.timeKnown = (extended.stx_mask & STATX_BTIME) != 0;
      status.time = {static_cast<std::int64_t>(extended.stx_btime.tv_sec),
                     static_cast<std::int32_t>(extended.stx_btime.tv_nsec)};
      return true;
    }
    // A kernel or a sandbox without statx: the birth time stays unknown.
    if (errno != ENOSYS && errno != EPERM) return false;
  }
  struct stat plain {};
  if (fstatat(fd, name, &plain, 0) != 0) return false;
  status.mode = plain.st_mode;
  status.size = static_cast<std::int64_t>(plain.st_size);
  if (options.wantFileTimes) {
    switch (options.timeWanted) {
      case FileTimeField::Modified:
        status.time = TimeOf(plain.st_mtim);
        break;
      case FileTimeField::Changed:
        status.time = TimeOf(plain.st_ctim);
        break;
      case FileTimeField::Accessed:
        status.time = TimeOf(plain.st_atim);
        break;
      case FileTimeField::Born:
        return true;
    }
    status.timeKnown = true;
  }
  return true;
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
    const bool needStatus = type == DT_REG && maskMatches &&
                            (options.wantFileSizes || options.wantFileTimes) &&
                            (!options.sizeWantedFor || options.sizeWantedFor(name));
    EntryStatus asked;
    if (typeUnsure || needStatus) {
      // Links are followed: a link to a file is a file, a dangling link is no entry at all.
      if (!AskStatus(fd, entry->d_name, options, asked)) {
        NoteEntryStatusFailure(listing, fd, entry->d_name, errno, true);
        continue;
      }
      haveStatus = true;
      type = S_ISDIR(asked.mode) ? DT_DIR : S_ISREG(asked.mode) ? DT_REG : DT_UNKNOWN;
    }
    if (type == DT_DIR) {
      if (options.wantSubfolders && (!hidden || options.enterHiddenFolders)) {
        const std::uint32_t linkBit = link ? kAttrLink : 0;
        listing.subfolders.push_back({std::string(name), kAttrDirectory | hiddenBit | linkBit, 0});
      }
    } else if (type == DT_REG && maskMatches) {
      // FIFOs, sockets and devices never get here, so nothing can block on opening one.
      DirectoryEntry file{std::string(name), hiddenBit, haveStatus ? asked.size : 0};
      if (haveStatus && asked.timeKnown) {
        file.Time = asked.time;
        file.TimeKnown = true;
      }
      listing.files.push_back(std::move(file));
    }
  }
  if (ownDescription) close(fd);
  ApplyListingTestSeam(folder, listing);
  return listing;
}

}  // namespace tessaly::platform
