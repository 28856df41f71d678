#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/file_descriptor.h"
#include "platform/file_pieces.h"
#include "platform/file_reading_record.h"
#include "platform/posix/posix_folder.h"

namespace tessaly::platform {

namespace {

// Files from this size on are read through a mapping where the reader guards its pieces: below
// it, the mapping's own calls and page faults cost more than the copy they save.
constexpr std::int64_t kMappedReadingFrom = 1048576;

// The mapped view of a file, moved along it: the pages already read are let go as it moves.
constexpr std::size_t kMappedWindow = 8 * kMaxPieceSize;

// Large files are read into a buffer unless TESSALY_READ_MAPPED=on asks for a mapped view.
// Which is faster depends on the machine: on one the mapping spared a tenth of a digest's
// time, on a virtual machine it made the digests half again slower (the hashing stalls on
// the mapped pages, where the kernel's copy reads them through its own large pages), and
// a virtual machine is where many sweeps run. Asked for each large file, which costs
// nothing beside its reading, so that a test can read the same file both ways.
bool MappedReadingAsked() {
  const char* setting = std::getenv("TESSALY_READ_MAPPED");
  return setting != nullptr && std::strcmp(setting, "on") == 0;
}

// Pieces are read into a buffer of our own, or, where asked, for a large file whose reader
// guards its pieces (a file that another process shortens while it is mapped raises SIGBUS
// where a read only fails), taken from a mapped view, which spares the copy.
class PosixFilePieces final : public FilePieces {
 public:
  // `sizeListed`: the size is the listing's, not confirmed by the file itself.
  PosixFilePieces(int fd, std::int64_t size, bool sizeListed)
      : fd_(fd), size_(size), sizeListed_(sizeListed) {}
  ~PosixFilePieces() override {
    ReleaseView();
    close(fd_);
  }
  PosixFilePieces(const PosixFilePieces&) = delete;
  PosixFilePieces& operator=(const PosixFilePieces&) = delete;

  std::int64_t Size() const override { return size_; }

  void ExpectSequentialReading() override { posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL); }

  std::size_t ExpectGuardedSequentialReading() override {
    mapped_ = size_ >= kMappedReadingFrom && MappedReadingAsked();
    if (!mapped_) ExpectSequentialReading();
    return mapped_ ? kMaxPieceSize : kPreferredPieceSize;
  }

  const std::uint8_t* Piece(std::int64_t offset, std::size_t count) override {
    if (count == 0 || count > kMaxPieceSize) return nullptr;
    if (mapped_) {
      const std::uint8_t* piece = MappedPiece(offset, count);
      if (piece != nullptr || Failure()) return piece;
      mapped_ = false;  // no mapping to be had here: read as any other file
    }
    if (sizeListed_ && offset + static_cast<std::int64_t>(count) == size_) {
      return PieceAtListedEnd(offset, count);
    }
    std::uint8_t* buffer = Buffer(count);
    if (ReadAt(offset, buffer, count)) return buffer;
    // Pieces are asked for within the size the file had: one that ends before has shrunk.
    Fail(ReadFailure::Kind::Changed, kFileChangedWhileRead);
    return nullptr;
  }

  bool ReadAt(std::int64_t offset, void* buffer, std::size_t count) override {
    if (offset < 0) return false;
    auto* out = static_cast<std::uint8_t*>(buffer);
    while (count > 0) {
      const ssize_t got = pread(fd_, out, count, static_cast<off_t>(offset));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) Fail(ReadFailure::Kind::Read, std::strerror(errno));
      if (got <= 0) return false;  // an error, or the file ends early
      CountBytesRead(static_cast<std::uint64_t>(got));
      out += got;
      offset += got;
      count -= static_cast<std::size_t>(got);
    }
    return true;
  }

 private:
  // Nothing, with no failure, where the file cannot be mapped. Pages past the file's end (it
  // shrank since it was listed or opened) are mapped too: touching them raises SIGBUS, which
  // the reader's guard turns into a file changed while read.
  const std::uint8_t* MappedPiece(std::int64_t offset, std::size_t count) {
    const std::int64_t end = offset + static_cast<std::int64_t>(count);
    if (offset < 0 || end > size_) return nullptr;
    if (view_ == nullptr || offset < viewStart_ ||
        end > viewStart_ + static_cast<std::int64_t>(viewSize_)) {
      ReleaseView();
      static const std::int64_t page = sysconf(_SC_PAGESIZE);
      const std::int64_t start = offset - offset % page;
      const auto size = static_cast<std::size_t>(
          std::min(size_ - start, std::max<std::int64_t>(kMappedWindow, end - start)));
      void* view = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd_, static_cast<off_t>(start));
      if (view == MAP_FAILED) return nullptr;
      madvise(view, size, MADV_SEQUENTIAL);
      view_ = view;
      viewStart_ = start;
      viewSize_ = size;
    }
    if (sizeListed_ && end == size_ && !ConfirmListedEnd()) return nullptr;
    CountBytesRead(count);
    return static_cast<const std::uint8_t*>(view_) + (offset - viewStart_);
  }

  // At the listed end, the size the file has now: a larger one is read on (the view grows as
  // the pieces go on), a smaller one means the file shrank.
  bool ConfirmListedEnd() {
    sizeListed_ = false;
    struct stat status {};
    if (fstat(fd_, &status) != 0) {
      Fail(ReadFailure::Kind::Read, std::strerror(errno));
      return false;
    }
    if (status.st_size < size_) {
      Fail(ReadFailure::Kind::Changed, kFileChangedWhileRead);
      return false;
    }
    size_ = static_cast<std::int64_t>(status.st_size);
    return true;
  }

  void ReleaseView() {
    if (view_ != nullptr) munmap(view_, viewSize_);
    view_ = nullptr;
  }

  // The piece that ends where the listing said the file ends asks for one byte more: a read
  // that comes back short there has met the end (so no size had to be asked for, and a small
  // file costs one read); one that gets the extra byte finds that the file has grown, and
  // the size is asked for after all.
  const std::uint8_t* PieceAtListedEnd(std::int64_t offset, std::size_t count) {
    std::uint8_t* buffer = Buffer(count + 1);
    // A read of a regular file that comes back short has met the end: once `count` bytes are
    // in, no further read is needed to find it.
    std::size_t got = 0;
    while (got < count) {
      const ssize_t r = pread(fd_, buffer + got, count + 1 - got, static_cast<off_t>(offset) + got);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) {
        Fail(ReadFailure::Kind::Read, std::strerror(errno));
        return nullptr;
      }
      if (r == 0) break;
      CountBytesRead(static_cast<std::uint64_t>(r));
      got += static_cast<std::size_t>(r);
    }
    if (got < count) {
      // Shorter than the listing found it: it has shrunk since, or is shrinking now.
      Fail(ReadFailure::Kind::Changed, kFileChangedWhileRead);
      return nullptr;
    }
    sizeListed_ = false;
    if (got > count) {
      struct stat status {};
      if (fstat(fd_, &status) != 0) {
        Fail(ReadFailure::Kind::Read, std::strerror(errno));
        return nullptr;
      }
      size_ = static_cast<std::int64_t>(status.st_size);
    }
    return buffer;
  }

  // Left uninitialised: every byte handed out has been read into it first.
  std::uint8_t* Buffer(std::size_t count) {
    if (bufferSize_ < count) {
      buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(count);
      bufferSize_ = count;
    }
    return buffer_.get();
  }

  int fd_;
  std::int64_t size_;
  bool sizeListed_;
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::size_t bufferSize_ = 0;
  bool mapped_ = false;
  void* view_ = nullptr;
  std::int64_t viewStart_ = 0;
  std::size_t viewSize_ = 0;
};

}  // namespace

std::unique_ptr<FilePieces> OpenFilePieces(const FileLocation& file,
                                           std::optional<ReadFailure>* failure) {
  const auto fail = [failure](ReadFailure::Kind kind, std::string reason) {
    if (failure) *failure = ReadFailure{kind, std::move(reason)};
  };
  // O_NONBLOCK keeps a FIFO or device from holding the open (anything but a regular file is
  // closed again unread), and a sweep leaves the access times alone where it may.
  const int fd = OpenFileDescriptor(file);
  if (fd < 0) {
    fail(ReadFailure::Kind::Open, std::strerror(errno));
    return nullptr;
  }
  // The listing found a regular file of this size; reading it confirms the size (a FIFO
  // put in its place gives nothing to read). An empty file is asked, as it is never read.
  if (file.listedSize > 0) {
    CountFileOpened();
    return std::make_unique<PosixFilePieces>(fd, file.listedSize, true);
  }
  struct stat status {};
  if (fstat(fd, &status) != 0) {
    fail(ReadFailure::Kind::Open, std::strerror(errno));
    close(fd);
    return nullptr;
  }
  if (!S_ISREG(status.st_mode)) {
    // The walk lists regular files only: something else in its place came since.
    fail(ReadFailure::Kind::Changed, kFileChangedWhileRead);
    close(fd);
    return nullptr;
  }
  CountFileOpened();
  return std::make_unique<PosixFilePieces>(fd, static_cast<std::int64_t>(status.st_size), false);
}

bool MeansDescriptorsRanShort(const std::string& reason) {
  return !reason.empty() && (reason == std::strerror(EMFILE) || reason == std::strerror(ENFILE));
}

}  // namespace tessaly::platform
