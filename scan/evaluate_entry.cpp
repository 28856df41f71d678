#include "scan/evaluate_entry.h"

#include "platform/file_reading_record.h"
#include "platform/folder_listing.h"
#include "scan/text_folding.h"
#include "scan/unicode_text.h"

namespace tessaly {

namespace {
constexpr std::int64_t kBytesPerMegabyte = 1048576;
}

TMask CompileSearchString(const std::string& searchString) {
  return TMask(FoldedForMatching(Utf8ToUtf16(searchString)));
}

MatchEvaluator::MatchEvaluator(const ScanRequest& request, const ScanFilters& filters)
    : request_(request), filters_(filters), pattern_(CompileSearchString(request.searchString)) {
  if (request_.type == SearchType::DigestList && request_.digestMatcher) {
    listSideBySide_ = request_.digestMatcher->SideBySide();
  }
}

bool MatchEvaluator::PassesFilters(const DirectoryEntry& entry) const {
  if (filters_.skipHidden && (entry.Attr & platform::kAttrHidden)) return false;
  if (filters_.skipSystem && (entry.Attr & platform::kAttrSystem)) return false;
  if (filters_.skipBySize &&
      entry.Size > static_cast<std::int64_t>(filters_.maxSizeMB) * kBytesPerMegabyte) {
    return false;
  }
  return true;
}

// Lower-casing changes nothing that the pattern compares (a to z match A to Z either way),
// so a name is only trimmed; an ASCII name is matched on its bytes, without converting it.
bool MatchEvaluator::NameMatches(std::string_view name) const {
  if (pattern_.MatchesEverything()) return true;
  if (IsAscii(name)) return pattern_.MatchesAscii(Trimmed(name));
  return pattern_.Matches(Trimmed(std::u16string_view(Utf8ToUtf16(name))));
}

bool MatchEvaluator::NameCouldMatch(std::string_view name) const {
  return request_.type != SearchType::Filename || NameMatches(name);
}

namespace {

// The one digest in `wanted` as the candidate, from a reading that computes it alone.
std::u16string DigestCandidate(const FileInfoOperations& operations,
                               const platform::FileLocation& file, DigestSet wanted,
                               const std::stop_token& stop) {
  if (!operations.digests) return u"";
  const std::optional<DigestTexts> texts = operations.digests(file, wanted, stop);
  if (!texts) return u"";
  return Utf8ToUtf16(wanted.md5      ? texts->md5
                     : wanted.sha1   ? texts->sha1
                     : wanted.sha256 ? texts->sha256
                                     : texts->sha512);
}

}  // namespace

std::u16string MatchEvaluator::CandidateText(const std::string& folderPath,
                                             const DirectoryEntry& entry,
                                             const platform::FolderRef& folder,
                                             const std::stop_token& stop) const {
  const FileInfoOperations& operations = request_.fileInfo;
  platform::FileLocation file(folderPath + entry.Name, folder, entry.Name);
  file.listedSize = ListedSize(entry);
  const SearchTypeRow& row = SearchTypeRowOf(request_.type);
  switch (row.reading) {
    case SearchReading::Name:
      return Utf8ToUtf16(entry.Name);
    case SearchReading::Digest:
      return DigestCandidate(operations, file, row.digest, stop);
    case SearchReading::ListedDigest:
      return request_.digestMatcher ? Utf8ToUtf16(request_.digestMatcher->MatchedDigest(file, stop))
                                    : u"";
    case SearchReading::CompanyName:
      return operations.publisher ? operations.publisher(file) : u"";
    case SearchReading::FileDescription:
      return operations.description ? operations.description(file) : u"";
    case SearchReading::Signature:
      return u"";  // read with the signature, before the candidate
    case SearchReading::ContentRules:
      return u"";  // scanned apart, see RulesEvaluation
  }
  return u"";
}

// A content-rules search, or a digest list's beside its rules: the file scanned, its digest
// fed from the same reading where the scan can (else read apart), and the rules whose names
// match the search string kept. A file that could not be read is told once, as unreadable.
bool MatchEvaluator::RulesEvaluation(const std::string& folderPath, const DirectoryEntry& entry,
                                     std::u16string* candidate, const platform::FolderRef& folder,
                                     std::string* readFailure, const std::stop_token& stop) const {
  platform::FileLocation file(folderPath + entry.Name, folder, entry.Name);
  file.listedSize = ListedSize(entry);
  const bool listed = request_.type == SearchType::DigestList && request_.digestMatcher;
  const std::unique_ptr<DigestFeed> feed = listed ? request_.digestMatcher->StartFeed() : nullptr;
  RulesScan scan = request_.contentRules->Scan(file, stop, feed.get());
  if (stop.stop_requested()) return false;
  const bool unreadable =
      !scan.failure.empty() && !scan.failure.starts_with(kRulesScanFailurePrefix);
  std::string digest;
  if (listed && !unreadable) {
    if (scan.fed) {
      digest = feed->MatchedDigest();
    } else {
      digest = request_.digestMatcher->MatchedDigest(file, stop);
      if (std::string failure = platform::TakeReadFailure(); !failure.empty()) {
        scan.failure = std::move(failure);
      }
      if (stop.stop_requested()) return false;
    }
  }
  if (readFailure) *readFailure = std::move(scan.failure);
  std::vector<std::uint32_t> named;
  for (const std::uint32_t rule : scan.rules) {
    if (pattern_.MatchesEverything() ||
        pattern_.Matches(FoldedForMatching(Utf8ToUtf16(request_.contentRules->Rule(rule).name)))) {
      named.push_back(rule);
    }
  }
  if (digest.empty() && named.empty()) return false;
  if (candidate) *candidate = Utf8ToUtf16(RulesCandidate(digest, named));
  return true;
}

bool MatchEvaluator::SignatureAccepted(const std::optional<FileSignature>& signature) const {
  if (!signature) return false;
  if (!request_.signatureFilter.Empty() && !request_.signatureFilter.Contains(signature->status)) {
    return false;
  }
  return request_.type != SearchType::Signer || SignatureHolds(signature->status);
}

bool MatchEvaluator::EvaluateEntry(const std::string& folderPath, const DirectoryEntry& entry,
                                   std::u16string* candidate, const platform::FolderRef& folder,
                                   std::string* readFailure,
                                   std::optional<FileSignature>* signature,
                                   const std::stop_token& stop) const {
  if (!PassesFilters(entry)) return false;
  const bool byName = request_.type == SearchType::Filename;
  if (byName && !NameMatches(entry.Name)) return false;
  if (byName && !ReadsSignature()) {
    if (candidate) *candidate = Utf8ToUtf16(entry.Name);
    return true;
  }
  platform::TakeReadFailure();  // nothing left over from a reading that was not the file's
  if (ScansContent())
    return RulesEvaluation(folderPath, entry, candidate, folder, readFailure, stop);
  // The signature first: a file whose outcome is not wanted is read no further.
  std::optional<FileSignature> fileSignature;
  if (ReadsSignature()) {
    const auto& readSignature = request_.fileInfo.signature;
    if (readSignature) {
      fileSignature =
          readSignature(platform::FileLocation(folderPath + entry.Name, folder, entry.Name),
                        request_.trustStore.get(), stop);
    }
    if (!SignatureAccepted(fileSignature)) {
      std::string failure = platform::TakeReadFailure();
      if (readFailure) *readFailure = std::move(failure);
      return false;
    }
  }
  std::u16string text = byName ? Utf8ToUtf16(entry.Name)
                        : request_.type == SearchType::Signer
                            ? Utf8ToUtf16(fileSignature->signer)
                            : CandidateText(folderPath, entry, folder, stop);
  const bool matches =
      MatchCandidate(std::move(text), platform::TakeReadFailure(), candidate, readFailure, stop);
  if (matches && signature) *signature = std::move(fileSignature);
  return matches;
}

// A digest reading may trust the listing's size and spare asking the file for it; the
// version-information reader, which reads parts of the file at given places, asks.
std::int64_t MatchEvaluator::ListedSize(const DirectoryEntry& entry) const {
  return NeedsFileSizes() && ReadsDigest() ? entry.Size : -1;
}

// A search that reads signatures reads each file's signature before its digest, one file at a
// time.
const FileInfoOperations::SideBySideDigests& MatchEvaluator::SideBySideOperation() const {
  static const FileInfoOperations::SideBySideDigests none;
  if (ReadsSignature() || ScansContent()) return none;
  const SearchTypeRow& row = SearchTypeRowOf(request_.type);
  if (row.reading == SearchReading::ListedDigest) return listSideBySide_;
  if (row.reading != SearchReading::Digest) return none;
  if (row.digest.md5) return request_.fileInfo.md5SideBySide;
  if (row.digest.sha1) return request_.fileInfo.sha1SideBySide;
  return none;
}

bool MatchEvaluator::MatchDigestText(const std::string& text, std::string failure,
                                     std::u16string* candidate, std::string* readFailure,
                                     const std::stop_token& stop) const {
  return MatchCandidate(Utf8ToUtf16(text), std::move(failure), candidate, readFailure, stop);
}

bool MatchEvaluator::MatchCandidate(std::u16string text, std::string failure,
                                    std::u16string* candidate, std::string* readFailure,
                                    const std::stop_token& stop) const {
  // A digest that a stop cut short (or never began) is no digest of the file: matching the
  // empty text would list a file that was never looked at.
  if (text.empty() && ReadsDigest() && stop.stop_requested()) return false;
  if (readFailure) *readFailure = std::move(failure);
  // A digest list matches by the list alone: a file is a match when one of its digests is on
  // it, and a file that cannot be read has none.
  const bool matches = request_.type == SearchType::Filename ? true
                       : request_.type == SearchType::DigestList
                           ? !text.empty()
                           : pattern_.Matches(FoldedForMatching(text));
  if (matches && candidate) *candidate = std::move(text);
  return matches;
}

}  // namespace tessaly
