#include <time.h>

#include "platform/coarse_clock.h"

namespace tessaly::platform {

// The coarse monotonic clock is the time of the last timer tick, read without asking the
// processor's time stamp counter.
CoarseClock::time_point CoarseClock::now() noexcept {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return time_point(std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec));
}

}  // namespace tessaly::platform
