#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/log_file.h"

namespace tessaly::platform {

namespace {

class PosixLogFile final : public LogFile {
 public:
  explicit PosixLogFile(int fd) : fd_(fd) {}
  ~PosixLogFile() override {
    if (fd_ >= 0) close(fd_);
  }
  PosixLogFile(const PosixLogFile&) = delete;
  PosixLogFile& operator=(const PosixLogFile&) = delete;

  std::int64_t Size() override {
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
      if (put <= 0) return false;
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
};

std::unique_ptr<LogFile> Wrap(int fd) {
  if (fd < 0) return nullptr;
  return std::make_unique<PosixLogFile>(fd);
}

}  // namespace

std::unique_ptr<LogFile> OpenLogFileForAppend(const std::string& path) {
  return Wrap(open(path.c_str(), O_RDWR | O_APPEND | O_CLOEXEC | O_NONBLOCK));
}

std::unique_ptr<LogFile> CreateLogFile(const std::string& path) {
  return Wrap(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0666));
}

std::string ToLogFileEncoding(const std::string& path) {
  const char* codeset = nl_langinfo(CODESET);
  if (codeset == nullptr || std::strcmp(codeset, "UTF-8") == 0) return path;
  iconv_t converter = iconv_open(codeset, "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) return path;
  std::string out;
  std::string chunk(path.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(path.data());
  std::size_t inLeft = path.size();
  while (inLeft > 0) {
    char* outPtr = chunk.data();
    std::size_t outLeft = chunk.size();
    const std::size_t result = iconv(converter, &in, &inLeft, &outPtr, &outLeft);
    out.append(chunk.data(), static_cast<std::size_t>(outPtr - chunk.data()));
    if (result == static_cast<std::size_t>(-1)) {
      if (errno == E2BIG) continue;
      // A character the set cannot hold, or a byte that is no character: the default
      // character stands for it, and the rest of that character is skipped.
      out.push_back('?');
      ++in;
      --inLeft;
      while (inLeft > 0 && (static_cast<unsigned char>(*in) & 0xC0) == 0x80) {
        ++in;
        --inLeft;
      }
    }
  }
  iconv_close(converter);
  return out;
}

}  // namespace tessaly::platform
