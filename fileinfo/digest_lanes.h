// Several messages of one digest hashed side by side, each in a lane of its own, so that the
// vector instructions advance all of them with each instruction: where one stream is a chain
// of dependent steps, eight independent ones fill the processor. A lane is started, supplied
// with runs of bytes as they are read, and finished; a lane ends whenever its message ends,
// and can be started again on the next message while the others go on.
//
// What MD5 and SHA-1 lanes share is here: gathering each lane's blocks, padding its message
// with the length and writing out its digest. They differ in the block functions, the state
// and the byte order of the words and of the length (see Md5Lanes, Sha1Lanes).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "fileinfo/block_digest.h"
#include "fileinfo/lane_engines.h"
#include "fileinfo/lane_kernels.h"

namespace tessaly {

template <std::size_t StateWords, std::size_t DigestBytes, ByteOrder Order>
class DigestLanes {
 public:
  using Engine = LaneEngine;
  using Digest = std::array<std::uint8_t, DigestBytes>;
  using State = std::array<std::uint32_t, StateWords>;

  static constexpr std::size_t kLaneCount = kDigestLaneWidth;

  DigestLanes(const DigestLanes&) = delete;
  DigestLanes& operator=(const DigestLanes&) = delete;

  Engine ChosenEngine() const { return engine_; }

  // Begins a new message in `lane`; what the lane held is forgotten.
  void Start(std::size_t lane);

  // Stops using `lane` without a digest; its bytes are wiped.
  void Abandon(std::size_t lane) { WipeLane(lane); }

  bool IsStarted(std::size_t lane) const { return lanes_[lane].started; }

  // Gives a started lane its next run of bytes. They are read in place: the caller keeps them
  // readable until Advance names the lane as hungry, or until Finish or Abandon.
  void Supply(std::size_t lane, const void* data, std::size_t count);

  // Hashes the started lanes' supplies side by side until at least one started lane has used
  // all it was given; returns the started lanes that have (bit l for lane l), whose runs the
  // caller may now release. Nothing when no lane is started.
  std::uint32_t Advance();

  // Hashes what is left of the lane's supply, pads the message with its length and gives the
  // digest; the lane is wiped and no longer started.
  Digest Finish(std::size_t lane);

 protected:
  // `stream` is the digest's plain block function of one stream: the Plain engine runs it
  // lane after lane, and every lane's last blocks go through it. `choice` (see
  // ChooseLaneEngine) names the block function that runs all lanes at once, if any.
  DigestLanes(LaneChoice choice, StreamBlocks stream, const State& initial);
  ~DigestLanes();

 private:
  static constexpr std::size_t kBlock = 64;

  struct Lane {
    bool started = false;
    const std::uint8_t* supply = nullptr;
    std::size_t supplyCount = 0;
    std::uint64_t length = 0;      // bytes supplied since Start
    std::uint8_t pending[kBlock];  // the start of a block not yet complete
    std::size_t pendingCount = 0;
  };

  void WipeLane(std::size_t lane);
  void LaneBlocksOneByOne(const std::uint8_t* const* data, std::size_t blockCount);

  Engine engine_;
  StreamBlocks stream_;
  LaneBlocks vectorBlocks_;  // null for the Plain engine
  State initial_;
  // Word w of lane l at state_[w * kLaneCount + l], as the lane block functions take it.
  alignas(32) std::uint32_t state_[StateWords * kLaneCount];
  std::array<Lane, kLaneCount> lanes_;
};

}  // namespace tessaly
