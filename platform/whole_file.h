// Small files read whole, and the facts about a file that a report of it gives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/file_location.h"
#include "platform/file_time.h"

namespace tessaly::platform {

// Reads the file at `path` to its end into `content`. Pipes and FIFOs are read too, so a
// list may come from another program. On failure gives false and the system's reason; one
// that holds more than `maxBytes` is refused as soon as that shows, with kMoreThanAllowed.
bool ReadWholeFile(const std::string& path, std::string& content, std::string& reason,
                   std::size_t maxBytes = SIZE_MAX);

// Reads standard input to its end, the same way.
bool ReadStandardInput(std::string& content, std::string& reason, std::size_t maxBytes = SIZE_MAX);

inline constexpr const char* kMoreThanAllowed = "it holds more than may be read into memory";

struct FileFacts {
  std::int64_t size = 0;
  // The last modification, in seconds and nanoseconds since 1970-01-01 00:00 UTC.
  std::int64_t modifiedSeconds = 0;
  std::int32_t modifiedNanoseconds = 0;
  // The last change of the inode (not on Windows) and the birth, where the system keeps them.
  std::optional<FileTime> changed;
  std::optional<FileTime> born;
  std::optional<FileTime> accessed;
};

// The size and modification time of the file at `path` (links followed); nothing when the
// file cannot be asked.
std::optional<FileFacts> GetFileFacts(const std::string& path);

// The same for a file the walk found: asked through the folder the walk holds open, where it
// does, so that no path length and no look-up from the root stands in the way.
std::optional<FileFacts> GetFileFacts(const FileLocation& file);

}  // namespace tessaly::platform
