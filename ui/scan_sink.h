// Where one run's worker leaves what it reports, for the window to take at frame rate: the
// latest status text (older ones are of no use once a newer one exists) and the matches in
// walk order. The worker never waits for the window, and a sink belongs to one run only, so
// a worker that outlives its run reports into a sink nobody reads any more.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "scan/folder_walker.h"

namespace tessaly::ui {

class ScanSink {
 public:
  // The reports a worker is given; they keep the sink alive for as long as the worker runs.
  static ScanReports ReportsInto(const std::shared_ptr<ScanSink>& sink);

  void ReportStatus(std::string_view text);
  void ReportMatch(const std::string& fullPath);
  void MarkWorkerEnded();

  struct Taken {
    bool statusChanged = false;
    std::string status;
    std::vector<std::string> matches;
    bool workerEnded = false;
  };
  // Everything reported since the last call.
  Taken Take();

 private:
  std::mutex mutex_;
  std::string status_;
  bool statusChanged_ = false;
  std::vector<std::string> matches_;
  bool workerEnded_ = false;
};

}  // namespace tessaly::ui
