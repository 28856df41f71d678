#include "fileinfo/digest_list.h"

#include "fileinfo/hex_text.h"

namespace tessaly {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

template <typename Set>
bool AddDigest(Set& set, std::string_view hex) {
  typename Set::key_type digest;
  if (!ParseHex(hex, digest)) return false;
  set.insert(digest);
  return true;
}

template <typename Set, typename Digest>
bool Holds(const Set& set, const std::optional<Digest>& digest) {
  return digest && set.count(*digest) > 0;
}

}  // namespace

bool DigestList::AddLine(std::string_view line) {
  std::size_t at = 0;
  while (at < line.size() && IsBlank(line[at])) ++at;
  if (at == line.size() || line[at] == '#') return true;
  // The checksum tools mark with a backslash a line whose file name they escaped.
  if (line[at] == '\\') ++at;
  std::size_t end = at;
  while (end < line.size() && HexDigitValue(line[end]) >= 0) ++end;
  if (end < line.size() && !IsBlank(line[end])) return false;
  const std::string_view hex = line.substr(at, end - at);
  switch (hex.size()) {
    case 2 * Md5::kDigestSize:
      return AddDigest(md5_, hex);
    case 2 * Sha1::kDigestSize:
      return AddDigest(sha1_, hex);
    case 2 * Sha256::kDigestSize:
      return AddDigest(sha256_, hex);
    default:
      return false;
  }
}

DigestSet DigestList::KindsPresent() const {
  return {.md5 = !md5_.empty(), .sha1 = !sha1_.empty(), .sha256 = !sha256_.empty()};
}

std::string DigestList::MatchedDigest(const FileDigests& digests) const {
  if (Holds(sha256_, digests.sha256)) return UpperHex(*digests.sha256);
  if (Holds(sha1_, digests.sha1)) return UpperHex(*digests.sha1);
  if (Holds(md5_, digests.md5)) return UpperHex(*digests.md5);
  return "";
}

DigestListParse ParseDigestList(std::string_view text) {
  DigestListParse parse;
  std::size_t lineNumber = 0;
  while (!text.empty()) {
    ++lineNumber;
    const std::size_t newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!parse.list.AddLine(line)) {
      parse.badLine = lineNumber;
      return parse;
    }
  }
  return parse;
}

}  // namespace tessaly
