// Turns Ctrl+C into the run's stop. The system's handler may do no more than set an atomic
// flag; a thread of this object's own looks at the flag every few milliseconds and requests
// the stop, which ends the walk and a long reading of one file alike, well within a tenth of
// a second.
#pragma once

#include <atomic>
#include <stop_token>
#include <thread>

namespace tessaly::cli {

class InterruptStop {
 public:
  // Throws std::system_error when the thread cannot be started.
  InterruptStop(const std::atomic<bool>& interrupted, std::stop_source stop);

 private:
  std::jthread watch_;
};

}  // namespace tessaly::cli
