#include "fileinfo/file_hashes.h"

#include <atomic>
#include <cstdint>
#include <memory>

#include "fileinfo/hex_text.h"
#include "fileinfo/md5.h"
#include "fileinfo/sha1.h"
#include "platform/file_pieces.h"
#include "scan/stop_signals.h"

namespace tessaly {

namespace {

// A worker of a run need not ask the system before every file: the run's walker looks at
// the signals every few milliseconds and abandons the run's readings when it finds one.
bool AnySignalStands() {
  if (IsReadingForRun()) return IsReadingAbandoned();
  return IsStopRequested() || IsCloseRequested();
}

std::string JoinedText(const std::optional<FileDigestTexts>& digests, bool wantSha1) {
  if (!digests) return "";
  return wantSha1 ? digests->md5 + "*" + digests->sha1 : digests->md5;
}

std::atomic<std::int64_t> bytesInFlight{0};
std::atomic<std::int64_t> peakBytesInFlight{0};

// Counts one piece from its reading until both computations have been fed with it.
class PieceInFlight {
 public:
  explicit PieceInFlight(std::size_t count) : count_(static_cast<std::int64_t>(count)) {
    const std::int64_t now = bytesInFlight.fetch_add(count_, std::memory_order_relaxed) + count_;
    std::int64_t peak = peakBytesInFlight.load(std::memory_order_relaxed);
    while (now > peak &&
           !peakBytesInFlight.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
  }
  ~PieceInFlight() { bytesInFlight.fetch_sub(count_, std::memory_order_relaxed); }
  PieceInFlight(const PieceInFlight&) = delete;
  PieceInFlight& operator=(const PieceInFlight&) = delete;

 private:
  std::int64_t count_;
};

}  // namespace

std::int64_t PeakDigestBytesInFlight() { return peakBytesInFlight.load(); }

void ResetPeakDigestBytesInFlight() { peakBytesInFlight.store(bytesInFlight.load()); }

std::optional<FileDigestTexts> ComputeFileDigests(const platform::FileLocation& file,
                                                  DigestSet set) {
  const std::unique_ptr<platform::FilePieces> pieces = platform::OpenFilePieces(file);
  if (!pieces) return std::nullopt;
  const bool wantMd5 = set != DigestSet::Sha1;
  const bool wantSha1 = set != DigestSet::Md5;
  std::optional<Md5> md5;
  std::optional<Sha1> sha1;
  if (wantMd5) md5.emplace();
  if (wantSha1) sha1.emplace();

  // Read-ahead advice pays only where the file takes more than one piece.
  if (pieces->Size() > static_cast<std::int64_t>(platform::kPreferredPieceSize)) {
    pieces->ExpectSequentialReading();
  }
  std::int64_t remaining = pieces->Size();
  std::int64_t offset = 0;
  while (remaining > 0) {
    if (IsReadingAbandoned()) return std::nullopt;
    const std::size_t count = remaining < static_cast<std::int64_t>(platform::kPreferredPieceSize)
                                  ? static_cast<std::size_t>(remaining)
                                  : platform::kPreferredPieceSize;
    const PieceInFlight counted(count);
    const std::uint8_t* piece = pieces->Piece(offset, count);
    if (piece == nullptr) return std::nullopt;  // what was fed so far is dropped
    // Each piece goes to both computations before the next is read, so the file is read once.
    if (md5) md5->Feed(piece, count);
    if (sha1) sha1->Feed(piece, count);
    remaining -= static_cast<std::int64_t>(count);
    offset += static_cast<std::int64_t>(count);
  }

  FileDigestTexts texts;
  if (md5) texts.md5 = UpperHex(md5->Finish());
  if (sha1) texts.sha1 = UpperHex(sha1->Finish());
  return texts;
}

std::string GetFileHashes(const platform::FileLocation& file, bool wantSha1) {
  if (AnySignalStands()) return "";
  return GetFileHashesOutsideRun(file, wantSha1);
}

std::string GetFileHashesOutsideRun(const platform::FileLocation& file, bool wantSha1) {
  return JoinedText(ComputeFileDigests(file, wantSha1 ? DigestSet::Md5AndSha1 : DigestSet::Md5),
                    wantSha1);
}

std::string GetSearchDigestText(const platform::FileLocation& file, bool wantSha1) {
  if (!wantSha1) return GetFileHashes(file, false);
  if (AnySignalStands()) return "";
  const std::optional<FileDigestTexts> digests = ComputeFileDigests(file, DigestSet::Sha1);
  return digests ? "*" + digests->sha1 : "";
}

}  // namespace tessaly
