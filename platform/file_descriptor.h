// A file opened for a reader that takes a descriptor of its own (a library that maps the
// file), the way the platform's own readers open it.
#pragma once

#include "platform/file_location.h"

namespace tessaly::platform {

// Opens the file for reading, relative to the folder the walk holds where it holds one,
// leaving the access time alone where the system allows it and never blocking on a FIFO put
// in the file's place. A descriptor the caller closes, or -1 with errno set.
int OpenFileDescriptor(const FileLocation& file);

}  // namespace tessaly::platform
