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
  return facts;
}

}  // namespace

std::optional<FileFacts> GetFileFacts(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return std::nullopt;
  return FactsOf(status);
}

std::optional<FileFacts> GetFileFacts(const FileLocation& file) {
  if (!file.folder) return GetFileFacts(file.path);
  struct stat status {};
  if (fstatat(DescriptorOf(*file.folder), file.name.c_str(), &status, 0) != 0) return std::nullopt;
  return FactsOf(status);
}

}  // namespace tessaly::platform
