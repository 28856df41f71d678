// A batch of small files read through io_uring, its requests handed to the system together.
// The answers are the ones OpenFilePieces and a reading of its pieces give: the same flags,
// the same failures, the same counts of files and bytes read.
#include <fcntl.h>
#include <liburing.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <vector>

#include "platform/file_batch.h"
#include "platform/file_reading_record.h"
#include "platform/posix/file_open_place.h"

namespace tessaly::platform {

namespace {

// Files read in one round; a larger batch is read in several. Three requests a file at most.
constexpr std::size_t kFilesPerRound = 16;
constexpr unsigned kRingEntries = 64;

bool BatchedReadingAllowed() {
#if defined(__SANITIZE_THREAD__)
  // The thread sanitizer sees neither the descriptors the kernel opens and closes for a ring
  // nor the ring's memory that it shares with the kernel, so it takes another thread's later
  // use of the same descriptor number or address for a race. A ring is the one thread's own:
  // there is nothing of it to check across threads, and such a build reads one file after
  // another.
  return false;
#else
  const char* setting = std::getenv("TESSALY_READ_BATCHED");
  return setting == nullptr || std::strcmp(setting, "off") != 0;
#endif
}

// Room for the bytes of one batched file, and one byte more that shows a file that grew. The
// room of a file whose digest is done is used again by a later batch: a sweep reads tens of
// thousands of small files a second, and asking the allocator for each costs more than the
// reading.
using FileRoom = std::unique_ptr<std::uint8_t[]>;
constexpr std::size_t kRoomSize = static_cast<std::size_t>(kLargestBatchedFile) + 1;

class RoomStore {
 public:
  FileRoom Take() {
    {
      std::lock_guard lock(mutex_);
      if (!free_.empty()) {
        FileRoom room = std::move(free_.back());
        free_.pop_back();
        return room;
      }
    }
    return std::make_unique_for_overwrite<std::uint8_t[]>(kRoomSize);
  }

  // Keeps as many rooms as a few batches use; more are given back to the allocator.
  void GiveBack(FileRoom room) {
    std::lock_guard lock(mutex_);
    if (free_.size() < kRoomsKept) free_.push_back(std::move(room));
  }

 private:
  static constexpr std::size_t kRoomsKept = 64;
  std::mutex mutex_;
  std::vector<FileRoom> free_;
};

// A whole file already read: its pieces are parts of its bytes. Its room goes back to the
// store when the pieces are done with, on whichever thread that happens.
class InMemoryFilePieces final : public FilePieces {
 public:
  InMemoryFilePieces(FileRoom bytes, std::int64_t size, std::shared_ptr<RoomStore> store)
      : bytes_(std::move(bytes)), size_(size), store_(std::move(store)) {}
  ~InMemoryFilePieces() override {
    if (bytes_) store_->GiveBack(std::move(bytes_));
  }
  InMemoryFilePieces(const InMemoryFilePieces&) = delete;
  InMemoryFilePieces& operator=(const InMemoryFilePieces&) = delete;

  std::int64_t Size() const override { return size_; }
  void ExpectSequentialReading() override {}

  const std::uint8_t* Piece(std::int64_t offset, std::size_t count) override {
    if (count == 0 || count > kMaxPieceSize) return nullptr;
    if (!Holds(offset, count)) {
      // As a read past the end the file had when it was read: it has shrunk since.
      Fail(ReadFailure::Kind::Changed, kFileChangedWhileRead);
      return nullptr;
    }
    return bytes_.get() + offset;
  }

  bool ReadAt(std::int64_t offset, void* buffer, std::size_t count) override {
    if (!Holds(offset, count)) return false;
    if (count > 0) std::memcpy(buffer, bytes_.get() + offset, count);
    return true;
  }

 private:
  bool Holds(std::int64_t offset, std::size_t count) const {
    return offset >= 0 && offset <= size_ && static_cast<std::int64_t>(count) <= size_ - offset;
  }

  FileRoom bytes_;
  std::int64_t size_;
  std::shared_ptr<RoomStore> store_;
};

// What one file of a round has come to so far.
struct Pending {
  std::int64_t size = -1;  // listed; -1 where the listing gave none
  FileRoom bytes;
  bool readAsked = false;
  int opened = 0;  // the open's result
  int result = 0;  // the read's result
};

// Request kinds, in the low bits of a request's user data above the file's index.
enum Request : std::uint64_t { kOpen = 0, kRead = 1, kClose = 2 };
std::uint64_t UserData(std::size_t file, Request request) { return (file << 2) | request; }

class UringFileBatch final : public FileBatch {
 public:
  // Nothing where the system refuses a ring, or a table of its own descriptors (before 5.19).
  static std::unique_ptr<UringFileBatch> Make() {
    auto batch = std::unique_ptr<UringFileBatch>(new UringFileBatch);
    if (io_uring_queue_init(kRingEntries, &batch->ring_, 0) != 0) return nullptr;
    batch->ready_ = true;
    if (io_uring_register_files_sparse(&batch->ring_, kFilesPerRound) != 0) return nullptr;
    return batch;
  }

  ~UringFileBatch() override {
    if (ready_) io_uring_queue_exit(&ring_);
  }
  UringFileBatch(const UringFileBatch&) = delete;
  UringFileBatch& operator=(const UringFileBatch&) = delete;

  void ReadAll(const std::vector<const FileLocation*>& files,
               std::vector<BatchedFile>& read) override {
    read.clear();
    read.resize(files.size());
    for (std::size_t first = 0; first < files.size(); first += kFilesPerRound) {
      const std::size_t count = std::min(kFilesPerRound, files.size() - first);
      ReadRound(&files[first], count, &read[first]);
    }
  }

 private:
  UringFileBatch() = default;

  // Each file is opened into slot i of the ring's own table, read and closed by three linked
  // requests, and all of them are handed over at once. Where the listing gave no size, the
  // read asks for as much as a batch takes and one byte more, so that the file's own size
  // needs no question of its own.
  void ReadRound(const FileLocation* const* files, std::size_t count, BatchedFile* read) {
    Pending pending[kFilesPerRound];
    for (std::size_t i = 0; i < count; ++i) {
      const FileLocation& file = *files[i];
      if (file.listedSize > kLargestBatchedFile) continue;  // left to OpenFilePieces
      if (!PlaceToOpen(file)) {
        read[i].failure = ReadFailure{ReadFailure::Kind::Open, std::strerror(ENOENT)};
        continue;
      }
      if (file.listedSize > 0) pending[i].size = file.listedSize;
      AskOpenReadAndClose(i, file, pending[i], kReadingOpenFlags | O_NOATIME);
    }
    HandOverAndCollect(pending);
    bool retried = false;
    for (std::size_t i = 0; i < count; ++i) {
      if (pending[i].readAsked && pending[i].opened == -EPERM) {
        // Only the owner (or a privileged process) may leave the access time alone.
        AskOpenReadAndClose(i, *files[i], pending[i], kReadingOpenFlags);
        retried = true;
      }
    }
    if (retried) HandOverAndCollect(pending);
    for (std::size_t i = 0; i < count; ++i) {
      if (pending[i].readAsked) TakeRead(pending[i], read[i]);
      if (pending[i].bytes) rooms_->GiveBack(std::move(pending[i].bytes));
    }
  }

  // The open fails the read linked to it, and the close, hard-linked, happens whatever the two
  // came to (on an empty slot it fails harmlessly).
  void AskOpenReadAndClose(std::size_t i, const FileLocation& file, Pending& p, int flags) {
    const OpenPlace place = *PlaceToOpen(file);
    if (!p.bytes) p.bytes = rooms_->Take();
    const auto asked = static_cast<unsigned>(p.size >= 0 ? p.size + 1 : kLargestBatchedFile + 1);
    const auto slot = static_cast<unsigned>(i);
    io_uring_sqe* sqe = NextRequest();
    // A descriptor of the ring's own table is no process descriptor, and takes no O_CLOEXEC.
    io_uring_prep_openat_direct(sqe, place.folder, place.name, flags & ~O_CLOEXEC, 0, slot);
    sqe->user_data = UserData(i, kOpen);
    sqe->flags |= IOSQE_IO_LINK;
    sqe = NextRequest();
    io_uring_prep_read(sqe, static_cast<int>(slot), p.bytes.get(), asked, 0);
    sqe->user_data = UserData(i, kRead);
    sqe->flags |= IOSQE_FIXED_FILE | IOSQE_IO_HARDLINK;
    sqe = NextRequest();
    io_uring_prep_close_direct(sqe, slot);
    sqe->user_data = UserData(i, kClose);
    p.readAsked = true;
  }

  // A read of the file's size and one byte more that comes back short has met the end, so
  // the file is whole; one that gets that byte finds a file that has grown, which is left to
  // OpenFilePieces to read to its new end. Where the listing gave no size, a read that met
  // the end gives it; one that found nothing at all is left to OpenFilePieces as well, which
  // asks the file's status: a FIFO put in the file's place gives nothing to read either. The
  // walk lists regular files only, so a folder or a FIFO with nothing in it found in the
  // place of a file of no listed size is one that came since, as OpenFilePieces would find
  // from its status.
  void TakeRead(Pending& p, BatchedFile& read) {
    if (p.opened < 0) {
      read.failure = ReadFailure{ReadFailure::Kind::Open, std::strerror(-p.opened)};
      return;
    }
    const bool listed = p.size >= 0;
    if (!listed && (p.result == -EISDIR || p.result == -EAGAIN)) {
      read.failure = ReadFailure{ReadFailure::Kind::Changed, kFileChangedWhileRead};
      return;
    }
    if (p.result < 0) {
      CountFileOpened();
      read.failure = ReadFailure{ReadFailure::Kind::Read, std::strerror(-p.result)};
      return;
    }
    const auto got = static_cast<std::int64_t>(p.result);
    if (got > (listed ? p.size : kLargestBatchedFile) || (!listed && got == 0)) return;
    CountFileOpened();
    CountBytesRead(static_cast<std::uint64_t>(got));
    if (listed && got < p.size) {
      read.failure = ReadFailure{ReadFailure::Kind::Changed, kFileChangedWhileRead};
      return;
    }
    read.pieces = std::make_unique<InMemoryFilePieces>(std::move(p.bytes), got, rooms_);
  }

  io_uring_sqe* NextRequest() {
    io_uring_sqe* sqe = io_uring_get_sqe(&ring_);
    if (sqe == nullptr) {
      // The ring holds three requests for each file of a full round: it never fills.
      throw std::system_error(EBUSY, std::generic_category(), "the reading ring is full");
    }
    ++requested_;
    return sqe;
  }

  // Hands over the requests made and waits for every answer, keeping the opens' and the reads'
  // results. A signal or a passing shortage of the system's resources only delays it.
  void HandOverAndCollect(Pending* pending) {
    while (io_uring_sq_ready(&ring_) > 0) {
      const int handed = io_uring_submit(&ring_);
      if (handed >= 0 || handed == -EINTR || handed == -EAGAIN) continue;
      throw std::system_error(-handed, std::generic_category(), "reading files in a batch");
    }
    while (requested_ > 0) {
      io_uring_cqe* cqe = nullptr;
      int waited;
      while ((waited = io_uring_wait_cqe(&ring_, &cqe)) == -EINTR) {
      }
      if (waited != 0) {
        throw std::system_error(-waited, std::generic_category(), "reading files in a batch");
      }
      --requested_;
      Pending& p = pending[cqe->user_data >> 2];
      const auto request = static_cast<Request>(cqe->user_data & 3);
      if (request == kOpen) p.opened = cqe->res;
      if (request == kRead) p.result = cqe->res;
      io_uring_cqe_seen(&ring_, cqe);
    }
  }

  io_uring ring_{};
  bool ready_ = false;
  const std::shared_ptr<RoomStore> rooms_ = std::make_shared<RoomStore>();
  std::size_t requested_ = 0;  // requests made and not yet answered
};

}  // namespace

FileBatch* ThisThreadsFileBatch() {
  thread_local const std::unique_ptr<FileBatch> batch =
      BatchedReadingAllowed() ? UringFileBatch::Make() : nullptr;
  return batch.get();
}

}  // namespace tessaly::platform
