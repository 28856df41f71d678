// Deciding whether one file the walker meets is a match: its hidden, system and size filters,
// its candidate text by the search type, and the candidate matched against the search string.
#pragma once

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "scan/scan_types.h"
#include "scan/tmask.h"

namespace tessaly {

// One run's evaluation. The search string is compiled once, when the evaluator is made
// (throws InvalidPatternError for an invalid one), and every file is tested against it.
class MatchEvaluator {
 public:
  // `parts`: what a match is to carry besides its kind (see MatchParts).
  MatchEvaluator(const ScanRequest& request, const ScanFilters& filters, MatchParts parts = {});

  // True when the file `folderPath` + `entry.Name` is a match; `match` (when given) receives
  // what it was matched by (all but its path and facts, which are the walker's). The filters
  // are tested first, so a file they turn away is never read. Where the walk holds the folder
  // open as `folder`, the file is read through it. Where the file had to be read and could
  // not, `readFailure` (when given) receives the system's reason; it is left empty otherwise.
  // A reading ends between two pieces once `stop` is requested, and the file is then no match.
  bool EvaluateEntry(const std::string& folderPath, const DirectoryEntry& entry,
                     Match* match = nullptr, const platform::FolderRef& folder = nullptr,
                     std::string* readFailure = nullptr, const std::stop_token& stop = {}) const;

  // Whether the files' candidates, MD5 or SHA-1 texts or a list's matched digests, can be
  // computed several at once, side by side (the file information's md5SideBySide or
  // sha1SideBySide, the digest matcher's SideBySide), and matched with MatchDigestText.
  bool DigestsSideBySide() const { return static_cast<bool>(SideBySideOperation()); }

  // Computes the digest texts of the files `queue` gives side by side; only where
  // DigestsSideBySide().
  void DigestSideBySide(DigestQueue& queue, std::stop_token stop) const {
    SideBySideOperation()(queue, std::move(stop));
  }

  // The rest of EvaluateEntry for a file that passed the filters and whose digest text was
  // computed side by side with others: `text` empty when no digest could be had, `failure`
  // the system's reason where the file could not be read.
  bool MatchDigestText(const std::string& text, std::string failure, Match* match,
                       std::string* readFailure, const std::stop_token& stop) const;

  // The entry's size for FileLocation::listedSize: where the walker filled it in and the
  // candidate is a digest; else -1.
  std::int64_t ListedSize(const DirectoryEntry& entry) const;

  // Whether the walker has to fill in the entries' sizes.
  bool NeedsFileSizes() const { return filters_.skipBySize; }

  // False only when the name alone already turns the file away, so that its size need not
  // be asked for: a name search whose search string the name does not match.
  bool NameCouldMatch(std::string_view name) const;

  // Whether the evaluation reads the file (a digest, a version string or a signature), which
  // is worth handing to workers; a name search without a signature filter is not.
  bool ReadsFiles() const { return row_.reading != SearchReading::Name || ReadsSignature(); }

  // Whether the evaluation reads the file's signature: a signer search, or one that keeps
  // only some outcomes.
  bool ReadsSignature() const {
    return row_.reading == SearchReading::Signature || !request_.signatureFilter.Empty();
  }

  // Sets up ahead what reading the files needs the first time, where the file information
  // offers it (libcrypto and its key decoders, for signatures): each worker calls it as it
  // starts, while the walker lists the first folder, instead of the first file waiting for
  // it. Cheap once done.
  void PrepareReading() const {
    if (ReadsSignature() && request_.fileInfo.prepareSignatures)
      request_.fileInfo.prepareSignatures();
  }

  // Whether each file is scanned with content rules: a search by them, or a digest list's
  // sweep that has them too.
  bool ScansContent() const {
    return request_.contentRules && (row_.reading == SearchReading::ContentRules ||
                                     row_.reading == SearchReading::ListedDigest);
  }

  // Whether the candidate is one of the file's digests.
  bool ReadsDigest() const { return IsDigestSearch(request_.type); }

  // The hidden, system and size filters alone.
  bool PassesFilters(const DirectoryEntry& entry) const;

 private:
  // The operation that digests this search's files side by side; empty where there is none.
  const FileInfoOperations::SideBySideDigests& SideBySideOperation() const;
  bool NameMatches(std::string_view name) const;
  // Whether a signature read for the file lets it match: one was read, its outcome is among
  // those kept, and for a signer search it vouches for the file.
  bool SignatureAccepted(const std::optional<FileSignature>& signature) const;
  // The end of an evaluation: the candidate (a name where the search is by name) matched.
  bool MatchCandidate(std::string text, std::string failure, Match* match, std::string* readFailure,
                      const std::stop_token& stop) const;
  // Fills in a match's candidate and, for a digest list, the list's entry of `digest`.
  void DescribeMatch(Match& match, std::string text) const;
  bool RulesEvaluation(const std::string& folderPath, const DirectoryEntry& entry, Match* match,
                       const platform::FolderRef& folder, std::string* readFailure,
                       const std::stop_token& stop) const;
  Reading<std::string> CandidateText(const std::string& folderPath, const DirectoryEntry& entry,
                                     const platform::FolderRef& folder,
                                     const std::stop_token& stop) const;

  ScanRequest request_;
  ScanFilters filters_;
  MatchParts parts_;
  const SearchTypeRow& row_;
  TMask pattern_;
  // The digest matcher's side-by-side operation, asked for once.
  FileInfoOperations::SideBySideDigests listSideBySide_;
};

// Compiles the search string as a match would: trimmed, lower-cased, then made a TMask.
// Throws InvalidPatternError.
TMask CompileSearchString(const std::string& searchString);

}  // namespace tessaly
