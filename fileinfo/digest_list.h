// A list of known digests and the look-up of a file's digests in it.
//
// Lists come in the forms responders are handed (see ParseDigestList); each digest's kind is
// told by its length: 32, 40, 64 or 128 hexadecimal digits in either case, for MD5, SHA-1,
// SHA-256 or SHA-512, mixed as they come. Each digest keeps where it came from on the list (its
// line, or the indicator's id) and the description the list gives it, if any, so that a match can
// say which entry it matched.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "fileinfo/file_hashes.h"
#include "scan/match.h"

namespace tessaly {

// Where a digest stands on its list.
struct ListIndicator {
  std::size_t line = 0;     // the line (from 1) it was read from; 0 where the list has no lines
  std::string id;           // the indicator's id, for a list of indicator objects
  std::string description;  // the name or description the list gives it; may be empty
};

class DigestList {
 public:
  enum class Outcome { Added, NotADigest, Unsupported };

  // Takes one line of a plain list (without its line end): the checksum tools' output, the
  // BSD form "ALGO (name) = digest", or "digest;description". Adds its digest, or passes over
  // a blank line or a comment; false, and nothing added, for a line that is none of these.
  bool AddLine(std::string_view line);
  // The same, numbered, with the outcome: a line with a digest of a kind that cannot be
  // looked for (SHA-384) is Unsupported, and `unsupportedKind` names the kind.
  Outcome AddLine(std::string_view line, std::size_t lineNumber, std::string& unsupportedKind);

  // Adds the digest `hex`, whose kind its length tells. The first entry of a digest that
  // is on the list twice keeps its indicator.
  Outcome AddDigest(std::string_view hex, ListIndicator indicator, std::string& unsupportedKind);

  // Which digests a file needs so that it can be looked up: the kinds on the list.
  DigestSet KindsPresent() const;

  std::size_t Size() const { return md5_.size() + sha1_.size() + sha256_.size() + sha512_.size(); }

  // The file's digest that is on the list, as upper-case hexadecimal text; the strongest
  // kind is looked up first (SHA-512, SHA-256, SHA-1, then MD5). The empty text when none is.
  std::string MatchedDigest(const FileDigests& digests) const;

  // The entry of the digest `hex` (as MatchedDigest gives it); nothing when it is not listed.
  const ListIndicator* IndicatorOf(std::string_view hex) const;
  // The same entry with the digest and its kind; nothing when it is not listed.
  std::optional<ListEntry> EntryOf(std::string_view hex) const;

 private:
  // Hashes every byte of a digest, so that digests that share their first bytes still land
  // in different buckets.
  struct BytesHash {
    template <std::size_t N>
    std::size_t operator()(const std::array<std::uint8_t, N>& bytes) const {
      return std::hash<std::string_view>()(
          std::string_view(reinterpret_cast<const char*>(bytes.data()), N));
    }
  };

  // Each digest maps to its entry in indicators_.
  std::unordered_map<Md5::Digest, std::size_t, BytesHash> md5_;
  std::unordered_map<Sha1::Digest, std::size_t, BytesHash> sha1_;
  std::unordered_map<Sha256::Digest, std::size_t, BytesHash> sha256_;
  std::unordered_map<platform::Sha512Digest::Digest, std::size_t, BytesHash> sha512_;
  std::vector<ListIndicator> indicators_;
};

// The kind of digest that `hexDigits` digits make when it is one that cannot be looked for
// ("SHA-384"); empty otherwise.
std::string UnsupportedKindOfLength(std::size_t hexDigits);

// What a reading passed over on purpose, so that the reader can tell it rather than drop it
// without a word.
struct ListReadingCounts {
  // Feeds whose rows say what each row is (a type column beside a value column): the rows
  // of a file digest kind read, and those of other kinds (addresses, domains) passed over.
  std::size_t typedRowsRead = 0;
  std::size_t typedRowsSkipped = 0;
  // STIX: comparisons of a file's hash that cannot be looked for (!=, LIKE, MATCHES, NOT, a
  // kind such as SSDEEP or SHA3-256), and indicators with no file hash to look for at all.
  std::size_t termsSkipped = 0;
  std::size_t indicatorsSkipped = 0;
  // STIX indicators that name file hashes none of which can be looked for, by id: their
  // files would be missed, so each is named.
  std::vector<std::string> indicatorsWithoutTerm;
};

struct DigestListParse {
  DigestList list;
  ListReadingCounts counts;
  std::size_t badLine = 0;  // the number (from 1) of the first line that is not a digest; 0: none
  // What is wrong with the list, without its name: "not a digest" for a bad line, the kind
  // of an unsupported digest, or why a list of indicators cannot be read. Empty when sound.
  std::string problem;

  bool Failed() const { return !problem.empty(); }
};

// Reads a list in any of the forms below, told apart line by line or by a header:
// - the checksum tools' output: "digest  name", "digest *name", "\digest  escaped\nname",
//   also NUL-separated (their -z);
// - the BSD form "ALGO (name) = digest" (and "ALGO(name)= digest");
// - hashdeep's output, whose "%%%%" header names the columns and whose "##" lines are remarks;
// - "digest;description" (or "digest,description");
// - delimited text (comma, semicolon or tab) with a header row that names the digest
//   column(s) (md5, sha1, sha-1, sha256, sha-256, hash, or these followed by "_hash") and
//   perhaps a description or name column;
// - a STIX 2.1 bundle (JSON): the file-hash comparisons of its indicators' patterns, each
//   with its indicator's name.
// A UTF-8 byte order mark is passed over; lines end with LF or CR LF. Blank lines and lines
// starting with "#" are skipped. Descriptions come from "digest;description", a description
// or name column, or an indicator's name; a checksum tool's file name is none.
DigestListParse ParseDigestList(std::string_view text);

}  // namespace tessaly
