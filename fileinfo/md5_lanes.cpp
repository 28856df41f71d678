#include "fileinfo/md5_lanes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "fileinfo/secure_wipe.h"
#include "fileinfo/vector_instructions.h"

namespace tessaly {

namespace {

constexpr std::uint32_t kInitialState[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
constexpr std::size_t kBlock = 64;

Md5Lanes::Engine ResolveEngine(Md5Lanes::Engine engine) {
  if (engine == Md5Lanes::Engine::Plain) return engine;
  if (Md5Lanes::EngineAvailable(Md5Lanes::Engine::Avx2)) return Md5Lanes::Engine::Avx2;
  return Md5Lanes::Engine::Plain;
}

Md5LaneBlocks BlockFunctionOf(Md5Lanes::Engine engine) {
#ifdef TESSALY_MD5_AVX2_LANES
  if (engine == Md5Lanes::Engine::Avx2) return Md5Avx2LaneBlocks;
#else
  (void)engine;
#endif
  return Md5PlainLaneBlocks;
}

}  // namespace

void Md5PlainLaneBlocks(std::uint32_t* state, const std::uint8_t* const* data,
                        std::size_t blockCount) {
  for (std::size_t l = 0; l < kMd5LaneWidth; ++l) {
    std::uint32_t words[4];
    for (std::size_t w = 0; w < 4; ++w) words[w] = state[w * kMd5LaneWidth + l];
    Md5Blocks(words, data[l], blockCount);
    for (std::size_t w = 0; w < 4; ++w) state[w * kMd5LaneWidth + l] = words[w];
  }
}

bool Md5Lanes::EngineAvailable(Engine engine) {
  return engine != Engine::Avx2 || Avx2LanesAvailable();
}

bool Md5Lanes::VectorLanesAvailable() { return ResolveEngine(Engine::Automatic) != Engine::Plain; }

// Asking for an engine the processor lacks gives the plain one, as the SHA digests do.
Md5Lanes::Md5Lanes(Engine engine)
    : engine_(ResolveEngine(engine)), blocks_(BlockFunctionOf(engine_)) {
  SecureWipe(state_, sizeof state_);
  for (std::size_t l = 0; l < kLaneCount; ++l) WipeLane(l);
}

Md5Lanes::~Md5Lanes() {
  SecureWipe(state_, sizeof state_);
  for (std::size_t l = 0; l < kLaneCount; ++l) WipeLane(l);
}

void Md5Lanes::WipeLane(std::size_t lane) {
  Lane& l = lanes_[lane];
  SecureWipe(l.pending, sizeof l.pending);
  for (std::size_t w = 0; w < 4; ++w) state_[w * kLaneCount + lane] = 0;
  l = Lane{};
}

void Md5Lanes::Start(std::size_t lane) {
  WipeLane(lane);
  for (std::size_t w = 0; w < 4; ++w) state_[w * kLaneCount + lane] = kInitialState[w];
  lanes_[lane].started = true;
}

void Md5Lanes::Abandon(std::size_t lane) { WipeLane(lane); }

void Md5Lanes::Supply(std::size_t lane, const void* data, std::size_t count) {
  Lane& l = lanes_[lane];
  l.supply = static_cast<const std::uint8_t*>(data);
  l.supplyCount = count;
  l.length += count;
}

std::uint32_t Md5Lanes::Advance() {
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
    blocks_(state_, blocks, run);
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

Md5::Digest Md5Lanes::Finish(std::size_t lane) {
  Lane& l = lanes_[lane];
  std::uint32_t words[4];
  for (std::size_t w = 0; w < 4; ++w) words[w] = state_[w * kLaneCount + lane];

  // The tail goes through the plain block function: it is at most the rest of one run and
  // the padding, one or two blocks.
  auto feed = [&](const std::uint8_t* in, std::size_t count) {
    while (count > 0) {
      if (l.pendingCount == 0 && count >= kBlock) {
        const std::size_t whole = count / kBlock;
        Md5Blocks(words, in, whole);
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
        Md5Blocks(words, l.pending, 1);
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
  for (int i = 0; i < 8; ++i) lengthBytes[i] = static_cast<std::uint8_t>(bitLength >> (8 * i));
  feed(lengthBytes, 8);

  Md5::Digest digest{};
  for (std::size_t i = 0; i < digest.size(); ++i) {
    digest[i] = static_cast<std::uint8_t>(words[i / 4] >> (8 * (i % 4)));
  }
  SecureWipe(words, sizeof words);
  WipeLane(lane);
  return digest;
}

}  // namespace tessaly
