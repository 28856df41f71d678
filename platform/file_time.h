// A file's times as the platform layer hands them on: a point in time, and which of a file's
// times is meant.
#pragma once

#include <compare>
#include <cstdint>

namespace tessaly::platform {

// Seconds and nanoseconds since 1970-01-01 00:00 UTC, as file systems keep their times.
struct FileTime {
  std::int64_t seconds = 0;
  std::int32_t nanoseconds = 0;
  auto operator<=>(const FileTime&) const = default;
};

// Which of a file's times is meant. On Windows the inode change has no counterpart that a
// folder's listing gives, and a file is born when it is created.
enum class FileTimeField : std::uint8_t { Modified, Changed, Born, Accessed };

}  // namespace tessaly::platform
