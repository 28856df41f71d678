// One search at a time for the main window: the run's worker, the sink it reports into, and
// the frame-rate timer that takes those reports into the Result list and the status line.
// It knows no widget: the window shows what it signals and sets its controls on `ended`.
//
// The worker never waits for the window: it leaves its status and matches in the run's own
// sink, and once a frame the controller takes them from there while the run lasts. A run
// that ends (finished, stopped, or let go) is never waited for; whatever its worker still
// reports stays in a sink that nobody reads.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <vector>

#include "platform/named_signal.h"
#include "results/path_list.h"
#include "run/scan_run.h"
#include "scan/scan_types.h"
#include "ui/scan_sink.h"

namespace tessaly::ui {

class ResultListModel;

class RunController : public QObject {
  Q_OBJECT
 public:
  // How often a running worker's matches are taken: once a frame.
  static constexpr int kFrameIntervalMs = 16;
  // How often the status line follows the walk: a text that changes faster cannot be read,
  // and laying out and drawing it every frame takes the walk's own processor time.
  static constexpr int kStatusIntervalMs = 100;

  // The matches of each run go into `results`, which outlives the controller.
  explicit RunController(ResultListModel& results, QObject* parent = nullptr);
  ~RunController() override;

  bool IsRunning() const { return run_ != nullptr; }

  // Takes back this instance's Stop, empties the list and starts the run; its first status is
  // "Scanning...". Nothing happens while a run lasts.
  void Start(const ScanRequest& request, const ScanFilters& filters);

  // Stop: raises the stop signal that every instance obeys, and holds it until the next
  // Start. Asking again while it is held raises nothing more.
  void RaiseStop();

  // The window's own close command: raises the close signal, held as long as the controller
  // lives.
  void RaiseClose();

  // Ends the run now, as a frame does once its worker has ended or a signal stands: what was
  // reported so far goes into the list, and the worker is let go. Nothing when no run lasts.
  void Finish();

  // What the last run could not read, in walk order: folders and files with the system's
  // reason. Kept until the next run starts.
  const std::vector<Unreadable>& LastRunUnreadable() const { return unreadable_; }
  // How long the last run took, from Search to its end, in seconds.
  double LastRunSeconds() const { return seconds_; }

 signals:
  // The status line's text: "Scanning...", the walker's own texts, and at the end
  // "Scan stopped..." or "Scan finished...", followed, where the run could not read every
  // folder and file, by how many it could not.
  void statusChanged(const QString& text);
  // A run has ended: every match it reported is in the list and its last status was
  // signalled. `workerError` is what a failure inside the worker said, or empty.
  void ended(const QString& workerError);

 private:
  void takeReports();
  void appendToList(ScanSink::Taken& taken);

  ResultListModel& results_;
  QTimer frameTimer_;
  std::shared_ptr<ScanSink> sink_;
  // The last batch, its paths copied into the list: room for the next one.
  PathList spare_;
  std::vector<Unreadable> unreadable_;
  QElapsedTimer clock_;
  // Since the status line last changed.
  QElapsedTimer statusClock_;
  double seconds_ = 0;
  std::unique_ptr<ScanRun> run_;
  std::unique_ptr<platform::NamedSignalHandle> stopSignal_;
  std::unique_ptr<platform::NamedSignalHandle> closeSignal_;
};

}  // namespace tessaly::ui
