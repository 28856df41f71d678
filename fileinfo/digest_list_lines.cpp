#include "fileinfo/digest_list_lines.h"

#include <algorithm>
#include <cctype>

#include "fileinfo/digest_list.h"
#include "fileinfo/hex_text.h"

namespace tessaly {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimmedBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool KnownLength(std::size_t digits) {
  return digits == 32 || digits == 40 || digits == 64 || digits == 128;
}

ListLine Digest(std::string_view hex, std::string description) {
  ListLine line;
  if (KnownLength(hex.size())) {
    line.form = ListLine::Form::Digest;
    line.hex = hex;
    line.description = std::move(description);
  } else if (std::string kind = UnsupportedKindOfLength(hex.size()); !kind.empty()) {
    line.form = ListLine::Form::Unsupported;
    line.unsupportedKind = std::move(kind);
  }
  return line;
}

// "digest", "digest  name", "digest *name", "\digest  escaped-name", "digest;description".
// A checksum tool's file name is where the list's maker found the file, not what it is: only
// an explicit description travels with the digest.
ListLine ChecksumLine(std::string_view line) {
  if (!line.empty() && line.front() == '\\') line.remove_prefix(1);
  std::size_t end = 0;
  while (end < line.size() && HexDigitValue(line[end]) >= 0) ++end;
  if (end == 0) return {};
  const std::string_view hex = line.substr(0, end);
  if (end == line.size()) return Digest(hex, {});
  const char after = line[end];
  std::string_view rest = line.substr(end + 1);
  if (after == ';' || after == ',') return Digest(hex, std::string(TrimmedBlanks(rest)));
  if (!IsBlank(after)) return {};
  return Digest(hex, {});
}

std::string UpperNoDash(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c != '-' && c != '_') out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return out;
}

// "ALGO (name) = digest", as BSD tools and `--tag` write it, or "ALGO(name)= digest". A
// leading backslash says the name is escaped (a backslash or line end in it), which the
// digest does not care for: the name is not read.
ListLine BsdLine(std::string_view line) {
  if (line.starts_with('\\')) line.remove_prefix(1);
  const std::size_t open = line.find('(');
  const std::size_t equals = line.rfind('=');
  if (open == std::string_view::npos || equals == std::string_view::npos || equals < open) {
    return {};
  }
  const std::size_t close = line.rfind(')', equals);
  if (close == std::string_view::npos || close < open) return {};
  const std::string_view algorithm = TrimmedBlanks(line.substr(0, open));
  if (algorithm.empty() || !TrimmedBlanks(line.substr(close + 1, equals - close - 1)).empty() ||
      !std::all_of(algorithm.begin(), algorithm.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '/';
      })) {
    return {};
  }
  const std::string_view hex = TrimmedBlanks(line.substr(equals + 1));
  if (!IsHexText(hex)) return {};
  const std::string kind = UpperNoDash(algorithm);
  const bool matchesLength =
      (kind == "MD5" && hex.size() == 32) || (kind == "SHA1" && hex.size() == 40) ||
      (kind == "SHA256" && hex.size() == 64) || (kind == "SHA512" && hex.size() == 128);
  if (matchesLength) return Digest(hex, {});
  if (kind == "MD5" || kind == "SHA1" || kind == "SHA256" || kind == "SHA512") return {};
  ListLine unsupported;
  unsupported.form = ListLine::Form::Unsupported;
  unsupported.unsupportedKind = std::string(algorithm);
  return unsupported;
}

}  // namespace

ListLine ReadListLine(std::string_view line) {
  const std::string_view trimmed = TrimmedBlanks(line);
  if (trimmed.empty() || trimmed.front() == '#') {
    ListLine skipped;
    skipped.form = ListLine::Form::Skipped;
    return skipped;
  }
  // Leading blanks belong to no form's name; trailing ones may, so only the front is cut.
  std::string_view content = line;
  while (!content.empty() && IsBlank(content.front())) content.remove_prefix(1);
  if (ListLine checksum = ChecksumLine(content); checksum.form != ListLine::Form::NotADigest) {
    return checksum;
  }
  return BsdLine(content);
}

}  // namespace tessaly
