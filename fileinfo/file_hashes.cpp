/*
 * Reads a file once, piece by piece, feeds the wanted digests from the same piece, and turns the
 * results into upper-case hexadecimal text. The text functions all rest on ComputeFileDigests;
 * they differ in how they shape its result and in whether a stop already requested keeps the file
 * from being opened. The digest objects live for one call, so the count of bytes in flight is the
 * only state here that calls share.
 */
#include "fileinfo/file_hashes.h"

#include <cstdint>
#include <memory>

#include "fileinfo/digests_in_flight.h"
#include "fileinfo/hex_text.h"
#include "platform/file_pieces.h"

namespace tessaly {

namespace {

// The digests are dereferenced unchecked: the set computed must include MD5, and SHA-1 too
// whenever `wantSha1` is true.
std::string JoinedText(const std::optional<FileDigests>& digests, bool wantSha1) {
  if (!digests) return "";
  return wantSha1 ? UpperHex(*digests->md5) + "*" + UpperHex(*digests->sha1)
                  : UpperHex(*digests->md5);
}

}  // namespace

std::optional<FileDigests> ComputeFileDigests(const platform::FileLocation& file, DigestSet set,
                                              std::stop_token stop,
                                              std::optional<platform::ReadFailure>* failure) {
  const std::unique_ptr<platform::FilePieces> pieces = platform::OpenFilePieces(file, failure);
  if (!pieces) return std::nullopt;
  std::optional<Md5> md5;
  std::optional<Sha1> sha1;
  std::optional<Sha256> sha256;
  std::optional<platform::Sha512Digest> sha512;
  if (set.md5) md5.emplace();
  if (set.sha1) sha1.emplace();
  if (set.sha256) sha256.emplace();
  if (set.sha512) sha512.emplace();

  // Read-ahead advice pays only where the file takes more than one piece.
  if (pieces->Size() > static_cast<std::int64_t>(platform::kPreferredPieceSize)) {
    pieces->ExpectSequentialReading();
  }
  // The size is asked for again before each piece: one taken from the listing is corrected
  // by the piece that reaches its end, where the file has grown since.
  std::int64_t offset = 0;
  for (std::int64_t remaining = pieces->Size(); remaining > 0;
       remaining = pieces->Size() - offset) {
    // A stop takes effect only here, so the piece under way is finished first. Unlike a failed
    // read, it sets no `failure`.
    if (stop.stop_requested()) return std::nullopt;
    // The last piece is what remains: 2.5 MiB is read as 1 MiB, 1 MiB and 0.5 MiB. The loop's
    // condition keeps `remaining` above zero, so the cast cannot turn a negative number into a
    // huge count.
    const std::size_t count = remaining < static_cast<std::int64_t>(platform::kPreferredPieceSize)
                                  ? static_cast<std::size_t>(remaining)
                                  : platform::kPreferredPieceSize;
    // Must stay a named object: it lives to the end of this turn of the loop, past the last Feed,
    // and the return on a failed read takes the piece off the count as well.
    const PieceInFlight counted(count);
    const std::uint8_t* piece = pieces->Piece(offset, count);
    if (piece == nullptr) {
      if (failure) *failure = pieces->Failure();
      return std::nullopt;  // what was fed so far is dropped
    }
    // Each piece goes to every computation before the next is read, so the file is read once.
    if (md5) md5->Feed(piece, count);
    if (sha1) sha1->Feed(piece, count);
    if (sha256) sha256->Feed(piece, count);
    if (sha512) sha512->Feed(piece, count);
    offset += static_cast<std::int64_t>(count);
  }

  FileDigests digests;
  if (md5) digests.md5 = md5->Finish();
  if (sha1) digests.sha1 = sha1->Finish();
  if (sha256) digests.sha256 = sha256->Finish();
  if (sha512) digests.sha512 = sha512->Finish();
  return digests;
}

std::string GetFileHashes(const platform::FileLocation& file, bool wantSha1, std::stop_token stop) {
  // ComputeFileDigests asks for the stop only inside its loop. Without this check a stopped run
  // would still open the file, and would still give an empty one its digest.
  if (stop.stop_requested()) return "";
  return GetFileHashesOutsideRun(file, wantSha1, stop);
}

std::string GetFileHashesOutsideRun(const platform::FileLocation& file, bool wantSha1,
                                    std::stop_token abandon) {
  // No place for a failure is handed on, so the empty text stands alike for an unreadable file and
  // an abandoned reading.
  return JoinedText(ComputeFileDigests(file, {.md5 = true, .sha1 = wantSha1}, abandon), wantSha1);
}

Reading<std::optional<DigestTexts>> GetFileDigestTexts(const platform::FileLocation& file,
                                                       DigestSet wanted, std::stop_token stop) {
  Reading<std::optional<DigestTexts>> reading;
  if (stop.stop_requested()) return reading;
  const std::optional<FileDigests> digests =
      ComputeFileDigests(file, wanted, stop, &reading.failure);
  if (!digests) return reading;
  // The value is set only after the whole file was digested. An empty value without a failure is
  // what a stop leaves.
  DigestTexts& texts = reading.value.emplace();
  if (digests->md5) texts.md5 = UpperHex(*digests->md5);
  if (digests->sha1) texts.sha1 = UpperHex(*digests->sha1);
  if (digests->sha256) texts.sha256 = UpperHex(*digests->sha256);
  if (digests->sha512) texts.sha512 = UpperHex(*digests->sha512);
  return reading;
}

}  // namespace tessaly
