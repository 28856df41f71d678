// Where one run's worker leaves what it reports, for the window to take at frame rate: the
// latest status text (older ones are of no use once a newer one exists) and the matches in
// walk order. The worker never waits for the window, and a sink belongs to one run only, so
// a worker that outlives its run reports into a sink nobody reads any more.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "results/path_list.h"
#include "scan/folder_walker.h"

namespace tessaly::ui {

class ScanSink {
 public:
  // The reports a worker is given; they keep the sink alive for as long as the worker runs.
  static ScanReports ReportsInto(const std::shared_ptr<ScanSink>& sink);

  void ReportStatus(std::string_view text);
  void ReportMatch(const std::string& fullPath);
  void MarkWorkerEnded();

  // `wake` is called (on the worker's thread) when the worker ends, so that its reader need
  // not wait for its next look to learn it. Stop waking: the reader lets the run go, and
  // after this returns the sink never calls it again.
  void WakeWhenWorkerEnds(std::function<void()> wake);
  void StopWaking();

  struct Taken {
    bool statusChanged = false;
    std::string status;
    PathList matches;
    bool workerEnded = false;
  };
  // Everything reported since the last call. The matches come in `spare`, which is emptied
  // first: a batch handed back once its paths are in the list lends its room to the next
  // one, so the worker does not grow a new batch from nothing every frame.
  Taken Take(PathList spare);

 private:
  std::mutex mutex_;
  std::string status_;
  bool statusChanged_ = false;
  PathList matches_;
  bool workerEnded_ = false;
  std::function<void()> wake_;
};

}  // namespace tessaly::ui
