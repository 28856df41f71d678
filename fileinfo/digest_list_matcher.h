// The file side of a digest-list search: each file's digests of the kinds on the list,
// computed in one reading, looked up in the list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fileinfo/digest_list.h"
#include "scan/scan_types.h"

namespace tessaly {

class DigestListMatcher : public FileDigestMatcher {
 public:
  explicit DigestListMatcher(DigestList list) : list_(std::move(list)) {}

  // The empty text, without touching the file, when the stop or the close signal stands,
  // as for every digest of a run.
  Reading<std::string> MatchedDigest(const platform::FileLocation& file,
                                     std::stop_token stop) const override;
  // Where the kinds on the list allow it, MatchedDigest of several files at once in the
  // processor's vector lanes.
  FileInfoOperations::SideBySideDigests SideBySide() const override;
  std::unique_ptr<DigestFeed> StartFeed() const override;

  // The list's entry for a digest MatchedDigest gave.
  const ListIndicator* IndicatorOf(std::string_view hex) const { return list_.IndicatorOf(hex); }
  std::optional<ListEntry> EntryOf(std::string_view hex) const override {
    return list_.EntryOf(hex);
  }

 private:
  DigestList list_;
};

struct LoadedDigestList {
  std::shared_ptr<const DigestListMatcher> matcher;  // nothing on failure
  std::size_t digests = 0;
  ListReadingCounts counts;  // what the reading passed over on purpose
  // "FILE:LINE: not a digest", "no digests in FILE", what else is wrong with the list, or
  // why the file cannot be read.
  std::string error;
};

// The most of a list that is read into memory: 4 GiB, some hundred million digests (1 GiB in
// a 32-bit program, whose whole address space is 4 GiB). A larger list (or a stream without
// end, such as /dev/zero) is refused once it passes the bound.
inline constexpr std::size_t kMaxDigestListBytes =
    sizeof(std::size_t) >= 8 ? static_cast<std::size_t>(std::uint64_t{4} << 30)
                             : std::size_t{1} << 30;

// Reads and parses the list file; "-" reads standard input.
LoadedDigestList LoadDigestList(const std::string& path,
                                std::size_t maxBytes = kMaxDigestListBytes);

}  // namespace tessaly
