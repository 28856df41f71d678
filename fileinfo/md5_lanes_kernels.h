// The block functions behind Md5Lanes. Each advances eight MD5 states by the same number of
// blocks, every lane reading its own message.
#pragma once

#include <cstddef>
#include <cstdint>

// The 8-lane code needs x86-64's sixteen wide registers. It is left out of Windows builds:
// there the compiler cannot keep the stack aligned to 32 bytes for spilled wide registers.
#if defined(__x86_64__) && !defined(_WIN32)
#define TESSALY_MD5_AVX2_LANES 1
#endif

namespace tessaly {

inline constexpr std::size_t kMd5LaneWidth = 8;

// `state` holds word w of lane l at state[w * kMd5LaneWidth + l]; data[l] points at lane l's
// next `blockCount` blocks of 64 bytes.
using Md5LaneBlocks = void (*)(std::uint32_t* state, const std::uint8_t* const* data,
                               std::size_t blockCount);

// One stream at a time with the plain block function; the reference for the others.
void Md5PlainLaneBlocks(std::uint32_t* state, const std::uint8_t* const* data,
                        std::size_t blockCount);

#ifdef TESSALY_MD5_AVX2_LANES
// All eight streams at once in 256-bit registers; only where Avx2LanesAvailable().
void Md5Avx2LaneBlocks(std::uint32_t* state, const std::uint8_t* const* data,
                       std::size_t blockCount);
#endif

// The plain block function of one stream (md5.cpp).
void Md5Blocks(std::uint32_t* state, const std::uint8_t* data, std::size_t blockCount);

}  // namespace tessaly
