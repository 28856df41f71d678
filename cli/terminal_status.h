// The one self-overwriting status line on standard error that follows the walk, redrawn a few
// times a second at most and cleared at the end.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "platform/coarse_clock.h"

namespace tessaly::cli {

class TerminalStatus {
 public:
  static constexpr std::chrono::milliseconds kRedrawInterval{200};

  explicit TerminalStatus(bool enabled);
  void Show(std::string_view text);
  void Clear();

 private:
  bool enabled_;
  bool shown_ = false;
  platform::CoarseClock::time_point nextRedraw_{};
  std::string line_;
};

}  // namespace tessaly::cli
