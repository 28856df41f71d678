#include "scan/evaluate_entry.h"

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

MatchEvaluator::MatchEvaluator(const ScanRequest& request, const ScanFilters& filters,
                               MatchParts parts)
    : request_(request),
      filters_(filters),
      parts_(parts),
      row_(SearchTypeRowOf(request.type)),
      pattern_(CompileSearchString(request.searchString)) {
  if (row_.reading == SearchReading::ListedDigest && request_.digestMatcher) {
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
// so a name is only trimmed (on its bytes: trimming drops ASCII alone) and matched as it is.
bool MatchEvaluator::NameMatches(std::string_view name) const {
  return pattern_.MatchesUtf8(Trimmed(name));
}

bool MatchEvaluator::NameCouldMatch(std::string_view name) const {
  return row_.reading != SearchReading::Name || NameMatches(name);
}

namespace {

std::string FailureReason(const std::optional<platform::ReadFailure>& failure) {
  return failure ? failure->reason : std::string();
}

const std::string& DigestText(const DigestTexts& texts, DigestSet digest) {
  return digest.md5      ? texts.md5
         : digest.sha1   ? texts.sha1
         : digest.sha256 ? texts.sha256
                         : texts.sha512;
}

}  // namespace

Reading<std::string> MatchEvaluator::CandidateText(const std::string& folderPath,
                                                   const DirectoryEntry& entry,
                                                   const platform::FolderRef& folder,
                                                   const std::stop_token& stop) const {
  const FileInfoOperations& operations = request_.fileInfo;
  platform::FileLocation file(folderPath + entry.Name, folder, entry.Name);
  file.listedSize = ListedSize(entry);
  switch (row_.reading) {
    case SearchReading::Name:
      return {WellFormedUtf8(entry.Name), std::nullopt};
    case SearchReading::Digest: {
      // A reading that computes that one digest alone.
      if (!operations.digests) return {};
      const Reading<std::optional<DigestTexts>> texts = operations.digests(file, row_.digest, stop);
      return {texts.value ? DigestText(*texts.value, row_.digest) : "", texts.failure};
    }
    case SearchReading::ListedDigest:
      if (!request_.digestMatcher) return {};
      return request_.digestMatcher->MatchedDigest(file, stop);
    case SearchReading::CompanyName:
      if (!operations.publisher) return {};
      return operations.publisher(file);
    case SearchReading::FileDescription:
      if (!operations.description) return {};
      return operations.description(file);
    case SearchReading::Signature:
      return {};  // read with the signature, before the candidate
    case SearchReading::ContentRules:
      return {};  // scanned apart, see RulesEvaluation
  }
  return {};
}

// A content-rules search, or a digest list's beside its rules: the file scanned, its digest
// fed from the same reading where the scan can (else read apart), and the rules whose names
// match the search string kept. A file that could not be read is told once, as unreadable.
bool MatchEvaluator::RulesEvaluation(const std::string& folderPath, const DirectoryEntry& entry,
                                     Match* match, const platform::FolderRef& folder,
                                     std::string* readFailure, const std::stop_token& stop) const {
  platform::FileLocation file(folderPath + entry.Name, folder, entry.Name);
  file.listedSize = ListedSize(entry);
  const bool listed = row_.reading == SearchReading::ListedDigest && request_.digestMatcher;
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
      Reading<std::string> matched = request_.digestMatcher->MatchedDigest(file, stop);
      digest = std::move(matched.value);
      if (matched.failure) scan.failure = std::move(matched.failure->reason);
      if (stop.stop_requested()) return false;
    }
  }
  if (readFailure) *readFailure = std::move(scan.failure);
  std::vector<std::uint32_t> named;
  for (const std::uint32_t rule : scan.rules) {
    if (pattern_.MatchesEverything() ||
        pattern_.MatchesCandidate(request_.contentRules->Rule(rule).name)) {
      named.push_back(rule);
    }
  }
  if (digest.empty() && named.empty()) return false;
  if (match) {
    DescribeMatch(*match, std::move(digest));
    match->rules = std::move(named);
  }
  return true;
}

bool MatchEvaluator::SignatureAccepted(const std::optional<FileSignature>& signature) const {
  if (!signature) return false;
  if (!request_.signatureFilter.Empty() && !request_.signatureFilter.Contains(signature->status)) {
    return false;
  }
  return row_.reading != SearchReading::Signature || SignatureHolds(signature->status);
}

bool MatchEvaluator::EvaluateEntry(const std::string& folderPath, const DirectoryEntry& entry,
                                   Match* match, const platform::FolderRef& folder,
                                   std::string* readFailure, const std::stop_token& stop) const {
  if (!PassesFilters(entry)) return false;
  const bool byName = row_.reading == SearchReading::Name;
  if (byName && !NameMatches(entry.Name)) return false;
  if (byName && !ReadsSignature()) {
    if (match) DescribeMatch(*match, parts_.candidate ? WellFormedUtf8(entry.Name) : "");
    return true;
  }
  if (ScansContent()) return RulesEvaluation(folderPath, entry, match, folder, readFailure, stop);
  // The signature first: a file whose outcome is not wanted is read no further.
  Reading<std::optional<FileSignature>> fileSignature;
  if (ReadsSignature()) {
    const auto& readSignature = request_.fileInfo.signature;
    if (readSignature) {
      fileSignature =
          readSignature(platform::FileLocation(folderPath + entry.Name, folder, entry.Name),
                        request_.trustStore.get(), stop);
    }
    if (!SignatureAccepted(fileSignature.value)) {
      if (readFailure) *readFailure = FailureReason(fileSignature.failure);
      return false;
    }
  }
  Reading<std::string> text;
  if (byName) {
    text.value = WellFormedUtf8(entry.Name);
  } else if (row_.reading == SearchReading::Signature) {
    text.value = WellFormedUtf8(fileSignature.value->signer);
  } else {
    text = CandidateText(folderPath, entry, folder, stop);
  }
  // Where both readings failed, the first is told.
  const std::optional<platform::ReadFailure>& failure =
      fileSignature.failure ? fileSignature.failure : text.failure;
  const bool matches =
      MatchCandidate(std::move(text.value), FailureReason(failure), match, readFailure, stop);
  if (matches && match && parts_.signature) match->signature = std::move(fileSignature.value);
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
  if (row_.reading == SearchReading::ListedDigest) return listSideBySide_;
  if (row_.reading != SearchReading::Digest) return none;
  if (row_.digest.md5) return request_.fileInfo.md5SideBySide;
  if (row_.digest.sha1) return request_.fileInfo.sha1SideBySide;
  return none;
}

bool MatchEvaluator::MatchDigestText(const std::string& text, std::string failure, Match* match,
                                     std::string* readFailure, const std::stop_token& stop) const {
  return MatchCandidate(text, std::move(failure), match, readFailure, stop);
}

bool MatchEvaluator::MatchCandidate(std::string text, std::string failure, Match* match,
                                    std::string* readFailure, const std::stop_token& stop) const {
  // A digest that a stop cut short (or never began) is no digest of the file: matching the
  // empty text would list a file that was never looked at.
  if (text.empty() && ReadsDigest() && stop.stop_requested()) return false;
  if (readFailure) *readFailure = std::move(failure);
  // A digest list matches by the list alone: a file is a match when one of its digests is on
  // it, and a file that cannot be read has none.
  const bool matches = row_.reading == SearchReading::Name ? true
                       : row_.reading == SearchReading::ListedDigest
                           ? !text.empty()
                           : pattern_.MatchesCandidate(text);
  if (matches && match) DescribeMatch(*match, std::move(text));
  return matches;
}

void MatchEvaluator::DescribeMatch(Match& match, std::string text) const {
  match.candidateKind = request_.type;
  if (row_.reading == SearchReading::ListedDigest && !text.empty() && request_.digestMatcher) {
    if (parts_.listEntry) match.listEntry = request_.digestMatcher->EntryOf(text);
    if (match.listEntry) match.candidateKind = match.listEntry->kind;
  }
  if (parts_.candidate) match.candidate = std::move(text);
}

}  // namespace tessaly
