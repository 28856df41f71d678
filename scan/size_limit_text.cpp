/*
 * Reads a signed 32-bit size limit from decimal or hexadecimal text, with a fallback for
 * unreadable text and a separate clamp to the permitted range. The fallback does not clamp, so a
 * caller that needs the range applies ClampSizeLimit itself.
 */
#include "scan/size_limit_text.h"

#include <algorithm>

namespace tessaly {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::int32_t> ParseSizeLimitText(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  // Only leading spaces and one sign are skipped; a space after the sign or the number makes the
  // text unreadable.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::string_view rest = text.substr(i);
  if (rest.empty()) return std::nullopt;

  std::size_t prefix = 0;
  if (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X') {
    prefix = 1;
  } else if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
    prefix = 2;
  }
  if (prefix > 0) {
    std::string_view digits = rest.substr(prefix);
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
      const int d = HexDigit(c);
      if (d < 0) return std::nullopt;
      value = value * 16 + static_cast<std::uint64_t>(d);
      // Checked after each digit, so the 64-bit value cannot overflow however long the text is.
      if (value > 0xFFFFFFFFull) return std::nullopt;
    }
    std::uint32_t bits = static_cast<std::uint32_t>(value);
    // Hexadecimal text gives a bit pattern, negated modulo 2^32: "$FFFFFFFF" and "-$1" both yield
    // -1.
    if (negative) bits = 0u - bits;
    return static_cast<std::int32_t>(bits);
  }

  std::int64_t value = 0;
  for (char c : rest) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // One more than the largest positive value passes here, because "-2147483648" is valid; the
    // check after the sign is applied refuses it without the minus.
    if (value > 2147483648LL) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > 2147483647LL) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

std::int32_t ReadSizeLimitText(std::string_view text, std::int32_t minimum) {
  return ParseSizeLimitText(text).value_or(minimum);
}

std::int32_t ClampSizeLimit(std::int32_t value) {
  return std::clamp(value, kSizeLimitMinimum, kSizeLimitMaximum);
}

}  // namespace tessaly
