// Reads the files a DigestQueue gives into the lanes of a digest computation, each file in a
// lane of its own, piece by piece, a lane taking the next file as soon as its own ends, so
// that the vector instructions stay busy while files of any size come and go.
//
// `Lanes` is what the lanes compute (Md5Lanes, Sha1Lanes, or ListDigestLanes for several
// kinds at once): it has kLaneCount lanes, and Start, Supply, Advance, Abandon and Finish as
// DigestLanes has them. `TextOf` turns what Finish gives into the file's text for the queue.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "fileinfo/digests_in_flight.h"
#include "fileinfo/lane_kernels.h"
#include "platform/file_batch.h"
#include "platform/file_pieces.h"
#include "platform/read_guard.h"
#include "scan/file_info_port.h"

namespace tessaly {

// Smaller pieces than one file alone would read, so that all lanes together hold no more
// than one of the largest pieces.
inline constexpr std::size_t kLanePieceSize =
    std::min(platform::kPreferredPieceSize, platform::kMaxPieceSize / kDigestLaneWidth);
inline constexpr std::size_t kLargestLanePiece = platform::kMaxPieceSize / kDigestLaneWidth;

// Digests every file the queue gives, under the rules of GetFileHashes for a run's worker: a
// file that cannot be opened or read to its end gives the empty text and the system's reason,
// and once `stop` is requested, every file in hand gives the empty text, between two pieces.
template <typename Lanes, typename TextOf>
class LaneReader {
 public:
  LaneReader(DigestQueue& queue, Lanes& lanes, TextOf textOf, std::stop_token stop)
      : queue_(queue),
        lanes_(lanes),
        textOf_(std::move(textOf)),
        stop_(std::move(stop)),
        laneCount_(std::clamp<std::size_t>(queue.MostFilesAtOnce(), 1, Lanes::kLaneCount)) {}

  void Run() {
    for (std::size_t lane = 0; lane < laneCount_; ++lane) Feed(lane);
    while (busy_ > 0) {
      std::uint32_t hungry = 0;
      const auto advance = [&] { hungry = lanes_.Advance(); };
      const void* faultAt = nullptr;
      if (!platform::ReadGuarded(advance, &faultAt)) {
        LoseLanesAfterFault(faultAt);
        continue;
      }
      for (std::size_t lane = 0; lane < laneCount_; ++lane) {
        // A free lane asks for a file each round: the walker may have queued one meanwhile.
        if ((hungry & (1u << lane)) != 0 || !files_[lane].pieces) Feed(lane);
      }
    }
  }

 private:
  struct LaneFile {
    std::unique_ptr<platform::FilePieces> pieces;
    void* ticket = nullptr;
    std::int64_t offset = 0;
    std::size_t pieceSize = kLanePieceSize;
    std::optional<PieceInFlight> piece;
    const std::uint8_t* data = nullptr;  // the piece the lane holds
    std::size_t count = 0;
  };

  // Gives the lane its next piece: the next of its file, or, where its file has ended, the
  // first of the next file the queue gives. Leaves the lane free when the queue has none.
  void Feed(std::size_t lane) {
    LaneFile& f = files_[lane];
    for (;;) {
      f.piece.reset();
      if (!f.pieces && !Take(lane)) return;
      if (stop_.stop_requested()) {
        AbandonAll();
        return;
      }
      const std::int64_t remaining = f.pieces->Size() - f.offset;
      if (remaining == 0) {
        std::optional<decltype(lanes_.Finish(lane))> digest;
        const auto finish = [&] { digest.emplace(lanes_.Finish(lane)); };
        if (!platform::ReadGuarded(finish)) {
          LoseLane(lane);
          continue;
        }
        End(lane, textOf_(*digest), "");
        continue;
      }
      const std::size_t count = remaining < static_cast<std::int64_t>(f.pieceSize)
                                    ? static_cast<std::size_t>(remaining)
                                    : f.pieceSize;
      f.piece.emplace(count);
      const std::uint8_t* data = f.pieces->Piece(f.offset, count);
      if (data == nullptr) {
        f.piece.reset();
        lanes_.Abandon(lane);  // what was fed so far is dropped
        const std::optional<platform::ReadFailure>& failure = f.pieces->Failure();
        End(lane, "", failure ? failure->reason : std::string());
        continue;
      }
      // Lanes that hash a whole run at once touch it here.
      const auto supply = [&] { lanes_.Supply(lane, data, count); };
      if (!platform::ReadGuarded(supply)) {
        LoseLane(lane);
        continue;
      }
      f.data = data;
      f.count = count;
      f.offset += static_cast<std::int64_t>(count);
      return;
    }
  }

  // A file the queue gave, opened (or already read whole by a batch), or why it could not be.
  struct Opened {
    void* ticket = nullptr;
    std::unique_ptr<platform::FilePieces> pieces;
    std::optional<platform::ReadFailure> failure;
  };

  // The next file for a lane: from the files a batch read, where the system reads them in
  // batches, else opened now; nothing when the queue has none at the moment.
  std::optional<Opened> NextOpened() {
    if (batch_ != nullptr && batched_.empty()) ReadNextBatch();
    if (batch_ != nullptr) {
      if (batched_.empty()) return std::nullopt;
      Batched next = std::move(batched_.front());
      batched_.pop_front();
      if (next.file.LeftToOpenFilePieces()) {
        Opened opened{next.entry.ticket, nullptr, std::nullopt};
        opened.pieces = platform::OpenFilePieces(next.entry.file, &opened.failure);
        return opened;
      }
      return Opened{next.entry.ticket, std::move(next.file.pieces), std::move(next.file.failure)};
    }
    std::optional<DigestQueue::Entry> next = queue_.Next();
    if (!next) return std::nullopt;
    Opened opened{next->ticket, nullptr, std::nullopt};
    opened.pieces = platform::OpenFilePieces(next->file, &opened.failure);
    return opened;
  }

  // As many files as the reader may hold open at once (up to kFilesPerBatch), taken from the
  // queue and read in one batch. They wait for free lanes already closed, holding only their
  // bytes, so a batch may hold more files than there are free lanes: handing the system one
  // file at a time, as lanes come free, would save nothing.
  void ReadNextBatch() {
    const std::size_t most = std::clamp<std::size_t>(queue_.MostFilesAtOnce(), 1, kFilesPerBatch);
    // The room of the last batch is used again: a batch is read every few files.
    std::vector<DigestQueue::Entry>& entries = batchEntries_;
    entries.clear();
    while (entries.size() < most) {
      std::optional<DigestQueue::Entry> next = queue_.Next();
      if (!next) break;
      entries.push_back(std::move(*next));
    }
    if (entries.empty()) return;
    batchLocations_.clear();
    for (const DigestQueue::Entry& entry : entries) batchLocations_.push_back(&entry.file);
    batch_->ReadAll(batchLocations_, batchFiles_);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      batched_.push_back({std::move(entries[i]), std::move(batchFiles_[i])});
    }
  }

  // Opens the next file for the lane; a file that cannot be opened is done at once.
  bool Take(std::size_t lane) {
    for (;;) {
      std::optional<Opened> next = NextOpened();
      if (!next) return false;
      std::unique_ptr<platform::FilePieces> pieces = std::move(next->pieces);
      if (!pieces) {
        queue_.Done(next->ticket, "", next->failure ? next->failure->reason : std::string());
        continue;
      }
      LaneFile& f = files_[lane];
      f.pieceSize = kLanePieceSize;
      if (pieces->Size() > static_cast<std::int64_t>(kLanePieceSize)) {
        f.pieceSize = std::min(pieces->ExpectGuardedSequentialReading(), kLargestLanePiece);
      }
      f.pieces = std::move(pieces);
      f.ticket = next->ticket;
      f.offset = 0;
      lanes_.Start(lane);
      ++busy_;
      return true;
    }
  }

  // The lane's file was cut short under its mapped view: it changed while it was read.
  void LoseLane(std::size_t lane) {
    lanes_.Abandon(lane);
    End(lane, "", platform::kFileChangedWhileRead);
  }

  // A fault while the lanes advanced together: the file whose piece held the address touched
  // changed while it was read, and the others' digests, left half advanced, begin again from
  // their first byte. Where no piece held it, every file in hand is told as changed.
  void LoseLanesAfterFault(const void* faultAt) {
    const auto* at = static_cast<const std::uint8_t*>(faultAt);
    std::optional<std::size_t> culprit;
    for (std::size_t lane = 0; lane < laneCount_; ++lane) {
      const LaneFile& f = files_[lane];
      if (f.pieces && f.data != nullptr && at >= f.data && at < f.data + f.count) culprit = lane;
    }
    for (std::size_t lane = 0; lane < laneCount_; ++lane) {
      LaneFile& f = files_[lane];
      if (!f.pieces) continue;
      if (!culprit || lane == *culprit) {
        LoseLane(lane);
        continue;
      }
      lanes_.Abandon(lane);
      lanes_.Start(lane);
      f.offset = 0;
      f.data = nullptr;
      f.count = 0;
      Feed(lane);
    }
  }

  void End(std::size_t lane, std::string text, std::string readFailure) {
    LaneFile& f = files_[lane];
    void* ticket = f.ticket;
    f.data = nullptr;
    f.count = 0;
    f.piece.reset();
    f.pieces.reset();
    f.ticket = nullptr;
    f.offset = 0;
    --busy_;
    queue_.Done(ticket, std::move(text), std::move(readFailure));
  }

  // A digest cut short is no digest: every file in hand, in a lane or read by a batch, gives
  // the empty text, and the queue, stopped too, gives no more.
  void AbandonAll() {
    for (std::size_t lane = 0; lane < laneCount_; ++lane) {
      if (!files_[lane].pieces) continue;
      lanes_.Abandon(lane);
      End(lane, "", "");
    }
    for (Batched& file : batched_) queue_.Done(file.entry.ticket, "", "");
    batched_.clear();
  }

  // A file a batch read, waiting for a free lane.
  struct Batched {
    DigestQueue::Entry entry;
    platform::BatchedFile file;
  };

  static constexpr std::size_t kFilesPerBatch = 16;

  DigestQueue& queue_;
  platform::FileBatch* const batch_ = platform::ThisThreadsFileBatch();
  std::deque<Batched> batched_;
  std::vector<DigestQueue::Entry> batchEntries_;
  std::vector<const platform::FileLocation*> batchLocations_;
  std::vector<platform::BatchedFile> batchFiles_;
  Lanes& lanes_;
  TextOf textOf_;
  const std::stop_token stop_;
  const std::size_t laneCount_;  // the lanes in use: one open file each
  std::array<LaneFile, Lanes::kLaneCount> files_;
  std::size_t busy_ = 0;
};

}  // namespace tessaly
