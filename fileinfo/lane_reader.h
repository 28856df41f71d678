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
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>

#include "fileinfo/digests_in_flight.h"
#include "fileinfo/lane_kernels.h"
#include "platform/file_pieces.h"
#include "scan/file_info_port.h"

namespace tessaly {

// Smaller pieces than one file alone would read, so that all lanes together hold no more
// than one of the largest pieces.
inline constexpr std::size_t kLanePieceSize =
    std::min(platform::kPreferredPieceSize, platform::kMaxPieceSize / kDigestLaneWidth);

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
      const std::uint32_t hungry = lanes_.Advance();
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
    std::optional<PieceInFlight> piece;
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
        End(lane, textOf_(lanes_.Finish(lane)), "");
        continue;
      }
      const std::size_t count = remaining < static_cast<std::int64_t>(kLanePieceSize)
                                    ? static_cast<std::size_t>(remaining)
                                    : kLanePieceSize;
      f.piece.emplace(count);
      const std::uint8_t* data = f.pieces->Piece(f.offset, count);
      if (data == nullptr) {
        f.piece.reset();
        lanes_.Abandon(lane);  // what was fed so far is dropped
        const std::optional<platform::ReadFailure>& failure = f.pieces->Failure();
        End(lane, "", failure ? failure->reason : std::string());
        continue;
      }
      lanes_.Supply(lane, data, count);
      f.offset += static_cast<std::int64_t>(count);
      return;
    }
  }

  // Opens the next file for the lane; a file that cannot be opened is done at once.
  bool Take(std::size_t lane) {
    for (;;) {
      std::optional<DigestQueue::Entry> next = queue_.Next();
      if (!next) return false;
      std::optional<platform::ReadFailure> failure;
      std::unique_ptr<platform::FilePieces> pieces = platform::OpenFilePieces(next->file, &failure);
      if (!pieces) {
        queue_.Done(next->ticket, "", failure ? failure->reason : std::string());
        continue;
      }
      if (pieces->Size() > static_cast<std::int64_t>(kLanePieceSize)) {
        pieces->ExpectSequentialReading();
      }
      LaneFile& f = files_[lane];
      f.pieces = std::move(pieces);
      f.ticket = next->ticket;
      f.offset = 0;
      lanes_.Start(lane);
      ++busy_;
      return true;
    }
  }

  void End(std::size_t lane, std::string text, std::string readFailure) {
    LaneFile& f = files_[lane];
    void* ticket = f.ticket;
    f.piece.reset();
    f.pieces.reset();
    f.ticket = nullptr;
    f.offset = 0;
    --busy_;
    queue_.Done(ticket, std::move(text), std::move(readFailure));
  }

  // A digest cut short is no digest: every file in hand gives the empty text, and the queue,
  // stopped too, gives no more.
  void AbandonAll() {
    for (std::size_t lane = 0; lane < laneCount_; ++lane) {
      if (!files_[lane].pieces) continue;
      lanes_.Abandon(lane);
      End(lane, "", "");
    }
  }

  DigestQueue& queue_;
  Lanes& lanes_;
  TextOf textOf_;
  const std::stop_token stop_;
  const std::size_t laneCount_;  // the lanes in use: one open file each
  std::array<LaneFile, Lanes::kLaneCount> files_;
  std::size_t busy_ = 0;
};

}  // namespace tessaly
