// Slow work of a window handler (reading a large file, writing a long list, asking the
// package database) done on a worker thread, so that the window keeps handling its events.
#pragma once

#include <QEventLoop>
#include <QGuiApplication>
#include <QMetaObject>
#include <optional>
#include <thread>
#include <utility>

namespace tessaly::ui {

// Runs `work` on a worker under the busy cursor and gives back its result. The caller waits
// in an event loop of its own, as it does for a message box: the window stays usable, so a
// handler that calls this must expect other handlers to run before it returns. `work` must
// not throw, and must not touch widgets.
//
// The worker is a thread of its own, joined before the result is read: the work and its
// result pass between the threads through the thread's start and join, which the thread
// sanitizer sees, where a hand-over through Qt's thread pool goes under Qt's own locks,
// which it cannot see.
template <typename Work>
auto CallOnWorker(Work work) -> decltype(work()) {
  using Result = decltype(work());
  QGuiApplication::setOverrideCursor(Qt::BusyCursor);
  std::optional<Result> result;
  QEventLoop waiting;
  std::thread worker([&work, &result, &waiting] {
    result.emplace(work());
    // Posted: it waits in the queue if the loop has not begun yet. Named, not given as a
    // member pointer: that one is wrapped in a slot object built here, whose last reference
    // this thread or the window's may drop, under Qt's own counting, which the thread
    // sanitizer cannot follow; the call by name is made inside Qt's library alone.
    QMetaObject::invokeMethod(&waiting, "quit", Qt::QueuedConnection);
  });
  waiting.exec();
  worker.join();
  QGuiApplication::restoreOverrideCursor();
  return std::move(*result);
}

}  // namespace tessaly::ui
