// Where a file is, for reading it: its full path, and, where the walk holds the file's folder
// open, that folder and the file's name in it. Reading through the open folder reaches a file
// whose path is longer than the system accepts, and does not look the path up from its root.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "platform/open_folder.h"

namespace tessaly::platform {

struct FileLocation {
  // A file known by its path alone.
  FileLocation(std::string fullPath) : path(std::move(fullPath)) {}  // NOLINT: a path is one
  FileLocation(const char* fullPath) : path(fullPath) {}             // NOLINT
  FileLocation(std::string fullPath, FolderRef openFolder, std::string nameInFolder)
      : path(std::move(fullPath)), folder(std::move(openFolder)), name(std::move(nameInFolder)) {}

  std::string path;  // the full path: what is shown, and what is opened where no folder is held
  FolderRef folder;  // the folder held open by the walk, or nothing
  std::string name;  // the file's name in `folder`
  // The size the folder listing gave, where it was asked for sizes; -1 where it was not. A
  // backend may then spare asking the file for its size, as long as it still reads the file
  // to its end as it is when read.
  std::int64_t listedSize = -1;
};

}  // namespace tessaly::platform
