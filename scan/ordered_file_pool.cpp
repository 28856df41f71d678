#include "scan/ordered_file_pool.h"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <utility>

#include "platform/file_pieces.h"
#include "scan/file_info_port.h"

namespace tessaly {

namespace {
// How often the walker, while it waits for a worker, looks at the stop state and the named
// signals: well within the tenth of a second in which a stop must end the run.
constexpr std::chrono::milliseconds kStopPollInterval{10};

// Tries of a file read again for want of a descriptor, a poll interval apart: the workers'
// files close within that time unless they are very large.
constexpr int kTriesForWantOfDescriptors = 100;
}  // namespace

OrderedFilePool::OrderedFilePool(const MatchEvaluator& evaluator, const ScanReports& reports,
                                 SignalPoller& poller, int workers, std::size_t descriptorShare,
                                 std::function<void()> letGoWalkFolders)
    : evaluator_(evaluator),
      reports_(reports),
      poller_(poller),
      filesSideBySide_(
          std::max<std::size_t>(1, std::min(kMaxFilesSideBySide, descriptorShare) /
                                       static_cast<std::size_t>(std::max(workers, 1)))),
      maxHoldingFolders_(std::clamp<std::size_t>(descriptorShare, 1, kMaxHoldingFolders)),
      letGoWalkFolders_(std::move(letGoWalkFolders)) {
  workers = std::max(workers, 1);
  try {
    for (int i = 0; i < workers; ++i) workers_.emplace_back(&OrderedFilePool::WorkerLoop, this);
  } catch (const std::system_error&) {
    // Fewer workers than asked for still give the same results; none cannot.
    if (workers_.empty()) throw;
  }
}

OrderedFilePool::~OrderedFilePool() {
  abandon_.request_stop();
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
    waiting_.clear();
    waitingCount_.store(0);
  }
  workAvailable_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

// Hands a worker's files to the side-by-side digest reader: first the item the worker was
// woken for, then whatever else waits, for as long as lanes come free.
class OrderedFilePool::SideBySideQueue final : public DigestQueue {
 public:
  SideBySideQueue(OrderedFilePool& pool, Item* first) : pool_(pool), first_(first) {}

  std::size_t MostFilesAtOnce() const override { return pool_.filesSideBySide_; }

  std::optional<Entry> Next() override {
    Item* item = std::exchange(first_, nullptr);
    if (item == nullptr) {
      if (pool_.abandon_.stop_requested() ||
          pool_.waitingCount_.load(std::memory_order_relaxed) == 0) {
        return std::nullopt;
      }
      std::lock_guard lock(pool_.mutex_);
      if (pool_.waiting_.empty()) return std::nullopt;
      item = pool_.TakeWaiting();
    }
    inHand_.push_back(item);
    Entry entry{
        platform::FileLocation(item->folderPath + item->entry.Name, item->folder, item->entry.Name),
        item};
    entry.file.listedSize = pool_.evaluator_.ListedSize(item->entry);
    return entry;
  }

  void Done(void* ticket, std::string text, std::string readFailure) override {
    Item* item = static_cast<Item*>(ticket);
    inHand_.erase(std::find(inHand_.begin(), inHand_.end(), item));
    pool_.Complete(item, pool_.FromDigestText(*item, text, std::move(readFailure)));
  }

  // Where the reader failed, each file it still held carries the failure to the walker.
  void FailRemaining(std::exception_ptr failure) {
    if (first_ != nullptr) inHand_.push_back(std::exchange(first_, nullptr));
    for (Item* item : inHand_) {
      Outcome outcome;
      outcome.failure = failure;
      pool_.Complete(item, std::move(outcome));
    }
    inHand_.clear();
  }

 private:
  OrderedFilePool& pool_;
  Item* first_;
  std::vector<Item*> inHand_;
};

void OrderedFilePool::WorkerLoop() {
  evaluator_.PrepareReading();
  const bool sideBySide = evaluator_.DigestsSideBySide();
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idleWorkers_;
    workAvailable_.wait(lock, [this] { return closing_ || !waiting_.empty(); });
    --idleWorkers_;
    if (closing_) return;
    Item* item = TakeWaiting();
    lock.unlock();

    if (sideBySide) {
      SideBySideQueue queue(*this, item);
      try {
        evaluator_.DigestSideBySide(queue, abandonToken_);
      } catch (...) {
        queue.FailRemaining(std::current_exception());
      }
      lock.lock();
      continue;
    }
    Complete(item, Evaluate(*item));
    lock.lock();
  }
}

OrderedFilePool::Item* OrderedFilePool::TakeWaiting() {
  Item* item = waiting_.front();
  waiting_.pop_front();
  waitingCount_.store(waiting_.size(), std::memory_order_relaxed);
  return item;
}

OrderedFilePool::Outcome OrderedFilePool::Evaluate(Item& item) const {
  Outcome outcome;
  if (abandon_.stop_requested()) return outcome;
  try {
    outcome.matched = evaluator_.EvaluateEntry(item.folderPath, item.entry, &outcome.match,
                                               item.folder, &outcome.readFailure, abandonToken_);
    AddFacts(item, outcome);
  } catch (...) {
    outcome.failure = std::current_exception();
  }
  return outcome;
}

OrderedFilePool::Outcome OrderedFilePool::FromDigestText(Item& item, const std::string& text,
                                                         std::string readFailure) const {
  Outcome outcome;
  try {
    outcome.matched = evaluator_.MatchDigestText(text, std::move(readFailure), &outcome.match,
                                                 &outcome.readFailure, abandonToken_);
    AddFacts(item, outcome);
  } catch (...) {
    outcome.failure = std::current_exception();
  }
  return outcome;
}

// Asked while the folder is still held, so no path is looked up again.
void OrderedFilePool::AddFacts(const Item& item, Outcome& outcome) const {
  if (outcome.matched && reports_.wantsFileFacts) {
    outcome.match.facts = platform::GetFileFacts(
        platform::FileLocation(item.folderPath + item.entry.Name, item.folder, item.entry.Name));
  }
}

// The item's folder is let go after the lock, which a closing descriptor should not hold up,
// and not before the count of held folders has lost it, so that its address cannot come back
// as another folder's while still counted.
void OrderedFilePool::Complete(Item* item, Outcome outcome) {
  platform::FolderRef folder;
  std::lock_guard lock(mutex_);
  // A file that found no free descriptor is read again through its folder.
  if (!platform::MeansDescriptorsRanShort(outcome.readFailure)) folder = std::move(item->folder);
  Record(item, std::move(outcome));
}

void OrderedFilePool::ReadAgainForWantOfDescriptors(Item& item) {
  if (letGoWalkFolders_) letGoWalkFolders_();
  for (int tries = 0; tries < kTriesForWantOfDescriptors && !StopFound(); ++tries) {
    if (tries > 0) {
      std::unique_lock lock(mutex_);
      itemDone_.wait_for(lock, kStopPollInterval);
    }
    item.outcome = Evaluate(item);
    if (!platform::MeansDescriptorsRanShort(item.outcome.readFailure)) break;
  }
  item.folder.reset();
}

void OrderedFilePool::Record(Item* item, Outcome outcome) {
  const auto held = heldFolders_.find(item->heldFolder);
  if (--held->second == 0) heldFolders_.erase(held);
  item->outcome = std::move(outcome);
  item->done = true;
  // The walker waits either for the front or for room among the held folders, and is woken
  // only for what it waits for. Waking it costs a system call and, with every processor
  // busy, a worker's place on one; so it is woken for a run of done items at the front, not
  // for each small file. It looks on its own at least every kStopPollInterval anyway.
  if ((waitingForFront_ && WorthWakingTheWalker()) ||
      (waitingForRoom_ && heldFolders_.size() <= roomAt_)) {
    itemDone_.notify_one();
  }
}

bool OrderedFilePool::StopFound() {
  if (stopped_) return true;
  if (!poller_.StopOrCloseRequested()) return false;
  Abandon();
  return true;
}

bool OrderedFilePool::Continues(ReportAnswer answer) {
  if (answer == ReportAnswer::Continue) return true;
  poller_.StopWalk();
  Abandon();
  return false;
}

void OrderedFilePool::Abandon() {
  stopped_ = true;
  abandon_.request_stop();
  std::lock_guard lock(mutex_);
  waiting_.clear();
  waitingCount_.store(0);
}

bool OrderedFilePool::AddStatus(std::string text) {
  Item item;
  item.statusText = std::move(text);
  item.done = true;
  return Push(std::move(item));
}

// A batch of done items leads the queue, or some lead it and no file waits for a worker any
// more, so that nothing else is coming soon.
bool OrderedFilePool::WorthWakingTheWalker() const {
  std::size_t done = 0;
  for (const Item& item : items_) {
    if (!item.done) return done > 0 && waiting_.empty();
    if (++done >= kReleaseBatch) return true;
  }
  return true;
}

bool OrderedFilePool::AddFile(const std::string& folderPath, const platform::FolderRef& folder,
                              const DirectoryEntry& entry, std::string statusText) {
  Item item;
  item.statusText = std::move(statusText);
  item.folderPath = folderPath;
  item.entry = entry;
  // The cheap filters are tested here, on the walker's thread: a file they turn away is
  // never handed to a worker, and the evaluation would turn it away unread anyway.
  item.needsWork = evaluator_.PassesFilters(entry);
  item.done = !item.needsWork;
  if (item.needsWork) item.folder = folder;
  return Push(std::move(item));
}

bool OrderedFilePool::WaitForHeldFoldersBelow(std::size_t limit) {
  if (stopped_) return false;
  std::unique_lock lock(mutex_);
  return WaitForRoom(lock, limit);
}

bool OrderedFilePool::WaitForRoom(std::unique_lock<std::mutex>& lock, std::size_t limit) {
  if (heldFolders_.size() < limit) return true;
  // Once the limit is reached, the walker waits until half of it is free again: woken for
  // each file that ends, it would switch threads twice per file.
  roomAt_ = (limit - 1) / 2;
  while (heldFolders_.size() > roomAt_) {
    waitingForRoom_ = true;
    itemDone_.wait_for(lock, kStopPollInterval);
    waitingForRoom_ = false;
    if (heldFolders_.size() <= roomAt_) break;
    lock.unlock();
    if (StopFound()) return false;
    lock.lock();
  }
  return true;
}

void OrderedFilePool::LetGoHeldFolders() {
  if (!stopped_) WaitForHeldFoldersBelow(1);
}

bool OrderedFilePool::Push(Item item) {
  if (stopped_) return false;
  bool wakeWorker = false;
  {
    std::unique_lock lock(mutex_);
    if (item.needsWork) {
      item.heldFolder = item.folder.get();
      if (!heldFolders_.contains(item.heldFolder) && !WaitForRoom(lock, maxHoldingFolders_)) {
        return false;
      }
      ++heldFolders_[item.heldFolder];
    }
    items_.push_back(std::move(item));
    if (items_.back().needsWork) {
      waiting_.push_back(&items_.back());
      waitingCount_.store(waiting_.size(), std::memory_order_relaxed);
      wakeWorker = idleWorkers_ > 0;
    }
  }
  if (wakeWorker) workAvailable_.notify_one();
  return Release(kMaxPending - 1);
}

bool OrderedFilePool::Finish() {
  if (stopped_) return false;
  return Release(0);
}

bool OrderedFilePool::Release(std::size_t keep) {
  for (;;) {
    Item* front = nullptr;
    {
      std::lock_guard lock(mutex_);
      if (items_.empty()) return true;
      front = &items_.front();
    }
    // The front's status goes out as soon as everything before it has, so the status line
    // names the file the run is waiting for, as it does when the walker reads it itself.
    if (!front->statusReleased) {
      if (StopFound()) return false;
      if (reports_.reportStatus && !Continues(reports_.reportStatus(front->statusText))) {
        return false;
      }
      front->statusReleased = true;
    }
    {
      std::unique_lock lock(mutex_);
      while (!front->done) {
        if (items_.size() <= keep) return true;
        waitingForFront_ = true;
        itemDone_.wait_for(lock, kStopPollInterval);
        waitingForFront_ = false;
        if (front->done) break;
        lock.unlock();
        if (StopFound()) return false;
        lock.lock();
      }
    }
    if (platform::MeansDescriptorsRanShort(front->outcome.readFailure)) {
      ReadAgainForWantOfDescriptors(*front);
    }
    Outcome& found = front->outcome;
    if (found.failure) std::rethrow_exception(found.failure);
    const bool continues =
        Continues(ReleaseEvaluatedFile(reports_, front->folderPath, front->entry.Name, found));
    std::lock_guard lock(mutex_);
    items_.pop_front();
    if (!continues) return false;
  }
}

}  // namespace tessaly
