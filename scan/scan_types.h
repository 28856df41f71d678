// What one search is made of: its request (folder, file mask, search type, search string)
// and its filters, both captured once when the search starts.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "platform/file_location.h"
#include "platform/folder_listing.h"
#include "scan/entry_filters.h"
#include "scan/file_info_port.h"
#include "scan/match.h"
#include "scan/search_types.h"
#include "scan/signature_status.h"

namespace tessaly::platform {
class TrustStore;
}

namespace tessaly {

struct ScanFilters {
  bool recursive = true;
  bool skipHidden = false;
  bool skipSystem = false;
  bool skipBySize = true;
  std::int32_t maxSizeMB = 25;  // in units of 1,048,576 bytes
  // Hidden folders are entered too. The windows never set it: there, as by default, a hidden
  // folder is never entered whatever the filters say.
  bool enterHiddenFolders = false;
  // The time window, exclusions, size bounds and depth; none by default.
  EntryFilters entry{};
};

// What a DigestList search asks of each file: the digest of the file that is on the list,
// as upper-case hexadecimal text, or the empty text when none is or the file cannot be read
// (and why not).
class FileDigestMatcher {
 public:
  virtual ~FileDigestMatcher() = default;
  // Gives up, with the empty text, once `stop` is requested.
  virtual Reading<std::string> MatchedDigest(const platform::FileLocation& file,
                                             std::stop_token stop) const = 0;
  // The same for every file `queue` gives, several files at once (as the file information's
  // md5SideBySide); empty where one file after another is as fast. The matcher must outlive
  // the operation.
  virtual FileInfoOperations::SideBySideDigests SideBySide() const { return {}; }
  // Digests of the kinds on the list, fed by another reader of the file (a content-rules
  // scan); nothing where the matcher cannot be fed.
  virtual std::unique_ptr<DigestFeed> StartFeed() const { return nullptr; }
  // The list's entry of a digest MatchedDigest (or a feed) gave; nothing where it has none.
  virtual std::optional<ListEntry> EntryOf(std::string_view digest) const {
    (void)digest;
    return std::nullopt;
  }
};

struct ScanRequest {
  std::string folder;  // ends with the path separator
  std::string fileMask;
  SearchType type = SearchType::Filename;
  std::string searchString;
  // How many workers read and digest files for the search types that read them: 0 one per
  // core (at most kMaxFileWorkers), 1 none (the walker reads each file itself, as it meets
  // it). Results and their order are the same whatever the count.
  int threads = 0;
  // Only for a DigestList search, which matches by it instead of the search string.
  std::shared_ptr<const FileDigestMatcher> digestMatcher = nullptr;
  // A ContentRules search's rules, whose names are matched against the search string; beside
  // a DigestList search, the rules every file is scanned with too, a file matching when
  // either the list or a rule does.
  std::shared_ptr<const ContentRules> contentRules = nullptr;
  // The operations the search types other than Filename and DigestList read files by.
  FileInfoOperations fileInfo{};
  // The roots a signer's chain must reach for a signature to be trusted; none: chains are not
  // checked, and a signature that holds is valid.
  std::shared_ptr<const platform::TrustStore> trustStore = nullptr;
  // When not empty, only Windows programs whose signature ends in one of these outcomes match,
  // whatever the search type.
  SignatureStatusSet signatureFilter = {};
};

inline constexpr int kMaxFileWorkers = 8;

// The number of workers `threads` asks for on this machine: 1 to kMaxFileWorkers.
int ResolveFileWorkerCount(int threads);

using platform::DirectoryEntry;

}  // namespace tessaly
