#include "scan/folder_walker.h"

#include <memory>
#include <system_error>
#include <vector>

#include "platform/folder_listing.h"
#include "platform/path_rules.h"
#include "scan/evaluate_entry.h"
#include "scan/ordered_file_pool.h"

namespace tessaly {

namespace {

constexpr std::string_view kScanningPrefix = "Scanning ";

class FolderWalker {
 public:
  FolderWalker(const ScanRequest& request, const ScanFilters& filters, const ScanReports& reports,
               const RunStopState* runStop)
      : request_(request),
        filters_(filters),
        reports_(reports),
        evaluator_(request, filters),
        poller_(runStop),
        currentPath_(request.Folder) {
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
    if (evaluator_.EvaluateEntry(currentPath_, entry, &candidate) && reports_.reportMatch) {
      reports_.reportMatch(currentPath_ + entry.Name, candidate);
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

    platform::ListingOptions options;
    options.wantSubfolders = filters_.Recursive;
    options.wantFileSizes = evaluator_.NeedsFileSizes();
    if (options.wantFileSizes && !evaluator_.ReadsFiles()) {
      // The name decides first: every check must pass, so leaving out the size of a file
      // whose name fails changes no result.
      options.sizeWantedFor = [this](std::string_view name) {
        return evaluator_.NameCouldMatch(name);
      };
    }
    platform::FolderListing listing =
        platform::ListFolder(currentPath_, request_.FileMask, options);
    // A link that leads back to a folder the walk is already inside yields nothing, so a
    // tree of links that loops ends at once.
    if (IsAncestor(listing.identity)) listing = {};
    ancestors_.push_back(listing.identity);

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
  std::string currentPath_;  // grown before a descent, cut back after it
  std::string statusText_;
  std::vector<platform::FolderIdentity> ancestors_;
  std::unique_ptr<OrderedFilePool> pool_;  // only when workers read the files
};

}  // namespace

bool ScanFolder(const ScanRequest& request, const ScanFilters& filters,
                const ScanReports& reports, const RunStopState* runStop) {
  FolderWalker walker(request, filters, reports, runStop);
  return walker.Walk();
}

}  // namespace tessaly
