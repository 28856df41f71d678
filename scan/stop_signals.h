// The stop and close signals every instance of the program shares ("StopMtx" and
// "CloseMtx"), and the stop each walk is given, which they feed.
#pragma once

#include <chrono>
#include <memory>
#include <stop_token>

#include "platform/coarse_clock.h"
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

// Whether a run ends when the windows' named stop or close signal stands. The windows' runs
// do; the command line's do not, since those signals belong to the windows and the command
// line has Ctrl+C as its own stop.
enum class NamedSignals { Obeyed, Ignored };

// How a walk is stopped: the stop of its run, which the walk's owner may request from any
// thread and which the walk requests itself when a named signal it obeys stands or a report
// answers Stop. The walker, its workers and their readings all end on it, so a worker of an
// earlier run can be told to end without touching the signals a later run depends on.
struct WalkStop {
  std::stop_source source;
  NamedSignals namedSignals = NamedSignals::Obeyed;
};

// Answers "should the walk end now?" cheaply enough to ask before every file: the run's own
// stop every time, the named signals (where the run obeys them) at most every
// kRecheckInterval. The first question always asks the system. A named signal found is
// passed on to the run's stop, where every reading of the run sees it.
class SignalPoller {
 public:
  static constexpr std::chrono::milliseconds kRecheckInterval{20};

  explicit SignalPoller(WalkStop stop) : stop_(std::move(stop)) {}

  bool StopOrCloseRequested();

  // Ends the walk from here on: the receiver of its reports answered Stop.
  void StopWalk() { stop_.source.request_stop(); }

  // What the run's readings watch.
  std::stop_token Token() const { return stop_.source.get_token(); }

 private:
  WalkStop stop_;
  platform::CoarseClock::time_point nextCheck_{};
};

}  // namespace tessaly
