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
#include "ui/result_list_model.h"

namespace tessaly::ui {

// A folder or a file that the run could not read, and the system's reason.
struct Unreadable {
  std::string path;
  std::string reason;
  bool folder = false;
};

class ScanSink {
 public:
  // The reports a worker is given; they keep the sink alive for as long as the worker runs.
  // The matches keep what they matched by (the candidate) and their size and time, for the
  // list's columns.
  // A search by name matches by the name itself, which the list shows from the path: it
  // asks for no candidate (`wantsCandidate` false).
  static ScanReports ReportsInto(const std::shared_ptr<ScanSink>& sink, bool wantsCandidate = true);

  void ReportStatus(std::string_view text);
  void ReportMatch(const std::string& fullPath, std::string_view candidate = {},
                   const std::optional<platform::FileFacts>& facts = std::nullopt);
  void ReportUnreadable(Unreadable unreadable);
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
    // One for each match, in the same order, or none at all when no match came with its facts
    // (the window does not ask for them) or with a candidate (a search by name): a batch of a
    // search by name is its paths alone.
    std::vector<MatchFacts> facts;
    PathList candidates;  // UTF-8
    std::vector<Unreadable> unreadable;
    bool workerEnded = false;
  };
  // Everything reported since the last call. The matches come in `spare`, which is emptied
  // first: a batch handed back once its paths are in the list lends its room to the next
  // one, so the worker does not grow a new batch from nothing every frame. Without
  // `withStatus` the latest status stays here for a later call, which gets it unless a newer
  // one replaced it; once the worker has ended, its last status comes with its last matches.
  Taken Take(PathList spare, bool withStatus = true);

 private:
  std::mutex mutex_;
  std::string status_;
  bool statusChanged_ = false;
  PathList matches_;
  std::vector<MatchFacts> facts_;
  PathList candidates_;
  std::vector<Unreadable> unreadable_;
  bool workerEnded_ = false;
  std::function<void()> wake_;
};

}  // namespace tessaly::ui
