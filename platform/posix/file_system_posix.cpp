#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_system.h"
#include "platform/path_rules.h"

namespace tessaly::platform {

bool SearchFolderExists(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) {
    // Only a name that plainly leads nowhere counts as missing; an unreadable folder still
    // counts as one, and its walk then yields nothing.
    return !(errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG || errno == EINVAL ||
             errno == ELOOP);
  }
  if (!S_ISDIR(status.st_mode)) return false;
  struct stat linkStatus {};
  if (lstat(path.c_str(), &linkStatus) == 0 && S_ISLNK(linkStatus.st_mode)) {
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    close(fd);
  }
  return true;
}

bool FolderExists(const std::string& path) {
  struct stat status {};
  return !path.empty() && stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool FileExists(const std::string& path) {
  struct stat status {};
  return !path.empty() && stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

std::string CreateFolderTree(const std::string& folder) {
  // Each prefix that ends at a separator is one level, outermost first.
  std::string reason;
  for (std::size_t i = 1; i <= folder.size(); ++i) {
    if (i == folder.size() || folder[i] == kPathSeparator) {
      const std::string level = folder.substr(0, i);
      if (!FolderExists(level) && mkdir(level.c_str(), 0777) != 0) reason = std::strerror(errno);
    }
  }
  return reason;
}

std::string SystemRootFolder() { return "/"; }

}  // namespace tessaly::platform
