#include "scan/folder_walker.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/file_pieces.h"
#include "platform/folder_listing.h"
#include "platform/open_folder.h"
#include "platform/path_rules.h"
#include "platform/process_limits.h"
#include "scan/entry_filter_check.h"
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

// ".." steps climbed in one call when a folder is opened again from one below it, so that the
// relative path stays far below the system's limit on a path's length.
constexpr std::size_t kMaxLevelsPerClimb = 1000;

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
        foldersHoldDescriptors_(platform::OpenFoldersHoldDescriptors()) {
    // Where the process may open few more descriptors, each of the three that hold them (the
    // walk's folders, the workers' folders, their files) gets a quarter of what is free.
    const std::size_t free = foldersHoldDescriptors_ ? platform::FreeDescriptors() : SIZE_MAX;
    const bool fewDescriptors = free < kFewDescriptors;
    const std::size_t share = fewDescriptors ? std::max<std::size_t>(free / 4, 1) : SIZE_MAX;
    maxHeldFolders_ = std::min(kMaxHeldFolders, share);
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
        pool_ =
            std::make_unique<OrderedFilePool>(evaluator_, reports_, poller_, workers, share,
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
    if (root_) Enter(root_->Identity());
    const bool topResult = VisitFolder(std::move(top), {}, false);
    const bool result = stack_.empty() ? topResult : WalkStack();
    return pool_ ? pool_->Finish() && result : result;
  }

 private:
  // A folder whose sub-folders the walk is going through: where it returns after each of
  // them, in place of a call on the thread's stack.
  struct Frame {
    platform::FolderRef folder;  // nothing while let go
    platform::FolderIdentity identity;
    std::string name;          // its name in the folder above; empty for the searched folder
    bool throughLink = false;  // reached through a link, which opening it again follows too
    std::vector<DirectoryEntry> subfolders;
    std::size_t next = 0;                      // the next of `subfolders` to go into
    bool announced = false;                    // the sub-folders were announced to the read-ahead
    ListingReadAhead::FolderKey firstKey = 0;  // the read-ahead's key of the first sub-folder
    std::size_t pathLength = 0;  // the length of the current path while in this folder
    // The folder's result so far: true after its file pass, then the result of its latest
    // sub-folder. False ends its loop.
    bool result = true;
    std::uint64_t serial = 0;  // tells frames apart that took the same place on the stack
  };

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

  // The file pass's work on one file: its status, its evaluation, and its match. With
  // workers, they read the file while the walk goes on, and the reports follow in walk order.
  bool FileReached(const DirectoryEntry& entry, const platform::FolderRef& folder) {
    if (reports_.counts) ++reports_.counts->filesLookedAt;
    if (pool_) return pool_->AddFile(currentPath_, folder, entry, ScanningText(entry.Name));
    if (!ReportScanning(entry.Name)) return false;
    Match match;
    const auto evaluate = [&] {
      readFailure_.clear();
      match = Match();
      return evaluator_.EvaluateEntry(currentPath_, entry, &match, folder, &readFailure_,
                                      readingStop_);
    };
    bool matched = evaluate();
    if (platform::MeansDescriptorsRanShort(readFailure_)) {
      // As a listing does: let go of all the walk can open again, and try once more.
      LetGoHeldFolders(LetGoScope::WalkOnly);
      matched = evaluate();
    }
    if (!readFailure_.empty() && reports_.reportFileError) {
      reports_.reportFileError(currentPath_ + entry.Name, readFailure_);
    }
    if (matched && reports_.reportMatch) {
      match.path = currentPath_ + entry.Name;
      if (reports_.wantsFileFacts) {
        match.facts =
            platform::GetFileFacts(platform::FileLocation(match.path, folder, entry.Name));
      }
      return Continues(reports_.reportMatch(match));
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

  // A sub-folder the walk may enter next: the folder that holds it, and its entry. The
  // folder is not kept open for it: where the walk has let it go, the read-ahead gives way.
  // Its path is kept only where folders are opened by their path.
  struct ExpectedSubfolder {
    std::weak_ptr<const platform::OpenFolder> parent;
    DirectoryEntry entry;
    std::string path;
  };

  // Reads a sub-folder that ExpectSubfolders announced, on a read-ahead helper's thread (or
  // the walker's, while it waits for a helper).
  std::optional<platform::FolderListing> ReadExpectedSubfolder(
      ListingReadAhead::FolderKey key) const {
    platform::FolderRef parent;
    DirectoryEntry entry;
    std::string path;
    {
      std::lock_guard lock(expectedMutex_);
      const auto found = expected_.find(key);
      if (found == expected_.end()) return std::nullopt;
      parent = found->second.parent.lock();
      entry = found->second.entry;
      path = found->second.path;
    }
    if (!parent) return std::nullopt;
    return platform::ListSubfolder(*parent, entry, path, request_.fileMask, listingOptions_);
  }

  // The sub-folders are entered in listing order, each before the current folder's later
  // siblings, which is the order the read-ahead is told. Answers the key of the first; the
  // others follow it.
  ListingReadAhead::FolderKey ExpectSubfolders(const platform::FolderListing& listing) {
    const ListingReadAhead::FolderKey first = nextKey_;
    if (listing.subfolders.empty()) return first;
    std::vector<ListingReadAhead::FolderKey> next;
    next.reserve(listing.subfolders.size());
    {
      std::lock_guard lock(expectedMutex_);
      for (const DirectoryEntry& folder : listing.subfolders) {
        ExpectedSubfolder expected{listing.folder, folder, {}};
        if (!foldersHoldDescriptors_) {
          expected.path = currentPath_ + folder.Name + platform::kPathSeparator;
        }
        next.push_back(nextKey_++);
        expected_.emplace(next.back(), std::move(expected));
      }
    }
    readAhead_->ExpectNext(next);
    return first;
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
      readAhead_ = std::make_unique<ListingReadAhead>(
          [this](ListingReadAhead::FolderKey folder) { return ReadExpectedSubfolder(folder); },
          kReadAheadHelpers);
    } catch (const std::system_error&) {
      // No helper could be started: the walker reads each folder when it gets there.
      readAheadAllowed_ = false;
    }
  }

  // The listing of the sub-folder `entry` of the open `parent`, at the current path; `key` is
  // its key where its sub-folders were `announced` to the read-ahead.
  platform::FolderListing TakeSubfolder(const platform::FolderRef& parent,
                                        const DirectoryEntry& entry, bool announced,
                                        ListingReadAhead::FolderKey key) {
    const auto readNow = [&] {
      const auto began = std::chrono::steady_clock::now();
      platform::FolderListing listing =
          platform::ListSubfolder(*parent, entry, currentPath_, request_.fileMask, listingOptions_);
      NoteListingTime(listing, began);
      if (listing.problem.descriptorsRanShort) {
        // Let go of all the walk can open again, and try once more.
        LetGoHeldFolders();
        listing = platform::ListSubfolder(*parent, entry, currentPath_, request_.fileMask,
                                          listingOptions_);
      }
      return listing;
    };
    if (!readAhead_ || !announced) return readNow();
    platform::FolderListing listing = readAhead_->Take(key, readNow);
    std::lock_guard lock(expectedMutex_);
    expected_.erase(key);
    return listing;
  }

  // Remembers the folder as entered; false when it was entered before in this run, however
  // it was reached. This ends every loop of links and lists no file twice.
  bool Enter(const platform::FolderIdentity& identity) {
    if (!identity.known) return true;
    if (!identity.finalPath.empty()) return enteredByPath_.insert(identity.finalPath).second;
    return entered_.insert({identity.volume, identity.index, identity.indexHigh}).second;
  }

  // A folder's identity as numbers alone: a set of them holds one per folder of the tree.
  using NumericIdentity = std::array<std::uint64_t, 3>;
  struct NumericIdentityHash {
    std::size_t operator()(const NumericIdentity& identity) const {
      return std::hash<std::uint64_t>()((identity[1] ^ identity[2]) * 0x9E3779B97F4A7C15ULL ^
                                        identity[0]);
    }
  };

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
    return Enter(listing.folder->Identity()) || LeftOut(FolderLeftOut::AlreadyEntered);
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
  bool VisitFolder(platform::FolderListing listing, std::string name, bool throughLink) {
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
    const bool announced = readAhead_ != nullptr;
    const ListingReadAhead::FolderKey firstKey = announced ? ExpectSubfolders(listing) : 0;

    for (const DirectoryEntry& entry : listing.files) {
      if (poller_.StopOrCloseRequested()) break;
      if (checksEntries_ && !PassesEntryFilters(entry, depth)) continue;
      if (!FileReached(entry, listing.folder)) break;
    }

    const bool result = !poller_.StopOrCloseRequested();
    if (result && filters_.recursive && !listing.subfolders.empty()) {
      Frame frame;
      frame.identity = listing.folder ? listing.folder->Identity() : platform::FolderIdentity{};
      frame.folder = std::move(listing.folder);
      frame.name = std::move(name);
      frame.throughLink = throughLink;
      frame.subfolders = std::move(listing.subfolders);
      frame.announced = announced;
      frame.firstKey = firstKey;
      frame.pathLength = currentPath_.size();
      frame.serial = ++framesMade_;
      stack_.push_back(std::move(frame));
      if (stack_.back().folder) Held(stack_.size() - 1);
    }
    return result;
  }

  // Goes through the frames on the stack until the walk is over; answers the searched
  // folder's result. Each folder's sub-folders are gone into in the order it yields them,
  // each walked to its end before the next, as a call per folder would.
  bool WalkStack() {
    bool result = true;
    while (!stack_.empty()) {
      Frame& frame = stack_.back();
      if (!frame.result || frame.next == frame.subfolders.size() ||
          poller_.StopOrCloseRequested()) {
        result = LeaveFrame();
        continue;
      }
      const std::size_t index = stack_.size() - 1;
      const bool announced = frame.announced;
      const ListingReadAhead::FolderKey key = frame.firstKey + frame.next;
      const DirectoryEntry entry = std::move(frame.subfolders[frame.next++]);
      currentPath_.resize(frame.pathLength);
      if (!HoldOpen(index)) {
        // Its remaining sub-folders cannot be reached; the problem has been told.
        stack_[index].next = stack_[index].subfolders.size();
        continue;
      }
      const platform::FolderRef parent = stack_[index].folder;
      currentPath_.append(entry.Name);
      currentPath_.push_back(platform::kPathSeparator);
      platform::FolderListing subfolder = TakeSubfolder(parent, entry, announced, key);
      if (stack_[index].next == stack_[index].subfolders.size()) {
        // Its last sub-folder is open: the frame needs its folder no more, but the walk may
        // climb back through it to a folder above.
        Carry(index);
      }
      if (GoesInto(subfolder)) {
        FolderReached();
        const bool throughLink = subfolder.throughLink;
        const bool childResult = VisitFolder(std::move(subfolder), entry.Name, throughLink);
        // A folder that left no frame is walked to its end already.
        if (stack_.size() == index + 1) stack_[index].result = childResult;
      }
    }
    return result;
  }

  // Takes the top frame off the stack, handing its result to the folder above; answers it.
  bool LeaveFrame() {
    const bool result = stack_.back().result;
    Carry(stack_.size() - 1);
    stack_.pop_back();
    while (!heldOrder_.empty() && !IsHeld(heldOrder_.back().first, heldOrder_.back().second)) {
      heldOrder_.pop_back();
    }
    if (!stack_.empty()) stack_.back().result = result;
    return result;
  }

  // Counts the folder of the frame at `index` as held, letting the shallowest other go when
  // the walk holds too many. The searched folder is never let go.
  void Held(std::size_t index) {
    ++heldCount_;
    heldOrder_.push_back({index, stack_[index].serial});
    if (!foldersHoldDescriptors_) return;
    while (heldCount_ > maxHeldFolders_ && !heldOrder_.empty()) {
      const auto [oldest, serial] = heldOrder_.front();
      if (oldest == index) break;
      heldOrder_.pop_front();
      if (IsHeld(oldest, serial)) LetGo(oldest);
    }
  }

  bool IsHeld(std::size_t index, std::uint64_t serial) const {
    return index > 0 && index < stack_.size() && stack_[index].serial == serial &&
           stack_[index].folder;
  }

  // The frame at `index` needs its folder no more. Where it holds it, the walk keeps it as
  // the one to climb back from to a folder above that it let go: climbing one level costs
  // one call, opening down from the searched folder one per level.
  void Carry(std::size_t index) {
    Frame& frame = stack_[index];
    if (!frame.folder || !foldersHoldDescriptors_) return;
    carried_ = std::move(frame.folder);
    carriedDepth_ = index;
    --heldCount_;
  }

  void LetGo(std::size_t index) {
    Frame& frame = stack_[index];
    if (index == 0 || !frame.folder || !foldersHoldDescriptors_) return;
    frame.folder.reset();
    --heldCount_;
  }

  // Descriptors ran short: every folder the walk can open again is let go, with the listings
  // read ahead and the files waiting for a worker, all but the folder in hand. Only the
  // frames in heldOrder_ can hold a folder, so the cost follows what is let go, not the depth;
  // the entries it drops (of frames let go, left or carried) were each put there once.
  enum class LetGoScope { WalkOnly, WithWorkersFolders };
  void LetGoHeldFolders(LetGoScope what = LetGoScope::WithWorkersFolders) {
    const std::size_t top = stack_.size() - 1;
    bool topHeld = false;
    std::uint64_t topSerial = 0;
    for (const auto& [index, serial] : heldOrder_) {
      if (!IsHeld(index, serial)) continue;
      if (index == top) {
        topHeld = true;
        topSerial = serial;
      } else {
        LetGo(index);
      }
    }
    heldOrder_.clear();
    if (topHeld) heldOrder_.push_back({top, topSerial});
    carried_.reset();
    if (readAhead_) readAhead_->LetGoReadyListings();
    if (pool_ && what == LetGoScope::WithWorkersFolders) pool_->LetGoHeldFolders();
  }

  // The path of the folder of the frame at `index`.
  std::string FramePath(std::size_t index) const {
    return currentPath_.substr(0, stack_[index].pathLength);
  }

  // Makes sure the folder of the frame at `index` (the top one) is open, opening it again
  // where the walk let it go: climbing from the folder the walk just came back from, or else
  // down from the nearest folder above that is open, a name at a time. A folder that is not
  // the one it was, or cannot be opened, is told; answers false then.
  bool HoldOpen(std::size_t index) {
    Frame& frame = stack_[index];
    if (frame.folder) return true;
    if (!frame.identity.known) return false;  // never opened: its problem was told already
    platform::FolderReopening reopened = ClimbBackTo(index);
    if (!reopened.folder) reopened = OpenDownTo(index);
    if (!reopened.folder && reopened.problem.descriptorsRanShort) {
      LetGoHeldFolders();
      reopened = OpenDownTo(index);
    }
    if (!reopened.folder) {
      ReportProblem(FramePath(index), reopened.problem);
      return false;
    }
    frame.folder = std::move(reopened.folder);
    Held(index);
    return true;
  }

  platform::FolderReopening ClimbBackTo(std::size_t index) {
    platform::FolderReopening reopened;
    if (!carried_ || carriedDepth_ <= index) return reopened;
    platform::FolderRef from = carried_;
    std::size_t levels = carriedDepth_ - index;
    while (levels > 0) {
      const std::size_t step = std::min(levels, kMaxLevelsPerClimb);
      levels -= step;
      // Only the folder climbed to in the end must be the one the walk let go; on the way,
      // the target's identity is unknown and any answer merely ends in a mismatch.
      const platform::FolderIdentity expected =
          levels == 0 ? stack_[index].identity : platform::FolderIdentity{};
      reopened = platform::ReopenAncestor(*from, step, FramePath(index), expected);
      if (!reopened.folder) return reopened;
      from = reopened.folder;
    }
    return reopened;
  }

  platform::FolderReopening OpenDownTo(std::size_t index) {
    std::size_t open = index;
    while (open > 0 && !stack_[open].folder) --open;
    platform::FolderReopening reopened;
    // The searched folder, the first frame's, stays open for the whole walk.
    platform::FolderRef from = open == 0 ? root_ : stack_[open].folder;
    if (!from) return reopened;
    for (std::size_t level = open + 1; level <= index; ++level) {
      const Frame& step = stack_[level];
      reopened = platform::ReopenSubfolder(*from, step.name, FramePath(level), step.throughLink,
                                           step.identity);
      if (!reopened.folder) return reopened;
      from = reopened.folder;
    }
    return reopened;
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
  std::string readFailure_;
  const bool foldersHoldDescriptors_;
  std::size_t maxHeldFolders_ = kMaxHeldFolders;
  platform::FolderRef root_;
  std::vector<Frame> stack_;
  std::uint64_t framesMade_ = 0;
  std::size_t heldCount_ = 0;  // frames whose folder is open
  // Frames in the order their folders were opened, shallowest first; a frame may have let go
  // or left since, which its place and serial tell.
  std::deque<std::pair<std::size_t, std::uint64_t>> heldOrder_;
  // The folder of the frame the walk last came back from, at the stack depth it had.
  platform::FolderRef carried_;
  std::size_t carriedDepth_ = 0;
  std::unordered_set<NumericIdentity, NumericIdentityHash> entered_;
  std::unordered_set<std::string> enteredByPath_;  // where the system gave no numbers
  mutable std::mutex expectedMutex_;
  // Announced to the read-ahead, not yet taken.
  std::unordered_map<ListingReadAhead::FolderKey, ExpectedSubfolder> expected_;
  ListingReadAhead::FolderKey nextKey_ = 0;
  std::unique_ptr<OrderedFilePool> pool_;  // only when workers read the files
  bool readAheadAllowed_ = false;          // a recursive walk with more than one thread
  // Only once a listing has waited for the disk (see NoteListingTime).
  std::unique_ptr<ListingReadAhead> readAhead_;
};

}  // namespace

bool ScanFolder(const ScanRequest& request, const ScanFilters& filters, const ScanReports& reports,
                WalkStop stop) {
  FolderWalker walker(request, filters, reports, std::move(stop));
  return walker.Walk();
}

}  // namespace tessaly
