// Workers that evaluate the walker's files side by side while the walker goes on, for the
// search types whose evaluation reads the file. What they find is released to the run's
// reports on the walker's thread in exactly the order of the walk: a file's status and match
// go out only once every earlier file and folder has gone out, so the reports are the same,
// in the same order, as when the walker evaluates each file itself.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "scan/evaluate_entry.h"
#include "scan/evaluated_file.h"
#include "scan/scan_reports.h"
#include "scan/stop_signals.h"

namespace tessaly {

class OrderedFilePool {
 public:
  // At most this many files and folders wait, running or done, for their turn to be
  // released; only their names are held, never their data.
  static constexpr std::size_t kMaxPending = 1024;
  // At most this many folders are held open by them for a worker to read the files through
  // (any number of files of one folder share it): the walk keeps the descriptors it holds to
  // a small fixed number.
  static constexpr std::size_t kMaxHoldingFolders = 12;
  // At most this many files are open at once in the workers' side-by-side readings, however
  // many workers there are.
  static constexpr std::size_t kMaxFilesSideBySide = 16;

  // `evaluator`, `reports` and `poller` must outlive the pool; `poller` is the walker's own
  // and is asked only on the walker's thread. Starts `workers` threads (at least one);
  // throws std::system_error when none can be started. `descriptorShare` caps both limits
  // above where the process may open few descriptors. `letGoWalkFolders` lets go of what the
  // walk holds that it can open again; called on the walker's thread when a file could not
  // be read for want of a descriptor, before it is read once more.
  OrderedFilePool(const MatchEvaluator& evaluator, const ScanReports& reports, SignalPoller& poller,
                  int workers, std::size_t descriptorShare = kMaxFilesSideBySide,
                  std::function<void()> letGoWalkFolders = {});
  // Abandons whatever is still pending and waits for the workers, which stop between two
  // pieces of the file they read.
  ~OrderedFilePool();
  OrderedFilePool(const OrderedFilePool&) = delete;
  OrderedFilePool& operator=(const OrderedFilePool&) = delete;

  // Queues a "Scanning " status text (a folder the walker enters). False once a stop ended
  // the run; the walker then stops too.
  bool AddStatus(std::string text);
  // Queues a file of the file pass with its "Scanning " status; `folder` is the folder the
  // walk holds open, through which the worker reads the file. False once a stop ended the
  // run.
  bool AddFile(const std::string& folderPath, const platform::FolderRef& folder,
               const DirectoryEntry& entry, std::string statusText);
  // Releases everything still pending, waiting for the workers. False when a stop ended the
  // run first. Rethrows what an evaluation threw.
  bool Finish();
  // Waits until no pending file holds its folder open any more: descriptors ran short.
  void LetGoHeldFolders();

 private:
  // What a worker found for an item: the file as evaluated, or what the evaluation threw.
  struct Outcome : EvaluatedFile {
    std::exception_ptr failure;
  };

  struct Item {
    std::string statusText;
    std::string folderPath;  // empty for a status alone
    // Kept open only until the file is evaluated, so the pending items hold few descriptors
    // (and, uncounted, until it is read again where no descriptor was free for it).
    platform::FolderRef folder;
    const platform::OpenFolder* heldFolder =
        nullptr;  // what `folder` held, counted in heldFolders_
    DirectoryEntry entry;
    bool needsWork = false;
    bool statusReleased = false;
    // Written by the worker that evaluates the item, read once `done` has been seen.
    bool done = false;
    Outcome outcome;
  };

  class SideBySideQueue;

  void WorkerLoop();
  Outcome Evaluate(Item& item) const;
  // The outcome of an item whose digest text was computed side by side with others.
  Outcome FromDigestText(Item& item, const std::string& text, std::string readFailure) const;
  void AddFacts(const Item& item, Outcome& outcome) const;
  // Hands the outcome to the walker's side: Complete takes the lock, Record needs it held.
  void Complete(Item* item, Outcome outcome);
  void Record(Item* item, Outcome outcome);
  // Whether the walker, waiting for the front, should be woken now; the lock must be held.
  bool WorthWakingTheWalker() const;
  static constexpr std::size_t kReleaseBatch = 16;
  // The first item waiting, taken off the queue; the lock must be held.
  Item* TakeWaiting();
  // Queues an item; where it needs a worker and its folder is not held yet, first waits (under
  // the same lock) until fewer than kMaxHoldingFolders folders are held. False once a stop is
  // found.
  bool Push(Item item);
  // Releases items from the front; waits for the front to be done while more than `keep`
  // items are pending. False once a stop is found.
  bool Release(std::size_t keep);
  bool StopFound();
  // False, after ending the walk, when the receiver answered Stop.
  bool Continues(ReportAnswer answer);
  void Abandon();
  // Reads the front item again on the walker's thread, after letting go of what can be: its
  // reading found no free descriptor. A few tries, as the workers' files close meanwhile.
  void ReadAgainForWantOfDescriptors(Item& item);
  // Waits until fewer than `limit` folders are held; false once a stop is found.
  bool WaitForHeldFoldersBelow(std::size_t limit);
  // The same with the lock held, which is held again on a true answer.
  bool WaitForRoom(std::unique_lock<std::mutex>& lock, std::size_t limit);

  const MatchEvaluator& evaluator_;
  const ScanReports& reports_;
  SignalPoller& poller_;
  // Ends the workers' readings between two pieces: the run stopped, or the pool is let go.
  std::stop_source abandon_;
  const std::stop_token abandonToken_ = abandon_.get_token();
  bool stopped_ = false;

  std::mutex mutex_;
  std::condition_variable workAvailable_;
  std::condition_variable itemDone_;
  std::deque<Item> items_;     // walk order; elements keep their place while others come and go
  std::deque<Item*> waiting_;  // items no worker has taken yet, in walk order
  // waiting_.size(), readable without the lock: a reader with free lanes asks often.
  std::atomic<std::size_t> waitingCount_{0};
  int idleWorkers_ = 0;  // workers waiting for an item
  // The folders that pending items hold for a worker, with the number of items holding each.
  std::unordered_map<const platform::OpenFolder*, std::size_t> heldFolders_;
  bool waitingForFront_ = false;   // the walker waits for the front item to be done
  bool waitingForRoom_ = false;    // the walker waits for heldFolders_ to shrink
  std::size_t roomAt_ = 0;         // to this size
  std::size_t filesSideBySide_;    // per worker, kMaxFilesSideBySide shared among them
  std::size_t maxHoldingFolders_;  // kMaxHoldingFolders, or fewer where descriptors are few
  std::function<void()> letGoWalkFolders_;
  bool closing_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace tessaly
