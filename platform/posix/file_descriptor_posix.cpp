#include <fcntl.h>

#include <cerrno>

#include "platform/file_descriptor.h"
#include "platform/posix/file_open_place.h"

namespace tessaly::platform {

int OpenFileDescriptor(const FileLocation& file) {
  const std::optional<OpenPlace> place = PlaceToOpen(file);
  if (!place) {
    errno = ENOENT;
    return -1;
  }
  // Only the file's owner (or a privileged process) may leave the access time alone; anyone
  // else reads it as usual.
  int fd = openat(place->folder, place->name, kReadingOpenFlags | O_NOATIME);
  if (fd < 0 && errno == EPERM) fd = openat(place->folder, place->name, kReadingOpenFlags);
  return fd;
}

}  // namespace tessaly::platform
