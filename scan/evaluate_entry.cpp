#include "scan/evaluate_entry.h"

#include "platform/file_reading_record.h"
#include "platform/folder_listing.h"
#include "scan/candidate_providers.h"
#include "scan/stop_signals.h"
#include "scan/text_folding.h"
#include "scan/unicode_text.h"

namespace tessaly {

namespace {
constexpr std::int64_t kBytesPerMegabyte = 1048576;
}

TMask CompileSearchString(const std::string& searchString) {
  return TMask(FoldedForMatching(Utf8ToUtf16(searchString)));
}

namespace {

// Whether the reading of the calling thread has been told to end: by its run's abandon flag
// where it reads for a run that watches the signals itself, else by the signals.
bool StopCutReadingShort() {
  if (IsReadingForRun()) return IsReadingAbandoned();
  return IsStopRequested() || IsCloseRequested();
}

}  // namespace

MatchEvaluator::MatchEvaluator(const ScanRequest& request, const ScanFilters& filters)
    : request_(request), filters_(filters), pattern_(CompileSearchString(request.SearchString)) {}

bool MatchEvaluator::PassesFilters(const TSearchRec& entry) const {
  if (filters_.SkipHidden && (entry.Attr & platform::kAttrHidden)) return false;
  if (filters_.SkipSystem && (entry.Attr & platform::kAttrSystem)) return false;
  if (filters_.SkipBySize &&
      entry.Size > static_cast<std::int64_t>(filters_.MaxSizeMB) * kBytesPerMegabyte) {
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
  return request_.Type != SearchType::Filename || NameMatches(name);
}

std::u16string MatchEvaluator::CandidateText(const std::string& folderPath,
                                             const TSearchRec& entry,
                                             const platform::FolderRef& folder) const {
  const CandidateProviderTable& providers = CandidateProviders();
  platform::FileLocation file(folderPath + entry.Name, folder, entry.Name);
  file.listedSize = ListedSize(entry);
  switch (request_.Type) {
    case SearchType::Filename: return Utf8ToUtf16(entry.Name);
    case SearchType::MD5:
      return providers.digest ? Utf8ToUtf16(providers.digest(file, false)) : u"";
    case SearchType::SHA1: {
      if (!providers.digest) return u"";
      const std::string both = providers.digest(file, true);
      const std::size_t star = both.find('*');
      return star == std::string::npos ? u"" : Utf8ToUtf16(both.substr(star + 1));
    }
    case SearchType::SHA256:
      return providers.sha256 ? Utf8ToUtf16(providers.sha256(file)) : u"";
    case SearchType::DigestList:
      return request_.DigestMatcher ? Utf8ToUtf16(request_.DigestMatcher->MatchedDigest(file))
                                    : u"";
    case SearchType::FilePublisher: return providers.publisher ? providers.publisher(file) : u"";
    case SearchType::FileDescription:
      return providers.description ? providers.description(file) : u"";
    case SearchType::Signer: return u"";  // read with the signature, before the candidate
  }
  return u"";
}

bool MatchEvaluator::SignatureAccepted(const std::optional<FileSignature>& signature) const {
  if (!signature) return false;
  if (!request_.SignatureFilter.Empty() && !request_.SignatureFilter.Contains(signature->status)) {
    return false;
  }
  return request_.Type != SearchType::Signer || SignatureHolds(signature->status);
}

bool MatchEvaluator::EvaluateEntry(const std::string& folderPath, const TSearchRec& entry,
                                   std::u16string* candidate,
                                   const platform::FolderRef& folder,
                                   std::string* readFailure,
                                   std::optional<FileSignature>* signature) const {
  if (!PassesFilters(entry)) return false;
  const bool byName = request_.Type == SearchType::Filename;
  if (byName && !NameMatches(entry.Name)) return false;
  if (byName && !ReadsSignature()) {
    if (candidate) *candidate = Utf8ToUtf16(entry.Name);
    return true;
  }
  platform::TakeReadFailure();  // nothing left over from a reading that was not the file's
  // The signature first: a file whose outcome is not wanted is read no further.
  std::optional<FileSignature> fileSignature;
  if (ReadsSignature()) {
    const auto readSignature = CandidateProviders().signature;
    if (readSignature) {
      fileSignature =
          readSignature(platform::FileLocation(folderPath + entry.Name, folder, entry.Name),
                        request_.TrustStore.get());
    }
    if (!SignatureAccepted(fileSignature)) {
      std::string failure = platform::TakeReadFailure();
      if (readFailure) *readFailure = std::move(failure);
      return false;
    }
  }
  std::u16string text = byName ? Utf8ToUtf16(entry.Name)
                        : request_.Type == SearchType::Signer
                            ? Utf8ToUtf16(fileSignature->signer)
                            : CandidateText(folderPath, entry, folder);
  const bool matches =
      MatchCandidate(std::move(text), platform::TakeReadFailure(), candidate, readFailure);
  if (matches && signature) *signature = std::move(fileSignature);
  return matches;
}

// A digest reading may trust the listing's size and spare asking the file for it; the
// version-information reader, which reads parts of the file at given places, asks.
std::int64_t MatchEvaluator::ListedSize(const TSearchRec& entry) const {
  return NeedsFileSizes() && ReadsDigest() ? entry.Size : -1;
}

// A search that reads signatures reads each file's signature before its digest, one file at a
// time.
bool MatchEvaluator::DigestsSideBySide() const {
  return request_.Type == SearchType::MD5 && !ReadsSignature() &&
         CandidateProviders().md5SideBySide != nullptr;
}

bool MatchEvaluator::MatchDigestText(const std::string& text, std::string failure,
                                     std::u16string* candidate, std::string* readFailure) const {
  return MatchCandidate(Utf8ToUtf16(text), std::move(failure), candidate, readFailure);
}

bool MatchEvaluator::MatchCandidate(std::u16string text, std::string failure,
                                    std::u16string* candidate, std::string* readFailure) const {
  // A digest that a stop cut short (or never began) is no digest of the file: matching the
  // empty text would list a file that was never looked at.
  if (text.empty() && ReadsDigest() && StopCutReadingShort()) return false;
  if (readFailure) *readFailure = std::move(failure);
  // A digest list matches by the list alone: a file is a match when one of its digests is on
  // it, and a file that cannot be read has none.
  const bool matches = request_.Type == SearchType::Filename ? true
                       : request_.Type == SearchType::DigestList
                           ? !text.empty()
                           : pattern_.Matches(FoldedForMatching(text));
  if (matches && candidate) *candidate = std::move(text);
  return matches;
}

}  // namespace tessaly
