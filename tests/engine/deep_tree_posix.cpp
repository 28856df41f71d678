/*
 * Builds and fills folder trees that may be too deep for one path, by making its calls relative to
 * an open folder. MakeFolderChain hands each folder's descriptor to its callback, where
 * WriteFileIn can use it, and closes it before going one level down. IdentityOfPath takes a whole
 * path instead, so it suits only paths the system accepts.
 */
#include "deep_tree_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tessaly::testing {

std::string MakeFolderChain(const std::string& top, int levels, const std::string& name,
                            const std::function<void(int folderFd, int level)>& atLevel) {
  int here = open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (here < 0) return {};
  std::string bottom = top;
  bottom.reserve(top.size() + static_cast<std::size_t>(levels) * (name.size() + 1));
  for (int level = 0;; ++level) {
    if (atLevel) atLevel(here, level);
    // Checked after the callback, so the bottom folder gets its call too.
    if (level == levels) break;
    int next = -1;
    if (mkdirat(here, name.c_str(), 0755) == 0) {
      next = openat(here, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    // Closed before the failure check, so neither way out leaks a descriptor.
    close(here);
    if (next < 0) return {};
    here = next;
    bottom.append(name).push_back('/');
  }
  close(here);
  return bottom;
}

bool WriteFileIn(int folderFd, const std::string& name, const std::string& content) {
  const int fd = openat(folderFd, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool written =
      write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
  return close(fd) == 0 && written;
}

// rm walks the tree relative to open folders, so no depth stops it.
void RemoveDeepTree(const std::string& path) {
  const pid_t child = fork();
  if (child == 0) {
    execlp("rm", "rm", "-rf", "--", path.c_str(), static_cast<char*>(nullptr));
    // Reached only if rm could not start; ends the child without running the test program's exit
    // handlers.
    _exit(127);
  }
  if (child > 0) {
    int status = 0;
    waitpid(child, &status, 0);
  }
}

platform::FolderIdentity IdentityOfPath(const std::string& path) {
  struct stat status {};
  platform::FolderIdentity identity;
  if (stat(path.c_str(), &status) != 0) return identity;
  identity.known = true;
  identity.volume = static_cast<std::uint64_t>(status.st_dev);
  identity.index = static_cast<std::uint64_t>(status.st_ino);
  return identity;
}

}  // namespace tessaly::testing
