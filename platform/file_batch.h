// Opening and reading several small files at once. A search of a whole system meets mostly
// small files, and on a machine where each system call costs much beside its work, handing the
// open, read and close of a batch of files to the system together takes less than half
// the time of one call after another. Where the system offers no such way (or it is switched
// off), each file is opened as OpenFilePieces opens it.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/file_location.h"
#include "platform/file_pieces.h"
#include "platform/read_failure.h"

namespace tessaly::platform {

// Files no larger than this are read whole by a batch; larger ones are left to OpenFilePieces.
inline constexpr std::int64_t kLargestBatchedFile = 65536;

// One file of a batch: the whole of it, already read and closed, or why it could not be
// opened or read (as OpenFilePieces and its pieces would have said), or neither, where the file
// is larger than a batch reads and is to be opened by OpenFilePieces when its turn comes.
struct BatchedFile {
  std::unique_ptr<FilePieces> pieces;
  std::optional<ReadFailure> failure;

  bool LeftToOpenFilePieces() const { return !pieces && !failure; }
};

class FileBatch {
 public:
  virtual ~FileBatch() = default;

  // Reads each of `files` as above; `read` receives one entry per file, in the same order. The
  // files are closed again before it returns, so a batch holds no descriptor afterwards.
  virtual void ReadAll(const std::vector<const FileLocation*>& files,
                       std::vector<BatchedFile>& read) = 0;
};

// The calling thread's batch reader, made at its first call and kept until the thread ends;
// nothing where the system refuses one (a container may forbid it), on systems without one,
// in a build with the thread sanitizer, or where TESSALY_READ_BATCHED=off asks for the files
// to be read one after another.
#ifdef _WIN32
inline FileBatch* ThisThreadsFileBatch() { return nullptr; }
#else
FileBatch* ThisThreadsFileBatch();
#endif

}  // namespace tessaly::platform
