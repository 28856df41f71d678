// A steady clock that is cheap to read and a few milliseconds coarse. It serves the deadlines
// asked about once a file (when to flush the output again, when to look for a stop signal
// again), where reading the precise clock for every one of a hundred thousand files is a
// measurable share of a walk; those deadlines are tens of milliseconds apart.
#pragma once

#include <chrono>

namespace tessaly::platform {

struct CoarseClock {
  using duration = std::chrono::nanoseconds;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<CoarseClock>;
  static constexpr bool is_steady = true;

  static time_point now() noexcept;
};

}  // namespace tessaly::platform
