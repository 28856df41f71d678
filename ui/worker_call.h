// Slow work of a window handler (reading a large file, writing a long list, asking the
// package database) done on a worker thread, so that the window keeps handling its events.
#pragma once

#include <QEventLoop>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QtConcurrent/QtConcurrentRun>
#include <utility>

namespace tessaly::ui {

// Runs `work` on a worker under the busy cursor and gives back its result. The caller waits
// in an event loop of its own, as it does for a message box: the window stays usable, so a
// handler that calls this must expect other handlers to run before it returns. `work` must
// not throw, and must not touch widgets.
template <typename Work>
auto CallOnWorker(Work work) -> decltype(work()) {
  using Result = decltype(work());
  QGuiApplication::setOverrideCursor(Qt::BusyCursor);
  QFutureWatcher<Result> watcher;
  QEventLoop waiting;
  QObject::connect(&watcher, &QFutureWatcherBase::finished, &waiting, &QEventLoop::quit);
  watcher.setFuture(QtConcurrent::run(std::move(work)));
  if (!watcher.isFinished()) waiting.exec();
  QGuiApplication::restoreOverrideCursor();
  return watcher.result();
}

}  // namespace tessaly::ui
