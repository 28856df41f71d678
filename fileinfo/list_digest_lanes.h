// The digests a digest list needs, for eight files at once: MD5 lanes, SHA-1 lanes or both,
// fed with the same pieces, so that each file is still read once whichever kinds its list
// holds. A list that also holds SHA-256 digests gets each lane's SHA-256 as one stream of its
// own, fed the same pieces as they arrive: the SHA instructions run one stream at full speed,
// and the lanes still take the MD5 or SHA-1 work off it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "fileinfo/file_hashes.h"
#include "fileinfo/md5_lanes.h"
#include "fileinfo/sha1_lanes.h"

namespace tessaly {

class ListDigestLanes {
 public:
  static constexpr std::size_t kLaneCount = kDigestLaneWidth;
  using Digest = FileDigests;

  // The lanes compute the kinds in `kinds`; at least MD5 or SHA-1 (else there is nothing for
  // the lanes to do).
  explicit ListDigestLanes(DigestSet kinds, LaneEngine engine = LaneEngine::Automatic);

  // As DigestLanes has them, for every kind at once.
  void Start(std::size_t lane);
  void Abandon(std::size_t lane);
  void Supply(std::size_t lane, const void* data, std::size_t count);
  std::uint32_t Advance();
  FileDigests Finish(std::size_t lane);

 private:
  std::optional<Md5Lanes> md5_;
  std::optional<Sha1Lanes> sha1_;
  std::array<std::optional<Sha256>, kLaneCount> sha256_;
};

}  // namespace tessaly
