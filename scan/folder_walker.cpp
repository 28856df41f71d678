#include "scan/folder_walker.h"

#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/folder_listing.h"
#include "platform/path_rules.h"
#include "scan/evaluate_entry.h"
#include "scan/listing_read_ahead.h"
#include "scan/ordered_file_pool.h"

namespace tessaly {

namespace {

constexpr std::string_view kScanningPrefix = "Scanning ";

// Threads that read folder listings ahead of the walk, beside the walk's own. More did not
// pay here: a second or third helper made no cold walk measurably faster and cost the warm
// one more hand-overs.
constexpr int kReadAheadHelpers = 1;

class FolderWalker {
 public:
  FolderWalker(const ScanRequest& request, const ScanFilters& filters, const ScanReports& reports,
               const RunStopState* runStop)
      : request_(request),
        filters_(filters),
        reports_(reports),
        evaluator_(request, filters),
        poller_(runStop),
        listingOptions_(MakeListingOptions(filters, evaluator_)),
        currentPath_(request.Folder) {
    // One thread asked for: the walk reads every folder and file itself.
    if (filters.Recursive && request.Threads != 1) {
      try {
        readAhead_ = std::make_unique<ListingReadAhead>(
            [this](const std::string& folder) { return ListFolder(folder); }, kReadAheadHelpers);
      } catch (const std::system_error&) {
        // No helper could be started: the walker reads each folder when it gets there.
      }
    }
    const int workers = ResolveFileWorkerCount(request.Threads);
    if (evaluator_.ReadsFiles() && workers > 1) {
      try {
        pool_ = std::make_unique<OrderedFilePool>(evaluator_, reports_, poller_, workers);
      } catch (const std::system_error&) {
        // No worker could be started: the walker reads each file itself.
      }
    }
  }

  bool Walk() {
    const bool result = WalkCurrentFolder();
    return pool_ ? pool_->Finish() && result : result;
  }

 private:
  std::string ScanningText(std::string_view name) const {
    std::string text(kScanningPrefix);
    text.append(currentPath_);
    text.append(name);
    return text;
  }

  void ReportScanning(std::string_view name) {
    if (!reports_.reportStatus) return;
    statusText_.assign(kScanningPrefix);
    statusText_.append(currentPath_);
    statusText_.append(name);
    reports_.reportStatus(statusText_);
  }

  // The file pass's work on one file: its status, its evaluation, and its match. With
  // workers, they read the file while the walk goes on, and the reports follow in walk order.
  bool FileReached(const TSearchRec& entry, std::u16string& candidate) {
    if (pool_) return pool_->AddFile(currentPath_, entry, ScanningText(entry.Name));
    ReportScanning(entry.Name);
    if (evaluator_.EvaluateEntry(currentPath_, entry,
                                 reports_.wantsCandidate ? &candidate : nullptr) &&
        reports_.reportMatch) {
      matchPath_.assign(currentPath_).append(entry.Name);
      reports_.reportMatch(matchPath_, candidate);
    }
    return true;
  }

  void FolderReached() {
    if (pool_) {
      pool_->AddStatus(ScanningText({}));
    } else {
      ReportScanning({});
    }
  }

  static platform::ListingOptions MakeListingOptions(const ScanFilters& filters,
                                                     const MatchEvaluator& evaluator) {
    platform::ListingOptions options;
    options.wantSubfolders = filters.Recursive;
    options.wantFileSizes = evaluator.NeedsFileSizes();
    if (options.wantFileSizes && !evaluator.ReadsFiles()) {
      // The name decides first: every check must pass, so leaving out the size of a file
      // whose name fails changes no result.
      options.sizeWantedFor = [&evaluator](std::string_view name) {
        return evaluator.NameCouldMatch(name);
      };
    }
    return options;
  }

  // Called on the walker's thread and on the read-ahead helper's.
  platform::FolderListing ListFolder(const std::string& folder) const {
    return platform::ListFolder(folder, request_.FileMask, listingOptions_);
  }

  // The sub-folders are entered in listing order, each before the current folder's later
  // siblings, which is the order the read-ahead is told.
  void ExpectSubfolders(const platform::FolderListing& listing) {
    if (listing.subfolders.empty()) return;
    std::vector<std::string> next;
    next.reserve(listing.subfolders.size());
    for (const TSearchRec& folder : listing.subfolders) {
      next.push_back(currentPath_ + folder.Name + platform::kPathSeparator);
    }
    readAhead_->ExpectNext(next);
  }

  bool IsAncestor(const platform::FolderIdentity& identity) const {
    if (!identity.known) return false;
    for (const auto& above : ancestors_) {
      if (above == identity) return true;
    }
    return false;
  }

  bool WalkCurrentFolder() {
    if (poller_.StopOrCloseRequested()) return false;
    const std::size_t levelLength = currentPath_.size();

    platform::FolderListing listing =
        readAhead_ ? readAhead_->Take(currentPath_) : ListFolder(currentPath_);
    if (!listing.readError.empty() && reports_.reportFolderError) {
      reports_.reportFolderError(currentPath_, listing.readError);
    }
    // A link that leads back to a folder the walk is already inside yields nothing, so a
    // tree of links that loops ends at once.
    if (IsAncestor(listing.identity)) listing = {};
    ancestors_.push_back(listing.identity);
    if (readAhead_) ExpectSubfolders(listing);

    std::u16string candidate;
    for (const TSearchRec& entry : listing.files) {
      if (poller_.StopOrCloseRequested() || !FileReached(entry, candidate)) break;
    }

    bool result = !poller_.StopOrCloseRequested() && !IsApplicationTerminated();
    if (result && filters_.Recursive) {
      for (const TSearchRec& folder : listing.subfolders) {
        if (poller_.StopOrCloseRequested()) break;
        currentPath_.append(folder.Name);
        currentPath_.push_back(platform::kPathSeparator);
        FolderReached();
        result = WalkCurrentFolder();
        currentPath_.resize(levelLength);
        if (!result) break;
      }
    }
    ancestors_.pop_back();
    return result;
  }

  const ScanRequest& request_;
  const ScanFilters& filters_;
  const ScanReports& reports_;
  MatchEvaluator evaluator_;
  SignalPoller poller_;
  const platform::ListingOptions listingOptions_;
  std::string currentPath_;  // grown before a descent, cut back after it
  std::string statusText_;
  std::string matchPath_;  // reused, so a match costs no allocation of its own
  std::vector<platform::FolderIdentity> ancestors_;
  std::unique_ptr<OrderedFilePool> pool_;  // only when workers read the files
  std::unique_ptr<ListingReadAhead> readAhead_;  // only for a recursive walk
};

}  // namespace

bool ScanFolder(const ScanRequest& request, const ScanFilters& filters,
                const ScanReports& reports, const RunStopState* runStop) {
  FolderWalker walker(request, filters, reports, runStop);
  // A run that ignores the named signals reads files under its own stop alone, here as on its
  // workers: the digest operations then ask that flag instead of the signals.
  std::optional<ReadingAbandonScope> ownStopOnly;
  if (runStop && runStop->namedSignals == NamedSignals::Ignored) {
    ownStopOnly.emplace(&runStop->stopRequested);
  }
  return walker.Walk();
}

}  // namespace tessaly
