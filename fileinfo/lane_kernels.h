// The block functions behind the digest lanes (Md5Lanes, Sha1Lanes). A lane block function
// advances eight states of one digest by the same number of blocks, every lane reading its
// own message.
#pragma once

#include <cstddef>
#include <cstdint>

// The 8-lane code needs x86-64's sixteen wide registers. It is left out of Windows builds:
// there the compiler cannot keep the stack aligned to 32 bytes for spilled wide registers.
#if defined(__x86_64__) && !defined(_WIN32)
#define TESSALY_AVX2_LANES 1
#endif

// The lanes through the SHA instructions keep four streams' states and schedules in the
// sixteen 128-bit registers of x86-64 (a 32-bit build has eight).
#if defined(__x86_64__)
#define TESSALY_SHA_LANES 1
#endif

namespace tessaly {

inline constexpr std::size_t kDigestLaneWidth = 8;

// `state` holds word w of lane l at state[w * kDigestLaneWidth + l]; data[l] points at lane
// l's next `blockCount` blocks of 64 bytes.
using LaneBlocks = void (*)(std::uint32_t* state, const std::uint8_t* const* data,
                            std::size_t blockCount);

// A block function of one stream: `state` holds its words in order.
using StreamBlocks = void (*)(std::uint32_t* state, const std::uint8_t* data,
                              std::size_t blockCount);

#ifdef TESSALY_AVX2_LANES
// All eight streams at once in 256-bit registers; only where Avx2LanesAvailable().
void Md5Avx2LaneBlocks(std::uint32_t* state, const std::uint8_t* const* data,
                       std::size_t blockCount);
// The same in 256-bit registers with AVX-512's rotation and three-word functions; only where
// Avx512LanesAvailable().
void Md5Avx512LaneBlocks(std::uint32_t* state, const std::uint8_t* const* data,
                         std::size_t blockCount);
void Sha1Avx2LaneBlocks(std::uint32_t* state, const std::uint8_t* const* data,
                        std::size_t blockCount);
#endif

#ifdef TESSALY_SHA_LANES
// The eight streams through the SHA instructions, several side by side; only where
// ShaLanesAvailable().
void Sha1ShaInstructionLaneBlocks(std::uint32_t* state, const std::uint8_t* const* data,
                                  std::size_t blockCount);
#endif

// The plain block functions of one stream (md5.cpp, sha1.cpp): the lanes' reference, and what
// finishes each lane's message.
void Md5Blocks(std::uint32_t* state, const std::uint8_t* data, std::size_t blockCount);
void Sha1PlainBlocks(std::uint32_t* state, const std::uint8_t* data, std::size_t blockCount);

}  // namespace tessaly
