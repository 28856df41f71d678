// What the reading of files has come to: how many files and bytes were read, for a run's
// closing summary.
#pragma once

#include <cstdint>

namespace tessaly::platform {

struct FileReadTotals {
  std::uint64_t files = 0;  // files opened for reading
  std::uint64_t bytes = 0;  // bytes read from them
};

// Totals of the whole process since it began, over every thread.
FileReadTotals ReadTotals();

// Called by the file readers of the platform layer.
void CountFileOpened();
void CountBytesRead(std::uint64_t bytes);

}  // namespace tessaly::platform
