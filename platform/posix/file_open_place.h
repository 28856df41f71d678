// Where and how the platform's readers open a file on POSIX systems: shared by the reader
// that opens one file at a time and the batch that hands its opens to io_uring, so that both
// open the same file the same way.
#pragma once

#include <fcntl.h>

#include <optional>

#include "platform/file_location.h"
#include "platform/posix/posix_folder.h"

namespace tessaly::platform {

// Never blocking on a FIFO or a device put in the file's place; O_NOATIME is added where the
// process may leave the access time alone.
inline constexpr int kReadingOpenFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// The folder to open relative to (the walk's open folder, or AT_FDCWD for a full path) and
// the name to open there.
struct OpenPlace {
  int folder;
  const char* name;
};

// Nothing where the location names no file at all.
inline std::optional<OpenPlace> PlaceToOpen(const FileLocation& file) {
  if (file.folder && !file.name.empty()) {
    return OpenPlace{DescriptorOf(*file.folder), file.name.c_str()};
  }
  if (file.path.empty()) return std::nullopt;
  return OpenPlace{AT_FDCWD, file.path.c_str()};
}

}  // namespace tessaly::platform
