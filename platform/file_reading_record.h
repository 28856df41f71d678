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
// The system's reason why opening or reading a file failed. A file that merely ends before
// a place asked for is no failure; one that ends before a reading in order reaches the end it
// had when the reading began has changed under it, which is one (kFileChangedWhileRead).
void NoteReadFailure(std::string reason);

inline constexpr const char* kFileChangedWhileRead = "the file changed while it was read";

// The reason noted on the calling thread since the last call, or empty; clears it.
std::string TakeReadFailure();

}  // namespace tessaly::platform
