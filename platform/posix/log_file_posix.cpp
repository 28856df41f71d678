#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/log_file.h"

namespace tessaly::platform {

namespace {

class PosixLogFile final : public LogFile {
 public:
  PosixLogFile(int fd, bool regular) : fd_(fd), regular_(regular) {}
  ~PosixLogFile() override {
    if (fd_ >= 0) close(fd_);
  }
  PosixLogFile(const PosixLogFile&) = delete;
  PosixLogFile& operator=(const PosixLogFile&) = delete;

  // A pipe, a FIFO or a device has no content to read back: it counts as empty.
  std::int64_t Size() override {
    if (!regular_) return 0;
    struct stat status {};
    return fstat(fd_, &status) == 0 ? static_cast<std::int64_t>(status.st_size) : -1;
  }
  bool ReadAt(std::int64_t offset, void* buffer, std::size_t count) override {
    auto* out = static_cast<char*>(buffer);
    while (count > 0) {
      const ssize_t got = pread(fd_, out, count, offset);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      out += got;
      offset += got;
      count -= static_cast<std::size_t>(got);
    }
    return true;
  }
  bool Truncate(std::int64_t size) override { return ftruncate(fd_, size) == 0; }
  bool Append(const void* data, std::size_t count) override {
    const char* in = static_cast<const char*>(data);
    while (count > 0) {
      const ssize_t put = write(fd_, in, count);
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return false;
      if (put == 0) {
        errno = EIO;
        return false;
      }
      in += put;
      count -= static_cast<std::size_t>(put);
    }
    return true;
  }
  bool Close() override {
    const int fd = fd_;
    fd_ = -1;
    return close(fd) == 0;
  }

 private:
  int fd_;
  bool regular_;
};

// Takes `fd` when it is what the caller expected: a regular file, or anything else. A file
// swapped for another kind between the test and the open is refused.
std::unique_ptr<LogFile> Wrap(int fd, bool regular) {
  if (fd < 0) return nullptr;
  struct stat status {};
  const bool statusKnown = fstat(fd, &status) == 0;
  if (!statusKnown || S_ISREG(status.st_mode) != regular) {
    const int error = statusKnown ? EAGAIN : errno;
    close(fd);
    errno = error;
    return nullptr;
  }
  return std::make_unique<PosixLogFile>(fd, regular);
}

// A FIFO, a pipe (a process substitution's /dev/fd/N) or a device: opened for writing only.
// The open does not wait for a reader: a FIFO that nobody reads is refused (ENXIO) instead
// of hanging the program, or of being opened for reading too and swallowing the lines.
// Once open, the writes block, so every line reaches a reader that is slower than we are.
std::unique_ptr<LogFile> OpenStreamForAppend(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int error = errno;
    close(fd);
    errno = error;
    return nullptr;
  }
  return Wrap(fd, false);
}

}  // namespace

std::unique_ptr<LogFile> OpenLogFileForAppend(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return nullptr;
  if (!S_ISREG(status.st_mode)) return OpenStreamForAppend(path);
  // O_NONBLOCK only so that a FIFO put in the file's place meanwhile cannot hang the open
  // (Wrap then refuses it); a regular file ignores it.
  return Wrap(open(path.c_str(), O_RDWR | O_APPEND | O_CLOEXEC | O_NONBLOCK), true);
}

std::unique_ptr<LogFile> CreateLogFile(const std::string& path) {
  const int flags = O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC | O_NONBLOCK;
  return Wrap(open(path.c_str(), flags, 0666), true);
}

std::string LastLogFileError() { return std::strerror(errno); }

std::string ToLogFileEncoding(std::string_view path) { return std::string(path); }

}  // namespace tessaly::platform
