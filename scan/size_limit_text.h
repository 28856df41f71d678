// How the size limit's text (the filters dialog's number field, the command line's
// --max-size-mb) is read as a number.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tessaly {

inline constexpr std::int32_t kSizeLimitMinimum = 1;
inline constexpr std::int32_t kSizeLimitMaximum = 10000000;

// Leading spaces, an optional sign, then a decimal number in the signed 32-bit range or a
// hexadecimal one introduced by "$", "x", "X", "0x" or "0X" whose 32 bits are taken as a
// signed pattern (the sign applies after). Nothing may follow. Any other text reads as
// `minimum`. The value is not brought into range here.
std::int32_t ReadSizeLimitText(std::string_view text, std::int32_t minimum = kSizeLimitMinimum);

// The same forms, but a text that is not one of them gives nothing instead of the minimum,
// for callers that refuse such a text rather than read it as 1.
std::optional<std::int32_t> ParseSizeLimitText(std::string_view text);

// The value the field settles on once it is left: brought to the nearer bound.
std::int32_t ClampSizeLimit(std::int32_t value);

}  // namespace tessaly
