#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/file_operations.h"
#include "platform/package_database.h"

namespace tessaly::platform {
namespace {

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool CopyContent(int from, int to) {
  std::vector<char> buffer(1024 * 1024);
  for (;;) {
    const ssize_t got = read(from, buffer.data(), buffer.size());
    if (got == 0) return true;
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (!WriteAll(to, buffer.data(), static_cast<std::size_t>(got))) return false;
  }
}

}  // namespace

void ClearFileAttributes(const std::string& path) {
  struct stat status {};
  // A link has no permissions of its own; changing them would change the file it points to.
  if (lstat(path.c_str(), &status) != 0 || S_ISLNK(status.st_mode)) return;
  if ((status.st_mode & S_IWUSR) == 0) chmod(path.c_str(), (status.st_mode & 07777) | S_IWUSR);
}

bool RemoveFile(const std::string& path, std::string* failure) {
  if (!path.empty() && unlink(path.c_str()) == 0) return true;
  if (failure) *failure = path.empty() ? std::string("no file named") : std::strerror(errno);
  return false;
}

bool CanDeleteOnReboot() { return false; }

bool MarkForDeletionOnReboot(const std::string& path) {
  ClearFileAttributes(path);
  return false;
}

bool CopyFileKeepingExisting(const std::string& source, const std::string& destination) {
  // Opening never blocks, so a FIFO that passes the existence test cannot hang the window.
  const int from = open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (from < 0) return false;
  struct stat status {};
  if (fstat(from, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(from);
    return false;
  }
  fcntl(from, F_SETFL, fcntl(from, F_GETFL) & ~O_NONBLOCK);
  // O_EXCL makes "nothing there yet" and the creation one step: no existing file, link or
  // folder at the destination is ever written through.
  const int to =
      open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, status.st_mode & 0777);
  if (to < 0) {
    close(from);
    return false;
  }
  bool copied = CopyContent(from, to);
  if (copied) {
    const struct timespec times[2] = {status.st_atim, status.st_mtim};
    futimens(to, times);
  }
  if (close(to) != 0) copied = false;
  close(from);
  if (!copied) unlink(destination.c_str());
  return copied;
}

bool IsProtectedSystemFile(const std::string& path) {
  return IsOwnedByInstalledPackage(path, DpkgInfoFolder());
}

}  // namespace tessaly::platform
