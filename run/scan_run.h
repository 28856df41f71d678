// One run of the walker on a worker thread of its own, as the window runs it: it obeys the
// windows' named stop and close signals, looked up afresh as the run begins. The run owns a
// stop state beside the named signals; a run that is let go (destroyed) is told to stop, and its
// worker, which may still be finishing one file, reports nowhere but into the reports it was given.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "scan/folder_walker.h"
#include "scan/scan_types.h"

namespace tessaly {

class ScanRun {
 public:
  // Starts the worker at once. `onWorkerEnded`, when given, is called on the worker's thread
  // as its very last act.
  ScanRun(const ScanRequest& request, const ScanFilters& filters, ScanReports reports,
          std::function<void()> onWorkerEnded = {});
  ~ScanRun();
  ScanRun(const ScanRun&) = delete;
  ScanRun& operator=(const ScanRun&) = delete;

  // False when no worker could be started.
  bool Started() const { return started_; }

  // True while the worker has not finished its walk.
  bool IsWorkerActive() const;

  // Ends this run's walk at its next signal test; the named signals are left alone.
  void RequestStop();

  // Waits for the worker to finish; false when `timeout` passed first.
  bool WaitUntilFinished(std::chrono::milliseconds timeout);

  // What a failure inside the worker said, or empty (read once the worker has ended).
  std::string WorkerError() const;

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
  bool started_ = false;
};

}  // namespace tessaly
