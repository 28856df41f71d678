#include "fileinfo/digest_list.h"

#include "fileinfo/digest_list_lines.h"
#include "fileinfo/hex_text.h"

namespace tessaly {

namespace {

enum class Insertion { NotHex, New, Known };

template <typename Map>
Insertion Insert(Map& map, std::string_view hex, std::size_t indicator) {
  typename Map::key_type digest;
  if (!ParseHex(hex, digest)) return Insertion::NotHex;
  return map.emplace(digest, indicator).second ? Insertion::New : Insertion::Known;
}

template <typename Map, typename Digest>
bool Holds(const Map& map, const std::optional<Digest>& digest) {
  return digest && map.count(*digest) > 0;
}

template <typename Map>
const ListIndicator* Find(const Map& map, std::string_view hex,
                          const std::vector<ListIndicator>& indicators) {
  typename Map::key_type digest;
  if (!ParseHex(hex, digest)) return nullptr;
  const auto found = map.find(digest);
  return found == map.end() ? nullptr : &indicators[found->second];
}

}  // namespace

std::string UnsupportedKindOfLength(std::size_t hexDigits) {
  switch (hexDigits) {
    case 96:
      return "SHA-384";
    default:
      return {};
  }
}

bool DigestList::AddLine(std::string_view line) {
  std::string unsupportedKind;
  return AddLine(line, 0, unsupportedKind) == Outcome::Added;
}

DigestList::Outcome DigestList::AddLine(std::string_view line, std::size_t lineNumber,
                                        std::string& unsupportedKind) {
  const ListLine read = ReadListLine(line);
  switch (read.form) {
    case ListLine::Form::Skipped:
      return Outcome::Added;
    case ListLine::Form::NotADigest:
      return Outcome::NotADigest;
    case ListLine::Form::Unsupported:
      unsupportedKind = read.unsupportedKind;
      return Outcome::Unsupported;
    case ListLine::Form::Digest:
      break;
  }
  return AddDigest(read.hex, {lineNumber, {}, read.description}, unsupportedKind);
}

DigestList::Outcome DigestList::AddDigest(std::string_view hex, ListIndicator indicator,
                                          std::string& unsupportedKind) {
  const std::size_t index = indicators_.size();
  Insertion insertion = Insertion::NotHex;
  switch (hex.size()) {
    case 2 * Md5::kDigestSize:
      insertion = Insert(md5_, hex, index);
      break;
    case 2 * Sha1::kDigestSize:
      insertion = Insert(sha1_, hex, index);
      break;
    case 2 * Sha256::kDigestSize:
      insertion = Insert(sha256_, hex, index);
      break;
    case 2 * platform::Sha512Digest::kDigestSize:
      insertion = Insert(sha512_, hex, index);
      break;
    default:
      unsupportedKind = UnsupportedKindOfLength(hex.size());
      if (!unsupportedKind.empty() && IsHexText(hex)) return Outcome::Unsupported;
      return Outcome::NotADigest;
  }
  if (insertion == Insertion::NotHex) return Outcome::NotADigest;
  // A digest listed before keeps its first entry.
  if (insertion == Insertion::New) indicators_.push_back(std::move(indicator));
  return Outcome::Added;
}

DigestSet DigestList::KindsPresent() const {
  return {.md5 = !md5_.empty(),
          .sha1 = !sha1_.empty(),
          .sha256 = !sha256_.empty(),
          .sha512 = !sha512_.empty()};
}

std::string DigestList::MatchedDigest(const FileDigests& digests) const {
  if (Holds(sha512_, digests.sha512)) return UpperHex(*digests.sha512);
  if (Holds(sha256_, digests.sha256)) return UpperHex(*digests.sha256);
  if (Holds(sha1_, digests.sha1)) return UpperHex(*digests.sha1);
  if (Holds(md5_, digests.md5)) return UpperHex(*digests.md5);
  return "";
}

std::optional<ListEntry> DigestList::EntryOf(std::string_view hex) const {
  const ListIndicator* indicator = IndicatorOf(hex);
  if (!indicator) return std::nullopt;
  // The lengths of the kinds differ, so the map IndicatorOf found it in is the one of its length.
  SearchType kind = SearchType::MD5;
  switch (hex.size()) {
    case 2 * Sha1::kDigestSize:
      kind = SearchType::SHA1;
      break;
    case 2 * Sha256::kDigestSize:
      kind = SearchType::SHA256;
      break;
    case 2 * platform::Sha512Digest::kDigestSize:
      kind = SearchType::SHA512;
      break;
  }
  return ListEntry{std::string(hex), kind, indicator->line, indicator->id, indicator->description};
}

const ListIndicator* DigestList::IndicatorOf(std::string_view hex) const {
  switch (hex.size()) {
    case 2 * Md5::kDigestSize:
      return Find(md5_, hex, indicators_);
    case 2 * Sha1::kDigestSize:
      return Find(sha1_, hex, indicators_);
    case 2 * Sha256::kDigestSize:
      return Find(sha256_, hex, indicators_);
    case 2 * platform::Sha512Digest::kDigestSize:
      return Find(sha512_, hex, indicators_);
    default:
      return nullptr;
  }
}

}  // namespace tessaly
