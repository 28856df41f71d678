/*
 * Runs one folder walk on a detached thread of its own and lets the owner watch, stop and wait for
 * it. The owner and the worker each hold a reference to one shared block, so destroying the
 * ScanRun only asks for a stop and the worker can finish safely afterwards. The result is
 * published under the mutex first, and then waiters and the end callback are told.
 */
#include "scan/scan_run.h"

#include <exception>
#include <string>
#include <system_error>
#include <thread>

namespace tessaly {

// The constructor fills the request, filters and callbacks before the thread exists, and nothing
// writes them afterwards, so they are read without the mutex. `finished` and `error` change while
// others look, so they need it.
struct ScanRun::Shared {
  ScanRequest request;
  ScanFilters filters;
  ScanReports reports;
  std::function<void()> onWorkerEnded;
  std::stop_source stop;
  std::mutex mutex;
  std::condition_variable ended;
  bool finished = false;
  std::string error;
};

namespace {

// Folders the system could not serve (no descriptor, memory or I/O left) leave the search
// incomplete: that is the run's failure, told like one, with the first such folder named.
class LostFolders {
 public:
  // Only Lost problems count towards the run's error; other folder problems still reach the
  // receiver but leave the run complete.
  void Add(const std::string& folder, const platform::FolderProblem& problem) {
    if (problem.failure != platform::FolderFailure::Lost) return;
    if (count_++ == 0) first_ = folder + ": " + problem.reason;
  }
  std::string Message() const {
    if (count_ == 0) return {};
    return (count_ == 1 ? std::string("A folder could not be read")
                        : std::to_string(count_) + " folders could not be read") +
           ", so the search is incomplete. " + first_;
  }

 private:
  std::size_t count_ = 0;
  std::string first_;
};

// The worker's start routine. Nothing thrown inside the walk leaves the thread: it ends the
// walk and is kept for the owner to read.
unsigned ScanThreadProc(std::shared_ptr<ScanRun::Shared> shared) {
  std::string error;
  LostFolders lost;
  ScanReports reports = shared->reports;
  reports.reportFolderError = [&lost, &shared](const std::string& folder,
                                               const platform::FolderProblem& problem) {
    lost.Add(folder, problem);
    if (shared->reports.reportFolderError) shared->reports.reportFolderError(folder, problem);
  };
  try {
    ScanFolder(shared->request, shared->filters, reports, {shared->stop, NamedSignals::Obeyed});
    // Reached only when the walk returned normally; an exception's own message takes the place of
    // the lost-folder text.
    error = lost.Message();
  } catch (const std::exception& failure) {
    error = failure.what();
  } catch (...) {
    error = "unknown failure";
  }
  {
    std::lock_guard lock(shared->mutex);
    shared->finished = true;
    shared->error = std::move(error);
  }
  shared->ended.notify_all();
  // Called after the result is published and with the mutex released, so the callback may ask
  // IsWorkerActive or WorkerError without deadlock. A waiter can wake before it has run.
  if (shared->onWorkerEnded) shared->onWorkerEnded();
  return 0;
}

}  // namespace

ScanRun::ScanRun(const ScanRequest& request, const ScanFilters& filters, ScanReports reports,
                 std::function<void()> onWorkerEnded)
    : shared_(std::make_shared<Shared>()) {
  shared_->request = request;
  shared_->filters = filters;
  shared_->reports = std::move(reports);
  shared_->onWorkerEnded = std::move(onWorkerEnded);
  try {
    std::thread(ScanThreadProc, shared_).detach();
    started_ = true;
  } catch (const std::system_error&) {
    // No worker exists to report its end, so the run is marked finished here; otherwise
    // WaitUntilFinished would sit out its whole timeout.
    std::lock_guard lock(shared_->mutex);
    shared_->finished = true;
  }
}

ScanRun::~ScanRun() { RequestStop(); }

bool ScanRun::IsWorkerActive() const {
  std::lock_guard lock(shared_->mutex);
  return !shared_->finished;
}

void ScanRun::RequestStop() { shared_->stop.request_stop(); }

bool ScanRun::WaitUntilFinished(std::chrono::milliseconds timeout) {
  std::unique_lock lock(shared_->mutex);
  // The predicate makes a run that has already ended return at once and ignores spurious wake-ups;
  // false means the timeout passed first.
  return shared_->ended.wait_for(lock, timeout, [this] { return shared_->finished; });
}

std::string ScanRun::WorkerError() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->error;
}

}  // namespace tessaly
