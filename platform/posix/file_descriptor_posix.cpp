#include <fcntl.h>

#include <cerrno>

#include "platform/file_descriptor.h"
#include "platform/posix/posix_folder.h"

namespace tessaly::platform {

int OpenFileDescriptor(const FileLocation& file) {
  constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  const auto openWith = [&file](int flags) {
    if (file.folder && !file.name.empty()) {
      return openat(DescriptorOf(*file.folder), file.name.c_str(), flags);
    }
    return file.path.empty() ? (errno = ENOENT, -1) : open(file.path.c_str(), flags);
  };
  // Only the file's owner (or a privileged process) may leave the access time alone; anyone
  // else reads it as usual.
  int fd = openWith(kFlags | O_NOATIME);
  if (fd < 0 && errno == EPERM) fd = openWith(kFlags);
  return fd;
}

}  // namespace tessaly::platform
