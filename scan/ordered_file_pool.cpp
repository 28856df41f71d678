#include "scan/ordered_file_pool.h"

#include <algorithm>
#include <chrono>
#include <system_error>

namespace tessaly {

namespace {
// How often the walker, while it waits for a worker, looks at the stop state and the named
// signals: well within the tenth of a second in which a stop must end the run.
constexpr std::chrono::milliseconds kStopPollInterval{10};
}  // namespace

int ResolveFileWorkerCount(int threads) {
  if (threads <= 0) {
    const unsigned cores = std::thread::hardware_concurrency();
    threads = cores == 0 ? 1 : static_cast<int>(std::min<unsigned>(cores, kMaxFileWorkers));
  }
  return std::min(threads, kMaxFileWorkers);
}

OrderedFilePool::OrderedFilePool(const MatchEvaluator& evaluator, const ScanReports& reports,
                                 SignalPoller& poller, int workers)
    : evaluator_(evaluator), reports_(reports), poller_(poller) {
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
  }
  workAvailable_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void OrderedFilePool::WorkerLoop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idleWorkers_;
    workAvailable_.wait(lock, [this] { return closing_ || !waiting_.empty(); });
    --idleWorkers_;
    if (closing_) return;
    Item* item = waiting_.front();
    waiting_.pop_front();
    lock.unlock();

    bool matched = false;
    std::u16string candidate;
    std::optional<platform::FileFacts> facts;
    std::optional<FileSignature> signature;
    std::string readFailure;
    std::exception_ptr failure;
    if (!abandon_.stop_requested()) {
      try {
        matched = evaluator_.EvaluateEntry(
            item->folderPath, item->entry, reports_.wantsCandidate ? &candidate : nullptr,
            item->folder, &readFailure, reports_.reportMatchSignature ? &signature : nullptr,
            abandonToken_);
        // Asked while the folder is still held, so no path is looked up again.
        if (matched && reports_.wantsFileFacts) {
          facts = platform::GetFileFacts(platform::FileLocation(item->folderPath + item->entry.Name,
                                                                item->folder, item->entry.Name));
        }
      } catch (...) {
        failure = std::current_exception();
      }
    }

    item->folder.reset();
    lock.lock();
    --holdingFolders_;
    item->matched = matched;
    item->candidate = std::move(candidate);
    item->facts = std::move(facts);
    item->signature = std::move(signature);
    item->readFailure = std::move(readFailure);
    item->failure = failure;
    item->done = true;
    // Only the front is ever waited for, or room among the held folders; waking the walker
    // for any other item costs a system call per small file.
    if (item == &items_.front() || waitingForRoom_) itemDone_.notify_one();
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
}

bool OrderedFilePool::AddStatus(std::string text) {
  Item item;
  item.statusText = std::move(text);
  item.done = true;
  return Push(std::move(item));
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
  if (item.needsWork) {
    if (!WaitForHeldFoldersBelow(kMaxHoldingFolders)) return false;
    item.folder = folder;
  }
  return Push(std::move(item));
}

bool OrderedFilePool::WaitForHeldFoldersBelow(std::size_t limit) {
  if (stopped_) return false;
  std::unique_lock lock(mutex_);
  while (holdingFolders_ >= limit) {
    waitingForRoom_ = true;
    itemDone_.wait_for(lock, kStopPollInterval);
    waitingForRoom_ = false;
    if (holdingFolders_ < limit) break;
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
    std::lock_guard lock(mutex_);
    items_.push_back(std::move(item));
    if (items_.back().needsWork) {
      ++holdingFolders_;
      waiting_.push_back(&items_.back());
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
        itemDone_.wait_for(lock, kStopPollInterval);
        if (front->done) break;
        lock.unlock();
        if (StopFound()) return false;
        lock.lock();
      }
    }
    if (front->failure) std::rethrow_exception(front->failure);
    if (!front->readFailure.empty() && reports_.reportFileError) {
      reports_.reportFileError(front->folderPath + front->entry.Name, front->readFailure);
    }
    if (front->matched && front->signature && reports_.reportMatch &&
        reports_.reportMatchSignature) {
      reports_.reportMatchSignature(*front->signature);
    }
    const bool continues = !front->matched || !reports_.reportMatch ||
                           Continues(reports_.reportMatch(front->folderPath + front->entry.Name,
                                                          front->candidate, front->facts));
    std::lock_guard lock(mutex_);
    items_.pop_front();
    if (!continues) return false;
  }
}

}  // namespace tessaly
