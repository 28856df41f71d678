#include "fileinfo/file_hashes.h"

#include <cstdint>
#include <memory>

#include "fileinfo/digests_in_flight.h"
#include "fileinfo/hex_text.h"
#include "platform/file_pieces.h"
#include "scan/stop_signals.h"

namespace tessaly {

namespace {

std::string JoinedText(const std::optional<FileDigests>& digests, bool wantSha1) {
  if (!digests) return "";
  return wantSha1 ? UpperHex(*digests->md5) + "*" + UpperHex(*digests->sha1)
                  : UpperHex(*digests->md5);
}

}  // namespace

// A worker of a run need not ask the system before every file: the run's walker looks at
// the signals every few milliseconds and abandons the run's readings when it finds one.
bool DigestSignalStands() {
  if (IsReadingForRun()) return IsReadingAbandoned();
  return IsStopRequested() || IsCloseRequested();
}

std::optional<FileDigests> ComputeFileDigests(const platform::FileLocation& file, DigestSet set) {
  const std::unique_ptr<platform::FilePieces> pieces = platform::OpenFilePieces(file);
  if (!pieces) return std::nullopt;
  std::optional<Md5> md5;
  std::optional<Sha1> sha1;
  std::optional<Sha256> sha256;
  if (set.md5) md5.emplace();
  if (set.sha1) sha1.emplace();
  if (set.sha256) sha256.emplace();

  // Read-ahead advice pays only where the file takes more than one piece.
  if (pieces->Size() > static_cast<std::int64_t>(platform::kPreferredPieceSize)) {
    pieces->ExpectSequentialReading();
  }
  // The size is asked for again before each piece: one taken from the listing is corrected
  // by the piece that reaches its end, where the file has grown since.
  std::int64_t offset = 0;
  for (std::int64_t remaining = pieces->Size(); remaining > 0;
       remaining = pieces->Size() - offset) {
    if (IsReadingAbandoned()) return std::nullopt;
    const std::size_t count = remaining < static_cast<std::int64_t>(platform::kPreferredPieceSize)
                                  ? static_cast<std::size_t>(remaining)
                                  : platform::kPreferredPieceSize;
    const PieceInFlight counted(count);
    const std::uint8_t* piece = pieces->Piece(offset, count);
    if (piece == nullptr) return std::nullopt;  // what was fed so far is dropped
    // Each piece goes to every computation before the next is read, so the file is read once.
    if (md5) md5->Feed(piece, count);
    if (sha1) sha1->Feed(piece, count);
    if (sha256) sha256->Feed(piece, count);
    offset += static_cast<std::int64_t>(count);
  }

  FileDigests digests;
  if (md5) digests.md5 = md5->Finish();
  if (sha1) digests.sha1 = sha1->Finish();
  if (sha256) digests.sha256 = sha256->Finish();
  return digests;
}

std::string GetFileHashes(const platform::FileLocation& file, bool wantSha1) {
  if (DigestSignalStands()) return "";
  return GetFileHashesOutsideRun(file, wantSha1);
}

std::string GetFileHashesOutsideRun(const platform::FileLocation& file, bool wantSha1) {
  return JoinedText(ComputeFileDigests(file, {.md5 = true, .sha1 = wantSha1}), wantSha1);
}

std::string GetSearchDigestText(const platform::FileLocation& file, bool wantSha1) {
  if (!wantSha1) return GetFileHashes(file, false);
  if (DigestSignalStands()) return "";
  const std::optional<FileDigests> digests = ComputeFileDigests(file, {.sha1 = true});
  return digests ? "*" + UpperHex(*digests->sha1) : "";
}

std::string GetSha256Text(const platform::FileLocation& file) {
  if (DigestSignalStands()) return "";
  const std::optional<FileDigests> digests = ComputeFileDigests(file, {.sha256 = true});
  return digests ? UpperHex(*digests->sha256) : "";
}

}  // namespace tessaly
