#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/posix/posix_folder.h"
#include "platform/whole_file.h"

namespace tessaly::platform {

namespace {

// Reads `fd` to its end.
// Appends what is left of `fd` to `content`.
bool ReadToEnd(int fd, std::string& content, std::string& reason, std::size_t maxBytes) {
  char buffer[65536];
  for (;;) {
    const ssize_t count = read(fd, buffer, sizeof buffer);
    if (count == 0) return true;
    if (count < 0) {
      if (errno == EINTR) continue;
      reason = std::strerror(errno);
      return false;
    }
    if (static_cast<std::size_t>(count) > maxBytes - content.size()) {
      content.clear();
      content.shrink_to_fit();
      reason = kMoreThanAllowed;
      return false;
    }
    content.append(buffer, static_cast<std::size_t>(count));
  }
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& content, std::string& reason,
                   std::size_t maxBytes) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    reason = std::strerror(errno);
    return false;
  }
  struct stat status {};
  if (fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    close(fd);
    reason = std::strerror(EISDIR);
    return false;
  }
  // A file's size, where it has one, spares the copies of a growing buffer.
  content.clear();
  if (S_ISREG(status.st_mode) && status.st_size > 0 &&
      static_cast<std::uint64_t>(status.st_size) < maxBytes) {
    content.reserve(static_cast<std::size_t>(status.st_size) + 1);
  }
  const bool read = ReadToEnd(fd, content, reason, maxBytes);
  close(fd);
  return read;
}

bool ReadStandardInput(std::string& content, std::string& reason, std::size_t maxBytes) {
  content.clear();
  return ReadToEnd(STDIN_FILENO, content, reason, maxBytes);
}

namespace {

FileFacts FactsOf(const struct stat& status) {
  FileFacts facts;
  facts.size = static_cast<std::int64_t>(status.st_size);
  facts.modifiedSeconds = static_cast<std::int64_t>(status.st_mtim.tv_sec);
  facts.modifiedNanoseconds = static_cast<std::int32_t>(status.st_mtim.tv_nsec);
  facts.changed = FileTime{static_cast<std::int64_t>(status.st_ctim.tv_sec),
                           static_cast<std::int32_t>(status.st_ctim.tv_nsec)};
  facts.accessed = FileTime{static_cast<std::int64_t>(status.st_atim.tv_sec),
                            static_cast<std::int32_t>(status.st_atim.tv_nsec)};
  return facts;
}

// One statx gives the birth time beside the rest, where the file system keeps one; without
// statx (an old kernel, a sandbox) one fstatat gives the rest.
std::optional<FileFacts> FactsAt(int folder, const char* name) {
  struct statx extended {};
  if (statx(folder, name, AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME, &extended) == 0) {
    FileFacts facts;
    facts.size = static_cast<std::int64_t>(extended.stx_size);
    facts.modifiedSeconds = extended.stx_mtime.tv_sec;
    facts.modifiedNanoseconds = static_cast<std::int32_t>(extended.stx_mtime.tv_nsec);
    facts.changed =
        FileTime{extended.stx_ctime.tv_sec, static_cast<std::int32_t>(extended.stx_ctime.tv_nsec)};
    facts.accessed =
        FileTime{extended.stx_atime.tv_sec, static_cast<std::int32_t>(extended.stx_atime.tv_nsec)};
    if ((extended.stx_mask & STATX_BTIME) != 0) {
      facts.born = FileTime{extended.stx_btime.tv_sec,
                            static_cast<std::int32_t>(extended.stx_btime.tv_nsec)};
    }
    return facts;
  }
  if (errno != ENOSYS && errno != EPERM) return std::nullopt;
  struct stat status {};
  if (fstatat(folder, name, &status, 0) != 0) return std::nullopt;
  return FactsOf(status);
}

}  // namespace

std::optional<FileFacts> GetFileFacts(const std::string& path) {
  return FactsAt(AT_FDCWD, path.c_str());
}

std::optional<FileFacts> GetFileFacts(const FileLocation& file) {
  if (!file.folder) return GetFileFacts(file.path);
  return FactsAt(DescriptorOf(*file.folder), file.name.c_str());
}

}  // namespace tessaly::platform
