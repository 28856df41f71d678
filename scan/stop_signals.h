// The stop and close signals every instance of the program shares ("StopMtx" and
// "CloseMtx"), the application's Terminated flag, and the stop state each run owns beside
// them.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>

#include "platform/named_signal.h"

namespace tessaly {

inline constexpr char kStopSignalName[] = "StopMtx";
inline constexpr char kCloseSignalName[] = "CloseMtx";

// Exact tests: each asks the system, so a signal raised by any process is seen by the next
// question. Callable from any thread. What the questions need (the signals' lock files on
// POSIX) is looked up at the first question and kept until RenewSignalWatches.
bool IsStopRequested();
bool IsCloseRequested();

// Looks the signals up afresh; each run calls it as it begins.
void RenewSignalWatches();

// Raising keeps the signal standing for as long as the returned handle lives.
std::unique_ptr<platform::NamedSignalHandle> RaiseStopSignal();
std::unique_ptr<platform::NamedSignalHandle> RaiseCloseSignal();

// Set by the window when its message loop takes the quit request; the walker reads it once
// per folder.
void SetApplicationTerminated(bool terminated);
bool IsApplicationTerminated();

// Whether a run ends when the windows' named stop or close signal stands. The windows' runs
// do; the command line's do not, since those signals belong to the windows and the command
// line has Ctrl+C as its own stop.
enum class NamedSignals { Obeyed, Ignored };

// The stop state a run owns beside the named signals, so that a worker of an earlier run can
// be told to end without touching the signals a later run depends on. `namedSignals` is set
// before the run starts and only read afterwards.
struct RunStopState {
  std::atomic<bool> stopRequested{false};
  NamedSignals namedSignals = NamedSignals::Obeyed;
};

// A worker that reads files for a run marks its thread with the run's abandon flag while it
// evaluates a file, so that a long reading ends between two pieces once the run is over
// instead of being carried to the end of the file. Threads without a mark read to the end.
class ReadingAbandonScope {
 public:
  explicit ReadingAbandonScope(const std::atomic<bool>* abandon);
  ~ReadingAbandonScope();
  ReadingAbandonScope(const ReadingAbandonScope&) = delete;
  ReadingAbandonScope& operator=(const ReadingAbandonScope&) = delete;

 private:
  const std::atomic<bool>* previous_;
};

// True when the calling thread reads for a run that has been abandoned.
bool IsReadingAbandoned();

// True when the calling thread reads under a run's abandon flag. Such a run's walker looks at
// the signals itself and raises the flag when it finds one.
bool IsReadingForRun();

// Answers "should the walk end now?" cheaply enough to ask before every file: the run's own
// flag every time, the named signals (where the run obeys them) at most every
// kRecheckInterval. The first question always asks the system.
class SignalPoller {
 public:
  static constexpr std::chrono::milliseconds kRecheckInterval{20};

  explicit SignalPoller(const RunStopState* runStop) : runStop_(runStop) {}

  bool StopOrCloseRequested();

 private:
  const RunStopState* runStop_;
  std::chrono::steady_clock::time_point nextCheck_{};
  bool signalled_ = false;
};

}  // namespace tessaly
