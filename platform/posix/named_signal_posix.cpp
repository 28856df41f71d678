// Named signals on POSIX: one lock file per name in the user's private runtime folder.
// Raising holds a shared open-file-description lock on the file for as long as the handle
// lives; testing asks whether an exclusive lock would conflict, without taking one, so two
// testers never mistake each other for a holder. The kernel drops a holder's lock when its
// descriptor closes, including when the process ends.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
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
// temporary folder where the desktop provides no runtime folder. Whether it exists is not
// asked here.
std::string SignalFolderPath() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') {
    return std::string(runtime) + "/quillmoor-tessaly";
  }
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/quillmoor-tessaly-" +
         std::to_string(geteuid());
}

std::string SignalFolder(bool create) {
  std::string folder = SignalFolderPath();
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

int OpenLockFileToProbe(const std::string& lockFile) {
  return open(lockFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
}

// Whether some open file description holds a lock on the signal's byte: asks whether an
// exclusive lock would conflict, without taking one, so two testers never see each other.
bool IsHeld(int fd) {
  struct flock probe = WholeSignalByte(F_WRLCK);
  return fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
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
  const int fd = OpenLockFileToProbe(LockFilePath(folder, name));
  if (fd < 0) return false;
  const bool raised = IsHeld(fd);
  close(fd);
  return raised;
}

// The lock file's descriptor is kept from the first question on, so each further question is
// one F_OFD_GETLK. Until some process has raised the signal there is no lock file, and each
// question is one open that fails. The folder and the file are looked up once per watch: a
// lock file removed and made anew while a watch lives is not seen, so a watch is meant to
// live for one run.
struct NamedSignalWatch::State {
  std::string folder;
  std::string lockFile;
  mutable std::atomic<int> fd{-1};
};

NamedSignalWatch::NamedSignalWatch(const std::string& name) : state_(std::make_unique<State>()) {
  state_->folder = SignalFolderPath();
  state_->lockFile = LockFilePath(state_->folder, name);
}

NamedSignalWatch::~NamedSignalWatch() {
  if (const int fd = state_->fd.load(); fd >= 0) close(fd);
}

bool NamedSignalWatch::IsRaised() const {
  int fd = state_->fd.load(std::memory_order_acquire);
  if (fd < 0) {
    fd = OpenLockFileToProbe(state_->lockFile);
    if (fd < 0) return false;
    // A lock file in a folder that is not the user's own says nothing.
    if (!IsPrivateFolder(state_->folder)) {
      close(fd);
      return false;
    }
    int expected = -1;
    if (!state_->fd.compare_exchange_strong(expected, fd, std::memory_order_acq_rel)) {
      close(fd);  // another thread kept its own first
      fd = expected;
    }
  }
  return IsHeld(fd);
}

}  // namespace tessaly::platform
