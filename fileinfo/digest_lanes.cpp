#include "fileinfo/digest_lanes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "fileinfo/secure_wipe.h"

namespace tessaly {

template <std::size_t StateWords, std::size_t DigestBytes, ByteOrder Order>
DigestLanes<StateWords, DigestBytes, Order>::DigestLanes(LaneChoice choice, StreamBlocks stream,
                                                         const State& initial)
    : engine_(choice.engine), stream_(stream), vectorBlocks_(choice.blocks), initial_(initial) {
  SecureWipe(state_, sizeof state_);
  for (std::size_t l = 0; l < kLaneCount; ++l) WipeLane(l);
}

template <std::size_t StateWords, std::size_t DigestBytes, ByteOrder Order>
DigestLanes<StateWords, DigestBytes, Order>::~DigestLanes() {
  SecureWipe(state_, sizeof state_);
  for (std::size_t l = 0; l < kLaneCount; ++l) WipeLane(l);
}

template <std::size_t StateWords, std::size_t DigestBytes, ByteOrder Order>
void DigestLanes<StateWords, DigestBytes, Order>::WipeLane(std::size_t lane) {
  Lane& l = lanes_[lane];
  SecureWipe(l.pending, sizeof l.pending);
  for (std::size_t w = 0; w < StateWords; ++w) state_[w * kLaneCount + lane] = 0;
  l = Lane{};
}

template <std::size_t StateWords, std::size_t DigestBytes, ByteOrder Order>
void DigestLanes<StateWords, DigestBytes, Order>::Start(std::size_t lane) {
  WipeLane(lane);
  for (std::size_t w = 0; w < StateWords; ++w) state_[w * kLaneCount + lane] = initial_[w];
  lanes_[lane].started = true;
}

template <std::size_t StateWords, std::size_t DigestBytes, ByteOrder Order>
void DigestLanes<StateWords, DigestBytes, Order>::Supply(std::size_t lane, const void* data,
                                                         std::size_t count) {
  Lane& l = lanes_[lane];
  l.supply = static_cast<const std::uint8_t*>(data);
  l.supplyCount = count;
  l.length += count;
}

// The reference for the vector block functions: the same lanes, one after the other.
template <std::size_t StateWords, std::size_t DigestBytes, ByteOrder Order>
void DigestLanes<StateWords, DigestBytes, Order>::LaneBlocksOneByOne(
    const std::uint8_t* const* data, std::size_t blockCount) {
  for (std::size_t l = 0; l < kLaneCount; ++l) {
    std::uint32_t words[StateWords];
    for (std::size_t w = 0; w < StateWords; ++w) words[w] = state_[w * kLaneCount + l];
    stream_(words, data[l], blockCount);
    for (std::size_t w = 0; w < StateWords; ++w) state_[w * kLaneCount + l] = words[w];
  }
}

template <std::size_t StateWords, std::size_t DigestBytes, ByteOrder Order>
std::uint32_t DigestLanes<StateWords, DigestBytes, Order>::Advance() {
  for (;;) {
    std::uint32_t hungry = 0;
    std::size_t run = SIZE_MAX;
    const std::uint8_t* blocks[kLaneCount] = {};
    const std::uint8_t* anyBlocks = nullptr;
    for (std::size_t i = 0; i < kLaneCount; ++i) {
      Lane& l = lanes_[i];
      if (!l.started) continue;
      if (l.pendingCount > 0 || l.supplyCount < kBlock) {
        // A block that straddles two runs is gathered in the lane's own buffer first.
        const std::size_t take = std::min(l.supplyCount, kBlock - l.pendingCount);
        std::memcpy(l.pending + l.pendingCount, l.supply, take);
        l.pendingCount += take;
        l.supply += take;
        l.supplyCount -= take;
        if (l.pendingCount < kBlock) {
          hungry |= 1u << i;
          continue;
        }
        blocks[i] = l.pending;
        run = 1;
      } else {
        blocks[i] = l.supply;
        run = std::min(run, l.supplyCount / kBlock);
      }
      anyBlocks = blocks[i];
    }
    if (hungry != 0 || anyBlocks == nullptr) return hungry;
    // Idle lanes read some started lane's blocks; what they compute is never used.
    for (std::size_t i = 0; i < kLaneCount; ++i) {
      if (blocks[i] == nullptr) blocks[i] = anyBlocks;
    }
    if (vectorBlocks_ != nullptr) {
      vectorBlocks_(state_, blocks, run);
    } else {
      LaneBlocksOneByOne(blocks, run);
    }
    for (std::size_t i = 0; i < kLaneCount; ++i) {
      Lane& l = lanes_[i];
      if (!l.started) continue;
      if (blocks[i] == l.pending) {
        l.pendingCount = 0;
      } else {
        l.supply += run * kBlock;
        l.supplyCount -= run * kBlock;
      }
    }
  }
}

template <std::size_t StateWords, std::size_t DigestBytes, ByteOrder Order>
auto DigestLanes<StateWords, DigestBytes, Order>::Finish(std::size_t lane) -> Digest {
  Lane& l = lanes_[lane];
  std::uint32_t words[StateWords];
  for (std::size_t w = 0; w < StateWords; ++w) words[w] = state_[w * kLaneCount + lane];

  // The tail goes through the plain block function of one stream: it is at most the rest of
  // one run and the padding, one or two blocks.
  auto feed = [&](const std::uint8_t* in, std::size_t count) {
    while (count > 0) {
      if (l.pendingCount == 0 && count >= kBlock) {
        const std::size_t whole = count / kBlock;
        stream_(words, in, whole);
        in += whole * kBlock;
        count -= whole * kBlock;
        continue;
      }
      const std::size_t take = std::min(count, kBlock - l.pendingCount);
      std::memcpy(l.pending + l.pendingCount, in, take);
      l.pendingCount += take;
      in += take;
      count -= take;
      if (l.pendingCount == kBlock) {
        stream_(words, l.pending, 1);
        l.pendingCount = 0;
      }
    }
  };
  feed(l.supply, l.supplyCount);
  l.supplyCount = 0;

  const std::uint64_t bitLength = l.length * 8;
  const std::uint8_t padding[kBlock] = {0x80};
  feed(padding, (l.pendingCount < 56 ? 56 : 120) - l.pendingCount);
  std::uint8_t lengthBytes[8];
  for (int i = 0; i < 8; ++i) {
    const int shift = Order == ByteOrder::LittleEndian ? 8 * i : 56 - 8 * i;
    lengthBytes[i] = static_cast<std::uint8_t>(bitLength >> shift);
  }
  feed(lengthBytes, 8);

  Digest digest{};
  for (std::size_t i = 0; i < DigestBytes; ++i) {
    const int shift = Order == ByteOrder::LittleEndian ? 8 * (i % 4) : 24 - 8 * (i % 4);
    digest[i] = static_cast<std::uint8_t>(words[i / 4] >> shift);
  }
  SecureWipe(words, sizeof words);
  WipeLane(lane);
  return digest;
}

// The digests that run in lanes.
template class DigestLanes<4, 16, ByteOrder::LittleEndian>;  // MD5
template class DigestLanes<5, 20, ByteOrder::BigEndian>;     // SHA-1

}  // namespace tessaly
