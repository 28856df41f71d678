#include "scan/folder_walker.h"

#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/folder_listing.h"
#include "platform/open_folder.h"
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
            [this](const std::string& folder) { return ReadExpectedSubfolder(folder); },
            kReadAheadHelpers);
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
    if (poller_.StopOrCloseRequested()) return false;
    // The searched folder is walked whatever it is: a link, or on a pseudo file system.
    platform::FolderListing top =
        platform::ListFolder(currentPath_, request_.FileMask, listingOptions_);
    root_ = top.folder;
    if (root_) Enter(*root_);
    const bool result = WalkFolder(std::move(top));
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
    if (evaluator_.EvaluateEntry(currentPath_, entry,
                                 reports_.wantsCandidate ? &candidate : nullptr, folder) &&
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

  // A sub-folder the walk may enter next: the folder that holds it, open, and its entry.
  struct ExpectedSubfolder {
    platform::FolderRef parent;
    TSearchRec entry;
  };

  // Reads a sub-folder that ExpectSubfolders announced, by its full path. Called on the
  // walker's thread and on the read-ahead helper's.
  platform::FolderListing ReadExpectedSubfolder(const std::string& path) const {
    ExpectedSubfolder expected;
    {
      std::lock_guard lock(expectedMutex_);
      const auto found = expected_.find(path);
      if (found == expected_.end()) return {};
      expected = found->second;
    }
    return platform::ListSubfolder(*expected.parent, expected.entry, path, request_.FileMask,
                                   listingOptions_);
  }

  // The sub-folders are entered in listing order, each before the current folder's later
  // siblings, which is the order the read-ahead is told.
  void ExpectSubfolders(const platform::FolderListing& listing) {
    if (listing.subfolders.empty()) return;
    std::vector<std::string> next;
    next.reserve(listing.subfolders.size());
    {
      std::lock_guard lock(expectedMutex_);
      for (const TSearchRec& folder : listing.subfolders) {
        next.push_back(currentPath_ + folder.Name + platform::kPathSeparator);
        expected_.insert_or_assign(next.back(), ExpectedSubfolder{listing.folder, folder});
      }
    }
    readAhead_->ExpectNext(next);
  }

  // The listing of the sub-folder `entry` of `parent`, at the current path.
  platform::FolderListing TakeSubfolder(const platform::FolderRef& parent,
                                        const TSearchRec& entry) {
    if (!readAhead_) {
      return platform::ListSubfolder(*parent, entry, currentPath_, request_.FileMask,
                                     listingOptions_);
    }
    platform::FolderListing listing = readAhead_->Take(currentPath_);
    std::lock_guard lock(expectedMutex_);
    expected_.erase(currentPath_);
    return listing;
  }

  // Remembers the folder as entered; false when it was entered before in this run, however
  // it was reached. This ends every loop of links and lists no file twice.
  bool Enter(const platform::OpenFolder& folder) {
    if (!folder.Identity().known) return true;
    return entered_.insert(folder.Identity()).second;
  }

  // Whether the walk goes into the sub-folder `entry` read as `listing`: not into a system
  // folder, nor through a link whose target lies inside the searched tree (the walk reaches
  // it under its real path), nor into a folder already entered. A folder that could not be
  // opened is still gone into, and yields nothing.
  bool GoesInto(const platform::FolderListing& listing, const TSearchRec& entry) {
    if (listing.systemFolder) return false;
    if (!listing.folder) return true;
    if ((entry.Attr & platform::kAttrLink) && platform::LiesWithinTree(*listing.folder, *root_)) {
      return false;
    }
    return Enter(*listing.folder);
  }

  // Walks the folder at the current path, already read as `listing`.
  bool WalkFolder(platform::FolderListing listing) {
    if (poller_.StopOrCloseRequested()) return false;
    const std::size_t levelLength = currentPath_.size();
    if (!listing.readError.empty() && reports_.reportFolderError) {
      reports_.reportFolderError(currentPath_, listing.readError);
    }
    if (readAhead_) ExpectSubfolders(listing);

    std::u16string candidate;
    for (const TSearchRec& entry : listing.files) {
      if (poller_.StopOrCloseRequested() || !FileReached(entry, listing.folder, candidate)) break;
    }

    bool result = !poller_.StopOrCloseRequested() && !IsApplicationTerminated();
    if (result && filters_.Recursive) {
      for (const TSearchRec& entry : listing.subfolders) {
        if (poller_.StopOrCloseRequested()) break;
        currentPath_.append(entry.Name);
        currentPath_.push_back(platform::kPathSeparator);
        platform::FolderListing subfolder = TakeSubfolder(listing.folder, entry);
        if (GoesInto(subfolder, entry)) {
          FolderReached();
          result = WalkFolder(std::move(subfolder));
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
  const platform::ListingOptions listingOptions_;
  std::string currentPath_;  // grown before a descent, cut back after it
  std::string statusText_;
  std::string matchPath_;  // reused, so a match costs no allocation of its own
  platform::FolderRef root_;
  std::unordered_set<platform::FolderIdentity, platform::FolderIdentityHash> entered_;
  mutable std::mutex expectedMutex_;
  std::unordered_map<std::string, ExpectedSubfolder> expected_;  // announced, not yet taken
  std::unique_ptr<OrderedFilePool> pool_;  // only when workers read the files
  std::unique_ptr<ListingReadAhead> readAhead_;  // only for a recursive walk
};

}  // namespace

bool ScanFolder(const ScanRequest& request, const ScanFilters& filters,
                const ScanReports& reports, const RunStopState* runStop) {
  RenewSignalWatches();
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
