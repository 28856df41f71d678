/*
 * Runs one folder walk on a detached thread and lets the owner stop it, wait for it and read its
 * error. Owner and worker share one block through shared pointers, so either may go first. The
 * constructor fills the block before the thread starts; from then on the mutex guards the finished
 * flag and the error, while stopping goes through the stop source.
 */
#include "run/scan_run.h"

#include <exception>
#include <string>
#include <system_error>
#include <thread>

#include "run/run_outcome.h"
#include "scan/stop_signals.h"

namespace tessaly {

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

// The worker's start routine. Nothing thrown inside the walk leaves the thread: it ends the
// walk and is kept for the owner to read.
unsigned ScanThreadProc(std::shared_ptr<ScanRun::Shared> shared) {
  std::string error;
  FolderTroubles troubles(shared->request.folder);
  ScanReports reports = shared->reports;
  reports.reportFolderError = [&troubles, &shared](const std::string& folder,
                                                   const platform::FolderProblem& problem) {
    troubles.Add(folder, problem);
    if (shared->reports.reportFolderError) shared->reports.reportFolderError(folder, problem);
  };
  try {
    // The signals' lock files may have been made or replaced since the last run.
    RenewSignalWatches();
    ScanFolder(shared->request, shared->filters, reports, {shared->stop, NamedSignals::Obeyed});
    // Reached only if the walk returned; a thrown failure's text takes the place of the
    // lost-folder message.
    error = troubles.LostMessage();
  } catch (const std::exception& failure) {
    error = failure.what();
  } catch (...) {
    error = "unknown failure";
  }
  {
    // The lock ends before the callback, so onWorkerEnded may call IsWorkerActive or WorkerError
    // without deadlock, and finds the run finished.
    std::lock_guard lock(shared->mutex);
    shared->finished = true;
    shared->error = std::move(error);
  }
  shared->ended.notify_all();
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
    // With no worker to end, the run counts as finished at once, so a wait returns true without
    // delay; onWorkerEnded is not called.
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
  // The predicate covers a worker that finished before the wait began, as well as spurious
  // wake-ups.
  return shared_->ended.wait_for(lock, timeout, [this] { return shared_->finished; });
}

std::string ScanRun::WorkerError() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->error;
}

}  // namespace tessaly
