#include "ui/scan_sink.h"

namespace tessaly::ui {

ScanReports ScanSink::ReportsInto(const std::shared_ptr<ScanSink>& sink) {
  ScanReports reports;
  reports.reportStatus = [sink](std::string_view text) {
    sink->ReportStatus(text);
    return ReportAnswer::Continue;
  };
  reports.reportMatch = [sink](const std::string& fullPath, const std::u16string&,
                               const std::optional<platform::FileFacts>&) {
    sink->ReportMatch(fullPath);
    return ReportAnswer::Continue;
  };
  return reports;
}

void ScanSink::ReportStatus(std::string_view text) {
  std::lock_guard lock(mutex_);
  status_.assign(text);
  statusChanged_ = true;
}

void ScanSink::ReportMatch(const std::string& fullPath) {
  std::lock_guard lock(mutex_);
  matches_.Append(fullPath);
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

ScanSink::Taken ScanSink::Take(PathList spare) {
  Taken taken;
  spare.ClearKeepingRoom();
  taken.matches = std::move(spare);
  std::lock_guard lock(mutex_);
  if (statusChanged_) {
    taken.statusChanged = true;
    taken.status = status_;
    statusChanged_ = false;
  }
  std::swap(taken.matches, matches_);
  taken.workerEnded = workerEnded_;
  return taken;
}

}  // namespace tessaly::ui
