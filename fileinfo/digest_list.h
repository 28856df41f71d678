// A list of known digests and the look-up of a file's digests in it.
//
// The list holds one digest a line: 32, 40 or 64 hexadecimal digits in either case, for MD5,
// SHA-1 or SHA-256; the kinds may be mixed. Anything may follow the digest after a space or
// a tab, so the output of the usual checksum tools reads as a list as it is (including the
// backslash they put before a digest whose file name they had to escape). Blank lines and
// lines whose first character other than spaces and tabs is "#" are skipped.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "fileinfo/file_hashes.h"

namespace tessaly {

class DigestList {
 public:
  // Takes one line of a list (without its line end): adds its digest, or passes over a blank
  // line or a comment; false, and nothing added, for a line that is none of these.
  bool AddLine(std::string_view line);

  // Which digests a file needs so that it can be looked up: the kinds on the list.
  DigestSet KindsPresent() const;

  std::size_t Size() const { return md5_.size() + sha1_.size() + sha256_.size(); }

  // The file's digest that is on the list, as upper-case hexadecimal text; SHA-256 is looked
  // up first, then SHA-1, then MD5. The empty text when none is.
  std::string MatchedDigest(const FileDigests& digests) const;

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

  std::unordered_set<Md5::Digest, BytesHash> md5_;
  std::unordered_set<Sha1::Digest, BytesHash> sha1_;
  std::unordered_set<Sha256::Digest, BytesHash> sha256_;
};

struct DigestListParse {
  DigestList list;
  std::size_t badLine = 0;  // the number (from 1) of the first line that is not a digest; 0: none
};

// Reads the list line by line; lines end with LF or CR LF.
DigestListParse ParseDigestList(std::string_view text);

}  // namespace tessaly
