// Several MD5 messages hashed side by side, each in a lane of its own, so that the vector
// instructions advance all of them with each instruction: where one MD5 stream is a chain of
// dependent steps, eight independent ones fill the processor. A lane is started, supplied with
// runs of bytes as they are read, and finished; a lane ends whenever its message ends, and can
// be started again on the next message while the others go on.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "fileinfo/md5.h"
#include "fileinfo/md5_lanes_kernels.h"

namespace tessaly {

class Md5Lanes {
 public:
  // Which block function runs the lanes; Automatic takes the vector one where the processor
  // has it (see vector_instructions.h). Plain runs the same lanes one after the other.
  enum class Engine { Automatic, Plain, Avx2 };

  static constexpr std::size_t kLaneCount = kMd5LaneWidth;

  explicit Md5Lanes(Engine engine = Engine::Automatic);
  ~Md5Lanes();
  Md5Lanes(const Md5Lanes&) = delete;
  Md5Lanes& operator=(const Md5Lanes&) = delete;

  // True when this processor runs `engine` (Automatic and Plain always).
  static bool EngineAvailable(Engine engine);

  // True when Automatic gives vector lanes, so that hashing several files at once pays; with
  // the plain block function, one file after the other is as fast and holds less.
  static bool VectorLanesAvailable();

  Engine ChosenEngine() const { return engine_; }

  // Begins a new message in `lane`; what the lane held is forgotten.
  void Start(std::size_t lane);

  // Stops using `lane` without a digest; its bytes are wiped.
  void Abandon(std::size_t lane);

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
  Md5::Digest Finish(std::size_t lane);

 private:
  struct Lane {
    bool started = false;
    const std::uint8_t* supply = nullptr;
    std::size_t supplyCount = 0;
    std::uint64_t length = 0;  // bytes supplied since Start
    std::uint8_t pending[64];  // the start of a block not yet complete
    std::size_t pendingCount = 0;
  };

  void WipeLane(std::size_t lane);

  Engine engine_;
  Md5LaneBlocks blocks_;
  // Word w of lane l at state_[w * kLaneCount + l], as the block functions take it.
  alignas(32) std::uint32_t state_[4 * kLaneCount];
  std::array<Lane, kLaneCount> lanes_;
};

}  // namespace tessaly
