// What the reading of files has come to: how many files and bytes were read, for a run's
// closing summary, and why the last reading of a file on this thread failed, so that a file
// that could not be read is told rather than passed over in silence.
#pragma once

#include <cstdint>
#include <string>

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
// The system's reason why opening or reading a file failed; a file that merely ends before
// the place asked for is no failure.
void NoteReadFailure(std::string reason);

// The reason noted on the calling thread since the last call, or empty; clears it.
std::string TakeReadFailure();

}  // namespace tessaly::platform
