// The walk, in parts, each in its own file:
//   FolderWalker           here: the stack of folders whose sub-folders wait, each folder's file
//                          pass, and the rules for going into a sub-folder
//   FolderDescriptorCache  folder_descriptor_cache.*: the folders on the way down, few held open
//                          (least recently used let go), the others opened again by climbing back
//                          or from the nearest open one above, only as the very folder they were
//   EnteredFolders         entered_folders.*: no folder is entered twice in a run
//   SubfolderReadAhead     listing_read_ahead.*: the listings of the sub-folders the walk goes
//                          into next, read on helper threads while the walk works
//   OrderedFilePool        ordered_file_pool.*: workers that read the files, reports in walk order
//   MatchEvaluator         evaluate_entry.*: whether one file is a match
//   ReleaseEvaluatedFile   evaluated_file.*: tells the receiver about one evaluated file
#include "scan/folder_walker.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/file_pieces.h"
#include "platform/folder_listing.h"
#include "platform/open_folder.h"
#include "platform/path_rules.h"
#include "platform/process_limits.h"
#include "scan/entered_folders.h"
#include "scan/entry_filter_check.h"
#include "scan/evaluate_entry.h"
#include "scan/evaluated_file.h"
#include "scan/folder_descriptor_cache.h"
#include "scan/listing_read_ahead.h"
#include "scan/ordered_file_pool.h"

namespace tessaly {

namespace {

constexpr std::string_view kScanningPrefix = "Scanning ";

// Threads that read folder listings ahead of the walk, beside the walk's own. More did not
// pay here: a second or third helper made no cold walk measurably faster and cost the warm
// one more hand-overs.
constexpr int kReadAheadHelpers = 1;

// A listing that takes longer than this (plus a little per entry) has waited for the disk; a
// listing of a folder in memory takes a few microseconds. A search that reads files starts the
// helper only once one has: its workers need the processors more than the walk does, which
// waits for them anyway. A search by name starts it with the walk: there the walk is the whole
// cost, and the helper gives a fifth to a third of the wall time back on a tree in memory, at
// a processor time that stays below find's.
constexpr std::chrono::microseconds kDiskWaitShown{1000};
constexpr std::chrono::microseconds kDiskWaitPerEntry{10};

// When the read-ahead's helper begins. TESSALY_WALK_READ_AHEAD=always starts it with the walk
// whatever the search, and =never not at all: for measuring both.
enum class ReadAheadStart { Automatic, Always, Never };

ReadAheadStart ReadAheadStartFromEnvironment() {
  const char* text = std::getenv("TESSALY_WALK_READ_AHEAD");
  if (text != nullptr && std::string_view(text) == "always") return ReadAheadStart::Always;
  if (text != nullptr && std::string_view(text) == "never") return ReadAheadStart::Never;
  return ReadAheadStart::Automatic;
}

// Folders the walk itself holds open to go back to, the searched folder included. Deeper ones
// are kept, since the walk returns to them first; one let go is opened again when the walk
// comes back to it. With the read-ahead's listings, the workers' files and the listing being
// read, a walk holds a few dozen descriptors whatever the depth or width of the tree.
constexpr std::size_t kMaxHeldFolders = 16;

// Below this many free descriptors at the start, the walk's shares (the folders it holds,
// the workers' folders and files) shrink with what is free, and nothing is read ahead.
constexpr std::size_t kFewDescriptors = 128;

// Where the process may open few more descriptors, each of the three that hold them (the walk's
// folders, the workers' folders, their files) gets a quarter of what is free; no limit else.
std::size_t DescriptorShare(bool foldersHoldDescriptors) {
  const std::size_t free = foldersHoldDescriptors ? platform::FreeDescriptors() : SIZE_MAX;
  return free < kFewDescriptors ? std::max<std::size_t>(free / 4, 1) : SIZE_MAX;
}

class FolderWalker {
 public:
  FolderWalker(const ScanRequest& request, const ScanFilters& filters, const ScanReports& reports,
               WalkStop stop)
      : request_(request),
        filters_(filters),
        reports_(reports),
        evaluator_(request, filters, reports.Parts()),
        poller_(std::move(stop)),
        readingStop_(poller_.Token()),
        listingOptions_(MakeListingOptions(filters, evaluator_)),
        entryCheck_(filters.entry, request.folder.size()),
        checksEntries_(filters.entry.Active()),
        currentPath_(request.folder),
        foldersHoldDescriptors_(platform::OpenFoldersHoldDescriptors()),
        descriptorShare_(DescriptorShare(foldersHoldDescriptors_)),
        cache_(std::min(kMaxHeldFolders, descriptorShare_), foldersHoldDescriptors_,
               [this] { LetGoOutsideTheCache(LetGoScope::WithWorkersFolders); }) {
    const bool fewDescriptors = descriptorShare_ != SIZE_MAX;
    // One thread asked for: the walk reads every folder and file itself.
    static const ReadAheadStart start = ReadAheadStartFromEnvironment();
    readAheadAllowed_ = filters.recursive && request.threads != 1 &&
                        start != ReadAheadStart::Never && !fewDescriptors;
    if (readAheadAllowed_ && (start == ReadAheadStart::Always || !evaluator_.ReadsFiles())) {
      StartReadAhead();
    }
    const int workers = ResolveFileWorkerCount(request.threads);
    if (evaluator_.ReadsFiles() && workers > 1) {
      try {
        pool_ = std::make_unique<OrderedFilePool>(
            evaluator_, reports_, poller_, workers, descriptorShare_,
            [this] { LetGoHeldFolders(LetGoScope::WalkOnly); });
      } catch (const std::system_error&) {
        // No worker could be started: the walker reads each file itself.
      }
    }
  }

  bool Walk() {
    if (poller_.StopOrCloseRequested()) return false;
    // The searched folder is walked whatever it is: a link, or on a pseudo file system.
    const auto began = std::chrono::steady_clock::now();
    platform::FolderListing top =
        platform::ListFolder(currentPath_, request_.fileMask, listingOptions_);
    NoteListingTime(top, began);
    root_ = top.folder;
    if (root_) entered_.Enter(root_->Identity());
    const bool topResult = VisitFolder(std::move(top), {});
    const bool result = stack_.empty() ? topResult : WalkStack();
    return pool_ ? pool_->Finish() && result : result;
  }

 private:
  // A folder whose sub-folders the walk is going through: where it returns after each of them,
  // in place of a call on the thread's stack. Its open folder is the descriptor cache's level of
  // the same depth.
  struct Frame {
    std::vector<DirectoryEntry> subfolders;
    std::size_t next = 0;  // the next of `subfolders` to go into
    // The read-ahead's key of the first sub-folder, where they were announced to it; the others
    // follow it.
    std::optional<SubfolderReadAhead::FolderKey> firstKey;
    std::size_t pathLength = 0;  // the length of the current path while in this folder
    // The folder's result so far: true after its file pass, then the result of its latest
    // sub-folder. False ends its loop.
    bool result = true;

    bool AllTaken() const { return next == subfolders.size(); }
    bool Done() const { return !result || AllTaken(); }
  };

  // A sub-folder taken from the top frame, with its key where it was announced.
  struct Subfolder {
    DirectoryEntry entry;
    std::optional<SubfolderReadAhead::FolderKey> key;
  };

  // Goes through the frames on the stack until the walk is over; answers the searched folder's
  // result. The walk's rules, in order: each folder's sub-folders are gone into in the order it
  // yields them, each walked to its end before the next, as a call per folder would; the folder
  // that holds them is opened again where it was let go, and only as the folder it was; a
  // sub-folder is gone into only where the rules for system folders, network file systems,
  // links and folders entered before let it.
  bool WalkStack() {
    bool result = true;
    while (!stack_.empty()) {
      if (stack_.back().Done() || poller_.StopOrCloseRequested()) {
        result = LeaveFrame();
        continue;
      }
      const std::size_t depth = stack_.size();
      const Subfolder next = TakeNextSubfolder();
      currentPath_.resize(stack_.back().pathLength);
      const platform::FolderRef parent = HoldTopFolder();
      if (!parent) continue;
      currentPath_.append(next.entry.Name);
      currentPath_.push_back(platform::kPathSeparator);
      platform::FolderListing subfolder = TakeSubfolder(*parent, next);
      // Its last sub-folder is open: the frame needs its folder no more, but the walk may climb
      // back through it to a folder above.
      if (stack_.back().AllTaken()) cache_.Carry();
      if (!GoesInto(subfolder)) continue;
      FolderReached();
      const bool childResult = VisitFolder(std::move(subfolder), next.entry.Name);
      // A folder that left no frame is walked to its end already.
      if (stack_.size() == depth) stack_.back().result = childResult;
    }
    return result;
  }

  // Whether a file of the current folder, `depth` levels down, passes the entry filters;
  // counts the files they leave out for a reason the summary gives.
  bool PassesEntryFilters(const DirectoryEntry& entry, int depth) {
    switch (entryCheck_.CheckFile(entry, currentPath_, depth)) {
      case EntryFilterCheck::Verdict::Kept:
        return true;
      case EntryFilterCheck::Verdict::Excluded:
        if (reports_.counts) ++reports_.counts->filesExcluded;
        return false;
      case EntryFilterCheck::Verdict::BirthTimeUnknown:
        if (reports_.counts && evaluator_.NameCouldMatch(entry.Name)) {
          ++reports_.counts->birthTimeUnknown;
        }
        return false;
      case EntryFilterCheck::Verdict::Outside:
        return false;
    }
    return false;
  }

  // The walk of one folder up to its sub-folders, already read as `listing`, at the current
  // path: its problem, its file pass, and, where it has sub-folders to go into, a frame for
  // them on the stack. Answers the folder's result so far.
  bool VisitFolder(platform::FolderListing listing, std::string name) {
    if (poller_.StopOrCloseRequested()) return false;
    ReportProblem(currentPath_, listing.problem);
    if (listing.folder && reports_.counts) ++reports_.counts->foldersEntered;
    // Levels below the searched folder; the frames on the stack are the folders above.
    const int depth = static_cast<int>(stack_.size());
    if (checksEntries_ && filters_.recursive) {
      // Before any is announced to the read-ahead: a folder left out is never opened.
      const std::size_t excluded =
          entryCheck_.PruneSubfolders(listing.subfolders, currentPath_, depth);
      if (reports_.counts) reports_.counts->foldersExcluded += excluded;
    }
    std::optional<SubfolderReadAhead::FolderKey> firstKey;
    if (readAhead_) firstKey = readAhead_->ExpectSubfolders(listing, currentPath_);

    for (const DirectoryEntry& entry : listing.files) {
      if (poller_.StopOrCloseRequested()) break;
      if (checksEntries_ && !PassesEntryFilters(entry, depth)) continue;
      if (!FileReached(entry, listing.folder)) break;
    }

    const bool result = !poller_.StopOrCloseRequested();
    if (result && filters_.recursive && !listing.subfolders.empty()) {
      Frame frame;
      frame.subfolders = std::move(listing.subfolders);
      frame.firstKey = firstKey;
      frame.pathLength = currentPath_.size();
      stack_.push_back(std::move(frame));
      cache_.Push(std::move(listing.folder), std::move(name), listing.throughLink,
                  currentPath_.size());
    }
    return result;
  }

  Subfolder TakeNextSubfolder() {
    Frame& frame = stack_.back();
    Subfolder next{std::move(frame.subfolders[frame.next]), std::nullopt};
    if (frame.firstKey) next.key = *frame.firstKey + frame.next;
    ++frame.next;
    return next;
  }

  // The top frame's folder, at the current path, opened again where the descriptor cache let it
  // go. Where it cannot be had, or is not the folder it was, the problem is told and its
  // remaining sub-folders are left: answers nothing then.
  platform::FolderRef HoldTopFolder() {
    platform::FolderReopening reopened = cache_.Reopen(currentPath_);
    if (!reopened.folder) {
      ReportProblem(currentPath_, reopened.problem);
      stack_.back().next = stack_.back().subfolders.size();
    }
    return std::move(reopened.folder);
  }

  // Takes the top frame off the stack, handing its result to the folder above; answers it.
  bool LeaveFrame() {
    const bool result = stack_.back().result;
    cache_.Pop();
    stack_.pop_back();
    if (!stack_.empty()) stack_.back().result = result;
    return result;
  }

  // Whether the walk goes into the sub-folder read as `listing`: not into a system folder,
  // nor through a link whose target the walk reaches by itself (it is listed under its real
  // path), nor into a folder already entered. A folder that could not be opened is still gone
  // into, and yields nothing but its problem.
  bool GoesInto(const platform::FolderListing& listing) {
    if (listing.systemFolder) return LeftOut(FolderLeftOut::SystemFolder);
    if (!listing.networkFileSystem.empty()) {
      return LeftOut(FolderLeftOut::NetworkFileSystem, listing.networkFileSystem);
    }
    if (!listing.folder) return true;
    if (listing.throughLink &&
        platform::PlaceInTree(*listing.folder, *root_, filters_.enterHiddenFolders) ==
            platform::TreePlace::Reached) {
      return LeftOut(FolderLeftOut::LinkIntoTree);
    }
    return entered_.Enter(listing.folder->Identity()) || LeftOut(FolderLeftOut::AlreadyEntered);
  }

  // The file pass's work on one file: its status, its evaluation, and what it found. With
  // workers, they read the file while the walk goes on, and the reports follow in walk order.
  bool FileReached(const DirectoryEntry& entry, const platform::FolderRef& folder) {
    if (reports_.counts) ++reports_.counts->filesLookedAt;
    if (pool_) return pool_->AddFile(currentPath_, folder, entry, ScanningText(entry.Name));
    if (!ReportScanning(entry.Name)) return false;
    EvaluatedFile& file = evaluated_;
    const auto evaluate = [&] {
      ClearForNextFile(file);
      file.matched = evaluator_.EvaluateEntry(currentPath_, entry, &file.match, folder,
                                              &file.readFailure, readingStop_);
    };
    evaluate();
    if (platform::MeansDescriptorsRanShort(file.readFailure)) {
      // As a listing does: let go of all the walk can open again, and try once more.
      LetGoHeldFolders(LetGoScope::WalkOnly);
      evaluate();
    }
    if (file.matched && reports_.reportMatch) {
      file.match.path.assign(currentPath_).append(entry.Name);
      if (reports_.wantsFileFacts) {
        file.match.facts =
            platform::GetFileFacts(platform::FileLocation(file.match.path, folder, entry.Name));
      }
    }
    return Continues(ReleaseEvaluatedFile(reports_, currentPath_, entry.Name, file));
  }

  void FolderReached() {
    if (pool_) {
      pool_->AddStatus(ScanningText({}));
    } else {
      ReportScanning({});
    }
  }

  std::string ScanningText(std::string_view name) const {
    std::string text(kScanningPrefix);
    text.append(currentPath_);
    text.append(name);
    return text;
  }

  // False when the receiver answered Stop, which ends the walk from here on.
  bool ReportScanning(std::string_view name) {
    if (!reports_.reportStatus) return true;
    statusText_.assign(kScanningPrefix);
    statusText_.append(currentPath_);
    statusText_.append(name);
    return Continues(reports_.reportStatus(statusText_));
  }

  bool Continues(ReportAnswer answer) {
    if (answer == ReportAnswer::Continue) return true;
    poller_.StopWalk();
    return false;
  }

  void ReportProblem(const std::string& folderPath, const platform::FolderProblem& problem) {
    if (problem && reports_.reportFolderError) reports_.reportFolderError(folderPath, problem);
  }

  // Answers false, for GoesInto, after telling why the current folder is left out.
  bool LeftOut(FolderLeftOut why, std::string_view detail = {}) const {
    if (reports_.reportFolderLeftOut) reports_.reportFolderLeftOut(currentPath_, why, detail);
    return false;
  }

  static platform::ListingOptions MakeListingOptions(const ScanFilters& filters,
                                                     const MatchEvaluator& evaluator) {
    platform::ListingOptions options;
    options.wantSubfolders = filters.recursive;
    options.wantFileSizes = evaluator.NeedsFileSizes() || filters.entry.size.Active();
    options.wantFileTimes = filters.entry.time.Active();
    options.timeWanted = filters.entry.time.field;
    options.enterHiddenFolders = filters.enterHiddenFolders;
    if ((options.wantFileSizes || options.wantFileTimes) && !evaluator.ReadsFiles()) {
      // The name decides first: every check must pass, so leaving out the size of a file
      // whose name fails changes no result.
      options.sizeWantedFor = [&evaluator](std::string_view name) {
        return evaluator.NameCouldMatch(name);
      };
    }
    return options;
  }

  // The read-ahead's helper begins once a listing the walk read itself has waited for the
  // disk; from then on the sub-folders of each folder are announced to it.
  void NoteListingTime(const platform::FolderListing& listing,
                       std::chrono::steady_clock::time_point began) {
    if (readAhead_ || !readAheadAllowed_) return;
    const auto took = std::chrono::steady_clock::now() - began;
    const auto entries = static_cast<int>(
        std::min<std::size_t>(listing.files.size() + listing.subfolders.size(), 100000));
    if (took >= kDiskWaitShown + entries * kDiskWaitPerEntry) StartReadAhead();
  }

  void StartReadAhead() {
    try {
      readAhead_ = std::make_unique<SubfolderReadAhead>(
          [this](const platform::OpenFolder& parent, const DirectoryEntry& entry,
                 const std::string& path) {
            return platform::ListSubfolder(parent, entry, path, request_.fileMask, listingOptions_);
          },
          !foldersHoldDescriptors_, kReadAheadHelpers);
    } catch (const std::system_error&) {
      // No helper could be started: the walker reads each folder when it gets there.
      readAheadAllowed_ = false;
    }
  }

  // The listing of the sub-folder `next` of the open `parent`, at the current path: read ahead
  // where it was announced, else read now.
  platform::FolderListing TakeSubfolder(const platform::OpenFolder& parent, const Subfolder& next) {
    const auto readNow = [&] {
      const auto began = std::chrono::steady_clock::now();
      platform::FolderListing listing = platform::ListSubfolder(parent, next.entry, currentPath_,
                                                                request_.fileMask, listingOptions_);
      NoteListingTime(listing, began);
      if (listing.problem.descriptorsRanShort) {
        // Let go of all the walk can open again, and try once more.
        LetGoHeldFolders();
        listing = platform::ListSubfolder(parent, next.entry, currentPath_, request_.fileMask,
                                          listingOptions_);
      }
      return listing;
    };
    if (!readAhead_ || !next.key) return readNow();
    return readAhead_->Take(*next.key, readNow);
  }

  // Descriptors ran short: every folder the walk can open again is let go, with the listings
  // read ahead and the files waiting for a worker, all but the folder in hand.
  enum class LetGoScope { WalkOnly, WithWorkersFolders };
  void LetGoHeldFolders(LetGoScope what = LetGoScope::WithWorkersFolders) {
    cache_.LetGoAllButDeepest();
    LetGoOutsideTheCache(what);
  }

  void LetGoOutsideTheCache(LetGoScope what) {
    if (readAhead_) readAhead_->LetGoReadyListings();
    if (pool_ && what == LetGoScope::WithWorkersFolders) pool_->LetGoHeldFolders();
  }

  const ScanRequest& request_;
  const ScanFilters& filters_;
  const ScanReports& reports_;
  MatchEvaluator evaluator_;
  SignalPoller poller_;
  const std::stop_token readingStop_;  // the run's stop, which the walker's own readings watch
  const platform::ListingOptions listingOptions_;
  const EntryFilterCheck entryCheck_;
  const bool checksEntries_;
  std::string currentPath_;  // grown before a descent, cut back after it
  std::string statusText_;
  EvaluatedFile evaluated_;  // the walker's own evaluation of a file, its room reused for the next
  const bool foldersHoldDescriptors_;
  const std::size_t descriptorShare_;
  platform::FolderRef root_;
  std::vector<Frame> stack_;
  FolderDescriptorCache cache_;  // the open folders of stack_'s frames, level for frame
  EnteredFolders entered_;
  std::unique_ptr<OrderedFilePool> pool_;  // only when workers read the files
  bool readAheadAllowed_ = false;          // a recursive walk with more than one thread
  // Only once a listing has waited for the disk (see NoteListingTime).
  std::unique_ptr<SubfolderReadAhead> readAhead_;
};

}  // namespace

bool ScanFolder(const ScanRequest& request, const ScanFilters& filters, const ScanReports& reports,
                WalkStop stop) {
  FolderWalker walker(request, filters, reports, std::move(stop));
  return walker.Walk();
}

}  // namespace tessaly
