/*
 * Turns typed patterns into compiled masks with two flags, then tests an entry against them in the
 * order added until one matches. Patterns from a line list or a file pass through the same step as
 * a single one. Adding stops at the first refusal, and patterns taken before it stay in force.
 */
#include "scan/exclusions.h"

#include "platform/path_rules.h"
#include "platform/whole_file.h"
#include "scan/unicode_text.h"

namespace tessaly {

namespace {

bool IsSeparator(char c) { return c == '/' || c == platform::kPathSeparator; }

}  // namespace

std::string Exclusions::Add(std::string_view given) {
  if (given.empty()) return "an empty pattern would leave out nothing it could name";
  std::string pattern(given);
  // The outer separators become flags and leave the mask: "/build/" compiles as "build", for
  // folders only and matched by path only, so it excludes the folder "build" but not "src/build".
  const bool foldersOnly = IsSeparator(pattern.back());
  if (foldersOnly) pattern.pop_back();
  const bool anchored = !pattern.empty() && IsSeparator(pattern.front());
  if (anchored) pattern.erase(0, 1);
  if (pattern.empty()) return "a pattern of separators alone names nothing";
  bool inside = false;
  // Typed with "/" on every system; the walk's paths use the system's own separator.
  for (char& c : pattern) {
    if (IsSeparator(c)) {
      c = platform::kPathSeparator;
      inside = true;
    }
  }
  try {
    // The mask is compiled before anything is stored, so a refused pattern enters neither list and
    // the two stay in step.
    patterns_.push_back(Pattern{TMask(Utf8ToUtf16(pattern)), foldersOnly, anchored || inside});
  } catch (const InvalidPatternError& error) {
    return error.what();
  }
  given_.emplace_back(given);
  return {};
}

std::string Exclusions::AddLines(std::string_view content) {
  std::size_t lineNumber = 0;
  while (!content.empty()) {
    // Blank lines and remarks count too, so the number told is the line's place in the file.
    ++lineNumber;
    const std::size_t end = content.find('\n');
    std::string_view line = content.substr(0, end);
    content = end == std::string_view::npos ? std::string_view() : content.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find_first_not_of(" \t") == std::string_view::npos || line.front() == '#') continue;
    if (std::string fault = Add(line); !fault.empty()) {
      return "line " + std::to_string(lineNumber) + ": " + fault;
    }
  }
  return {};
}

std::string Exclusions::AddFile(const std::string& path) {
  std::string content, reason;
  if (!platform::ReadWholeFile(path, content, reason, kLargestExclusionFile)) return reason;
  return AddLines(content);
}

bool Exclusions::Excludes(std::string_view name, std::string_view relativePath, bool folder) const {
  // Below the searched folder's own entries the path says more than the name.
  const bool deeper = relativePath.size() > name.size();
  for (const Pattern& pattern : patterns_) {
    if (pattern.foldersOnly && !folder) continue;
    if (!pattern.pathOnly && pattern.mask.MatchesUtf8(name)) return true;
    if ((deeper || pattern.pathOnly) && pattern.mask.MatchesUtf8(relativePath)) return true;
  }
  return false;
}

}  // namespace tessaly
