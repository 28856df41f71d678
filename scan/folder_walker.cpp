#include "scan/folder_walker.h"

#include <vector>

#include "platform/folder_listing.h"
#include "platform/path_rules.h"
#include "scan/evaluate_entry.h"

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
        evaluator_(request, filters, runStop ? runStop->namedSignals : NamedSignals::Obeyed),
        poller_(runStop),
        currentPath_(request.Folder) {}

  bool Walk() { return WalkCurrentFolder(); }

 private:
  void ReportScanning(std::string_view name) {
    if (!reports_.reportStatus) return;
    statusText_.assign(kScanningPrefix);
    statusText_.append(currentPath_);
    statusText_.append(name);
    reports_.reportStatus(statusText_);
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
    platform::FolderListing listing =
        platform::ListFolder(currentPath_, request_.FileMask, options);
    if (!listing.readError.empty() && reports_.reportFolderError) {
      reports_.reportFolderError(currentPath_, listing.readError);
    }
    // A link that leads back to a folder the walk is already inside yields nothing, so a
    // tree of links that loops ends at once.
    if (IsAncestor(listing.identity)) listing = {};
    ancestors_.push_back(listing.identity);

    std::u16string candidate;
    for (const TSearchRec& entry : listing.files) {
      if (poller_.StopOrCloseRequested()) break;
      ReportScanning(entry.Name);
      if (evaluator_.EvaluateEntry(currentPath_, entry, &candidate) && reports_.reportMatch) {
        reports_.reportMatch(currentPath_ + entry.Name, candidate);
      }
    }

    bool result = !poller_.StopOrCloseRequested() && !IsApplicationTerminated();
    if (result && filters_.Recursive) {
      for (const TSearchRec& folder : listing.subfolders) {
        if (poller_.StopOrCloseRequested()) break;
        currentPath_.append(folder.Name);
        currentPath_.push_back(platform::kPathSeparator);
        ReportScanning({});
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
};

}  // namespace

bool ScanFolder(const ScanRequest& request, const ScanFilters& filters,
                const ScanReports& reports, const RunStopState* runStop) {
  FolderWalker walker(request, filters, reports, runStop);
  return walker.Walk();
}

}  // namespace tessaly
