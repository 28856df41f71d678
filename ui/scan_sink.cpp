#include "ui/scan_sink.h"

namespace tessaly::ui {

ScanReports ScanSink::ReportsInto(const std::shared_ptr<ScanSink>& sink, bool wantsCandidate) {
  ScanReports reports;
  reports.wantsCandidate = wantsCandidate;
  reports.reportStatus = [sink](std::string_view text) {
    sink->ReportStatus(text);
    return ReportAnswer::Continue;
  };
  reports.reportMatch = [sink](const Match& match) {
    sink->ReportMatch(match.path, match.candidate, match.facts);
    return ReportAnswer::Continue;
  };
  reports.reportFolderError = [sink](const std::string& folderPath,
                                     const platform::FolderProblem& problem) {
    sink->ReportUnreadable({folderPath, problem.reason, true});
  };
  reports.reportFileError = [sink](const std::string& filePath, const std::string& reason) {
    sink->ReportUnreadable({filePath, reason, false});
  };
  // The list asks a file's size and time when its row is shown: asking every match's here
  // would cost a search of many files more than its walk.
  reports.wantsFileFacts = false;
  return reports;
}

void ScanSink::ReportStatus(std::string_view text) {
  std::lock_guard lock(mutex_);
  status_.assign(text);
  statusChanged_ = true;
}

void ScanSink::ReportMatch(const std::string& fullPath, std::string_view candidate,
                           const std::optional<platform::FileFacts>& facts) {
  std::lock_guard lock(mutex_);
  matches_.Append(fullPath);
  // The facts and the candidates are kept only once one match has some: until then each
  // match would cost an empty entry in both, on the worker and again in the list.
  if (facts || !facts_.empty()) {
    facts_.resize(matches_.Count() - 1);
    facts_.push_back(facts ? MatchFacts{facts->size, facts->modifiedSeconds, true} : MatchFacts{});
  }
  if (!candidate.empty() || !candidates_.Empty()) {
    while (candidates_.Count() + 1 < matches_.Count()) candidates_.Append(std::string_view());
    candidates_.Append(candidate);
  }
}

void ScanSink::ReportUnreadable(Unreadable unreadable) {
  std::lock_guard lock(mutex_);
  unreadable_.push_back(std::move(unreadable));
}

void ScanSink::MarkWorkerEnded() {
  std::lock_guard lock(mutex_);
  workerEnded_ = true;
  if (wake_) wake_();
}

void ScanSink::WakeWhenWorkerEnds(std::function<void()> wake) {
  std::lock_guard lock(mutex_);
  wake_ = std::move(wake);
}

void ScanSink::StopWaking() {
  std::lock_guard lock(mutex_);
  wake_ = nullptr;
}

ScanSink::Taken ScanSink::Take(PathList spare, bool withStatus) {
  Taken taken;
  spare.ClearKeepingRoom();
  taken.matches = std::move(spare);
  std::lock_guard lock(mutex_);
  if ((withStatus || workerEnded_) && statusChanged_) {
    taken.statusChanged = true;
    taken.status = status_;
    statusChanged_ = false;
  }
  std::swap(taken.matches, matches_);
  std::swap(taken.facts, facts_);
  std::swap(taken.candidates, candidates_);
  std::swap(taken.unreadable, unreadable_);
  taken.workerEnded = workerEnded_;
  return taken;
}

}  // namespace tessaly::ui
