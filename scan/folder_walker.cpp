#include "scan/folder_walker.h"

#include <memory>
#include <system_error>
#include <unordered_set>

#include "platform/folder_listing.h"
#include "platform/open_folder.h"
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
    // The searched folder is walked whatever it is: a link, or on a pseudo file system.
    root_ = platform::OpenSearchedFolder(currentPath_);
    if (root_) Enter(*root_);
    const bool result = WalkFolder(root_);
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
  bool FileReached(const TSearchRec& entry, const platform::FolderRef& folder,
                   std::u16string& candidate) {
    if (pool_) return pool_->AddFile(currentPath_, folder, entry, ScanningText(entry.Name));
    ReportScanning(entry.Name);
    if (evaluator_.EvaluateEntry(currentPath_, entry, &candidate, folder) && reports_.reportMatch) {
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

  // Remembers the folder as entered; false when it was entered before in this run, however
  // it was reached. This ends every loop of links and lists no file twice.
  bool Enter(const platform::OpenFolder& folder) {
    if (!folder.Identity().known) return true;
    return entered_.insert(folder.Identity()).second;
  }

  // Whether the walk goes into the sub-folder that `opening` opened: not into a system
  // folder, nor through a link whose target lies inside the searched tree (the walk reaches it
  // under its real path), nor into a folder already entered. A folder that cannot be opened is
  // still gone into, and yields nothing.
  bool GoesInto(const platform::SubfolderOpening& opening, const TSearchRec& entry) {
    if (opening.systemFolder) return false;
    if (!opening.folder) return true;
    if ((entry.Attr & platform::kAttrLink) && platform::LiesWithinTree(*opening.folder, *root_)) {
      return false;
    }
    return Enter(*opening.folder);
  }

  // Walks the folder at the current path; `folder` is nothing when it could not be opened,
  // which yields no entries.
  bool WalkFolder(const platform::FolderRef& folder) {
    if (poller_.StopOrCloseRequested()) return false;
    const std::size_t levelLength = currentPath_.size();

    platform::FolderListing listing;
    if (folder) {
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
      listing = platform::ListFolder(*folder, request_.FileMask, options);
    }

    std::u16string candidate;
    for (const TSearchRec& entry : listing.files) {
      if (poller_.StopOrCloseRequested() || !FileReached(entry, folder, candidate)) break;
    }

    bool result = !poller_.StopOrCloseRequested() && !IsApplicationTerminated();
    if (result && filters_.Recursive) {
      for (const TSearchRec& entry : listing.subfolders) {
        if (poller_.StopOrCloseRequested()) break;
        currentPath_.append(entry.Name);
        currentPath_.push_back(platform::kPathSeparator);
        const platform::SubfolderOpening opening =
            platform::OpenSubfolder(*folder, entry, currentPath_);
        if (GoesInto(opening, entry)) {
          FolderReached();
          result = WalkFolder(opening.folder);
        }
        currentPath_.resize(levelLength);
        if (!result) break;
      }
    }
    return result;
  }

  const ScanRequest& request_;
  const ScanFilters& filters_;
  const ScanReports& reports_;
  MatchEvaluator evaluator_;
  SignalPoller poller_;
  platform::FolderRef root_;
  std::string currentPath_;  // grown before a descent, cut back after it
  std::string statusText_;
  std::unordered_set<platform::FolderIdentity, platform::FolderIdentityHash> entered_;
  std::unique_ptr<OrderedFilePool> pool_;  // only when workers read the files
};

}  // namespace

bool ScanFolder(const ScanRequest& request, const ScanFilters& filters, const ScanReports& reports,
                const RunStopState* runStop) {
  RenewSignalWatches();
  FolderWalker walker(request, filters, reports, runStop);
  return walker.Walk();
}

}  // namespace tessaly
