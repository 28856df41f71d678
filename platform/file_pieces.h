// A file opened for reading in order, piece by piece, and for reading small parts of it at
// given places. Opening never blocks: only regular files are opened, and nothing waits for a
// writer or a device.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/file_location.h"
#include "platform/read_failure.h"

namespace tessaly::platform {

// No piece is larger than this.
inline constexpr std::size_t kMaxPieceSize = 1048576;

// The piece size a whole-file reading asks for. Where pieces are read into a buffer, a small
// one stays in the processor's cache between the read and the digest, which makes the
// digest a fifth faster than with 1 MiB pieces; mapped views cost nothing to copy and are as
// large as allowed.
#ifdef _WIN32
inline constexpr std::size_t kPreferredPieceSize = kMaxPieceSize;
#else
inline constexpr std::size_t kPreferredPieceSize = 32768;
#endif

class FilePieces {
 public:
  virtual ~FilePieces() = default;  // releases the current piece and closes the file

  // The file's size in bytes, as found when it was opened, or as the listing gave it (see
  // FileLocation::listedSize). Where the file has grown since, the piece that reaches the
  // listed end finds that out, and Size() gives the size found then: a reading in order asks
  // for Size() before each piece.
  virtual std::int64_t Size() const = 0;

  // Says that the whole file is about to be read once, in order.
  virtual void ExpectSequentialReading() = 0;

  // The `count` bytes (at most kMaxPieceSize, at least 1) at `offset`, readable until the
  // next call of Piece or the end of this object; nothing when they cannot all be had. Only
  // one piece exists at a time. A file of length zero is never asked for a piece, so a
  // backend that maps views may create its mapping at the first call.
  virtual const std::uint8_t* Piece(std::int64_t offset, std::size_t count) = 0;

  // Copies `count` bytes at `offset` into `buffer`; false unless all of them could be read.
  virtual bool ReadAt(std::int64_t offset, void* buffer, std::size_t count) = 0;

  // The first failure a piece or a read met, or nothing. A file that merely ends before a
  // place asked for has met none; one that ends before a reading in order reaches the end it
  // had when the reading began has changed under it, which is one.
  const std::optional<ReadFailure>& Failure() const { return failure_; }

 protected:
  void Fail(ReadFailure::Kind kind, std::string reason) {
    if (!failure_) failure_ = ReadFailure{kind, std::move(reason)};
  }

 private:
  std::optional<ReadFailure> failure_;
};

// Opens the file for reading while letting others read it too; through its open folder where
// the location has one. Nothing when the location names no regular file or the file cannot
// be opened for reading; `failure` (when given) then receives why, where the system said.
std::unique_ptr<FilePieces> OpenFilePieces(const FileLocation& file,
                                           std::optional<ReadFailure>* failure = nullptr);

// Whether `reason`, of a failed opening or reading, says that no descriptor (or
// handle) was free: worth another try once others have been let go.
bool MeansDescriptorsRanShort(const std::string& reason);

}  // namespace tessaly::platform
