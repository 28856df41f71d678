/*
 * Packs a digest and the matched rule indexes into one candidate text and takes it apart again, so
 * that a single string carries both.
 */
#include "scan/content_rules.h"

#include <charconv>

namespace tessaly {

namespace {
// Neither a digest's hexadecimal text nor a rule's index holds it.
constexpr char kSeparator = ';';
}  // namespace

std::string RulesCandidate(std::string_view digest, const std::vector<std::uint32_t>& rules) {
  std::string text(digest);
  for (const std::uint32_t rule : rules) {
    text += kSeparator;
    text += std::to_string(rule);
  }
  return text;
}

// "AB;3;17" gives the digest "AB" and the rules 3 and 17; without a separator the whole text is
// the digest.
RulesCandidateParts SplitRulesCandidate(std::string_view candidate) {
  RulesCandidateParts parts;
  std::size_t end = candidate.find(kSeparator);
  parts.digest = std::string(candidate.substr(0, end));
  while (end != std::string_view::npos) {
    const std::size_t begin = end + 1;
    end = candidate.find(kSeparator, begin);
    const std::string_view number =
        candidate.substr(begin, end == std::string_view::npos ? end : end - begin);
    std::uint32_t index = 0;
    const auto [at, error] = std::from_chars(number.data(), number.data() + number.size(), index);
    // A part that is empty, overflows or has trailing characters, such as "3x", is dropped without
    // a word.
    if (error == std::errc() && at == number.data() + number.size()) parts.rules.push_back(index);
  }
  return parts;
}

}  // namespace tessaly
