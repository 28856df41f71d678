/*
 * Converts between byte counts and short texts with 1024-based units. Parsing reads the digits,
 * then the unit, and refuses whatever would overflow 64 bits; formatting divides only while
 * nothing is lost, so its texts parse back to the same size.
 */
#include "scan/size_bounds.h"

#include <limits>

namespace tessaly {

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// The power of 1024 a unit stands for, or -1 for a text that is no unit.
int UnitPower(std::string_view unit) {
  if (unit.empty()) return 0;
  if (unit.size() == 1 && Lower(unit[0]) == 'b') return 0;
  constexpr std::string_view kPrefixes = "kmgt";
  // The position gives the power: 'm' is at 1, so it stands for 1024 squared.
  const std::size_t prefix = kPrefixes.find(Lower(unit[0]));
  if (prefix == std::string_view::npos) return -1;
  std::string rest;
  for (char c : unit.substr(1)) rest += Lower(c);
  if (rest.empty() || rest == "b" || rest == "i" || rest == "ib") {
    return static_cast<int>(prefix) + 1;
  }
  return -1;
}

}  // namespace

std::optional<std::uint64_t> ParseSizeText(std::string_view text) {
  constexpr std::uint64_t kLargest = std::numeric_limits<std::uint64_t>::max();
  std::size_t at = 0;
  std::uint64_t number = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
    const auto digit = static_cast<std::uint64_t>(text[at++] - '0');
    // Tested before multiplying, as unsigned overflow would wrap unnoticed: after
    // 1844674407370955161 a digit 5 still fits and a 6 does not.
    if (number > (kLargest - digit) / 10) return std::nullopt;
    number = number * 10 + digit;
  }
  if (at == 0) return std::nullopt;
  const int power = UnitPower(text.substr(at));
  if (power < 0) return std::nullopt;
  for (int i = 0; i < power; ++i) {
    if (number > kLargest / 1024) return std::nullopt;
    number *= 1024;
  }
  return number;
}

std::string SizeText(std::uint64_t bytes) {
  static constexpr char kUnits[] = {'k', 'M', 'G', 'T'};
  // Zero divides evenly for ever and would otherwise come out as "0T".
  if (bytes == 0) return "0";
  int power = 0;
  // 10240 becomes "10k", while 1536 leaves a remainder and stays "1536". The limit of 4 keeps the
  // unit index inside kUnits.
  while (power < 4 && bytes % 1024 == 0) {
    bytes /= 1024;
    ++power;
  }
  std::string text = std::to_string(bytes);
  if (power > 0) text += kUnits[power - 1];
  return text;
}

}  // namespace tessaly
