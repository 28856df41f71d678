// Named signals on POSIX: one lock file per name in the user's private runtime folder.
// Raising holds a shared open-file-description lock on the file for as long as the handle
// lives; testing asks whether an exclusive lock would conflict, without taking one, so two
// testers never mistake each other for a holder. The kernel drops a holder's lock when its
// descriptor closes, including when the process ends.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/named_signal.h"

namespace tessaly::platform {

namespace {

bool IsPrivateFolder(const std::string& path) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0) return false;
  return S_ISDIR(status.st_mode) && status.st_uid == geteuid() && (status.st_mode & 077) == 0;
}

bool EnsurePrivateFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return IsPrivateFolder(path);
}

// $XDG_RUNTIME_DIR/quillmoor-tessaly, or a 0700 folder of the user's own under the
// temporary folder where the desktop provides no runtime folder.
std::string SignalFolder(bool create) {
  std::string folder;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') {
    folder = std::string(runtime) + "/quillmoor-tessaly";
  } else {
    const char* tmp = std::getenv("TMPDIR");
    folder = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/quillmoor-tessaly-" +
             std::to_string(geteuid());
  }
  const bool ok = create ? EnsurePrivateFolder(folder) : IsPrivateFolder(folder);
  return ok ? folder : std::string();
}

std::string LockFilePath(const std::string& folder, const std::string& name) {
  return folder + "/" + name + ".lock";
}

struct flock WholeSignalByte(short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 1;
  lock.l_pid = 0;
  return lock;
}

class PosixSignalHandle final : public NamedSignalHandle {
 public:
  explicit PosixSignalHandle(int fd) : fd_(fd) {}
  ~PosixSignalHandle() override { close(fd_); }
  PosixSignalHandle(const PosixSignalHandle&) = delete;
  PosixSignalHandle& operator=(const PosixSignalHandle&) = delete;

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<NamedSignalHandle> RaiseNamedSignal(const std::string& name) {
  const std::string folder = SignalFolder(true);
  if (folder.empty()) return nullptr;
  const int fd = open(LockFilePath(folder, name).c_str(),
                      O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (fd < 0) return nullptr;
  struct flock lock = WholeSignalByte(F_RDLCK);
  while (fcntl(fd, F_OFD_SETLKW, &lock) != 0) {
    if (errno != EINTR) {
      close(fd);
      return nullptr;
    }
  }
  return std::make_unique<PosixSignalHandle>(fd);
}

bool IsNamedSignalRaised(const std::string& name) {
  const std::string folder = SignalFolder(false);
  if (folder.empty()) return false;
  const int fd = open(LockFilePath(folder, name).c_str(),
                      O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  struct flock probe = WholeSignalByte(F_WRLCK);
  const bool raised = fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
  close(fd);
  return raised;
}

}  // namespace tessaly::platform
