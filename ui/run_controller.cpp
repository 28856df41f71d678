#include "ui/run_controller.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <iterator>

#include "scan/stop_signals.h"
#include "ui/path_text.h"
#include "ui/result_list_model.h"
#include "ui/scan_sink.h"

namespace tessaly::ui {

namespace {
constexpr char kScanningText[] = "Scanning...";
constexpr char kScanStoppedText[] = "Scan stopped...";
constexpr char kScanFinishedText[] = "Scan finished...";

// " 2 folders and 1 file could not be read", or nothing when every one could.
QString UnreadableCountText(const std::vector<Unreadable>& unreadable) {
  const auto folders = std::count_if(unreadable.begin(), unreadable.end(),
                                     [](const Unreadable& u) { return u.folder; });
  const auto files = static_cast<qsizetype>(unreadable.size()) - folders;
  QStringList parts;
  if (folders > 0)
    parts << QStringLiteral("%1 folder%2").arg(folders).arg(QLatin1String(folders == 1 ? "" : "s"));
  if (files > 0)
    parts << QStringLiteral("%1 file%2").arg(files).arg(QLatin1String(files == 1 ? "" : "s"));
  if (parts.isEmpty()) return QString();
  return QStringLiteral(" %1 could not be read").arg(parts.join(QStringLiteral(" and ")));
}

}  // namespace

RunController::RunController(ResultListModel& results, QObject* parent)
    : QObject(parent), results_(results) {
  frameTimer_.setTimerType(Qt::PreciseTimer);
  frameTimer_.setInterval(kFrameIntervalMs);
  connect(&frameTimer_, &QTimer::timeout, this, &RunController::takeReports);
  // Once the main loop quits nothing of the run would be shown any more: its walk and a long
  // reading end at once instead of holding the process open.
  if (QCoreApplication* app = QCoreApplication::instance()) {
    connect(app, &QCoreApplication::aboutToQuit, this, [this] {
      if (run_) run_->RequestStop();
    });
  }
}

RunController::~RunController() {
  frameTimer_.stop();
  // The worker is let go, not waited for; it reports into a sink nobody reads.
  if (sink_) sink_->StopWaking();
  run_.reset();
}

void RunController::Start(const ScanRequest& request, const ScanFilters& filters) {
  if (IsRunning()) return;
  stopSignal_.reset();
  clock_.start();
  unreadable_.clear();
  results_.Clear();
  results_.SetMatchedByName(request.type == SearchType::Filename);
  emit statusChanged(QString::fromLatin1(kScanningText));
  statusClock_.start();
  sink_ = std::make_shared<ScanSink>();
  std::shared_ptr<ScanSink> sink = sink_;
  // The run ends as soon as its worker does, not at the next frame. The wake-up is posted to
  // this controller's thread; the sink stops waking before the run is let go, so the worker
  // never reaches a controller that is gone.
  sink->WakeWhenWorkerEnds([this] {
    QMetaObject::invokeMethod(this, &RunController::takeReports, Qt::QueuedConnection);
  });
  run_ = std::make_unique<ScanRun>(
      request, filters, ScanSink::ReportsInto(sink, request.type != SearchType::Filename),
      [sink] { sink->MarkWorkerEnded(); });
  if (!run_->Started()) {
    Finish();
    return;
  }
  frameTimer_.start();
}

void RunController::RaiseStop() {
  if (!stopSignal_) stopSignal_ = RaiseStopSignal();
}

void RunController::RaiseClose() {
  if (!closeSignal_) closeSignal_ = RaiseCloseSignal();
}

// Once a frame while a run lasts: the matches found since the last frame go into the list as
// one insertion, in walk order; every kStatusIntervalMs, and once the worker has ended, the
// status line gets the walker's latest text.
void RunController::takeReports() {
  if (!sink_) return;
  const bool statusDue = statusClock_.hasExpired(kStatusIntervalMs);
  ScanSink::Taken taken = sink_->Take(std::move(spare_), statusDue);
  appendToList(taken);
  if (taken.statusChanged) {
    emit statusChanged(ShownText(taken.status));
    statusClock_.start();
  }
  if (taken.workerEnded || IsCloseRequested() || IsStopRequested()) Finish();
}

void RunController::appendToList(ScanSink::Taken& taken) {
  // The paths are copied here rather than handed over, so that their room goes back to the
  // worker: the copy costs this thread what the worker would otherwise spend growing a new
  // batch, and the worker's time is the run's.
  results_.Append(taken.matches, std::move(taken.facts), std::move(taken.candidates));
  spare_ = std::move(taken.matches);
  std::move(taken.unreadable.begin(), taken.unreadable.end(), std::back_inserter(unreadable_));
}

void RunController::Finish() {
  if (!IsRunning()) return;
  frameTimer_.stop();
  // The run's own last status follows at once.
  ScanSink::Taken last = sink_->Take(std::move(spare_), false);
  appendToList(last);
  // A failure that ended the worker is read before the run is let go.
  const std::string workerError =
      run_ && !run_->IsWorkerActive() ? run_->WorkerError() : std::string();
  // The worker may still be inside one file; it is told to end and let go, and whatever it
  // reports from now on stays in a sink that nobody reads.
  sink_->StopWaking();
  run_.reset();
  sink_.reset();
  seconds_ = static_cast<double>(clock_.nsecsElapsed()) / 1e9;
  emit statusChanged(QString::fromLatin1(IsStopRequested() ? kScanStoppedText : kScanFinishedText) +
                     UnreadableCountText(unreadable_));
  emit ended(ShownText(workerError));
}

}  // namespace tessaly::ui
