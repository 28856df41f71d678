#include <windows.h>

#include "platform/coarse_clock.h"

namespace tessaly::platform {

// Milliseconds since the system started, kept by the timer tick.
CoarseClock::time_point CoarseClock::now() noexcept {
  return time_point(std::chrono::milliseconds(GetTickCount64()));
}

}  // namespace tessaly::platform
