// Bounds on a file's size in bytes, read from texts with units as a user types them ("10k",
// "5M", "1G"). They stand beside the size limit in MiB that the window has always had.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessaly {

struct SizeBounds {
  std::optional<std::uint64_t> atLeast;  // a file of exactly this size is kept
  std::optional<std::uint64_t> atMost;   // and so is one of exactly this size

  bool Active() const { return atLeast.has_value() || atMost.has_value(); }
  bool Contains(std::uint64_t size) const {
    return (!atLeast || size >= *atLeast) && (!atMost || size <= *atMost);
  }
  // A minimum above the maximum, which no size meets.
  bool Contradictory() const { return atLeast && atMost && *atLeast > *atMost; }
};

inline constexpr char kSizeTextForms[] =
    "a whole number of bytes, or one followed by a unit of 1024 bytes and its powers: k, M, G "
    "or T (10k, 5M, 1G; also written Ki, KiB, KB), or b for bytes";

// A whole number, then an optional unit whatever its case: b (bytes), k, m, g or t (1024 to
// the power 1 to 4), each of the four also with "b", "i" or "ib" after it. Nothing when the
// text is none of these or the size does not fit 64 bits.
std::optional<std::uint64_t> ParseSizeText(std::string_view text);

// The size as a short text with the largest unit that divides it ("10k", "5M", "1000"), as
// the summary names a bound.
std::string SizeText(std::uint64_t bytes);

}  // namespace tessaly
