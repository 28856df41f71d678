// Standard output of quillmoor-tessaly-cli: one path a line (or NUL-ended), every write and
// every flush checked, and the terminal's status line cleared before each batch, so that a
// status text and a result never share a line.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "cli/terminal_status.h"
#include "platform/coarse_clock.h"

namespace tessaly::cli {

class ResultPrinter {
 public:
  // On a terminal each result goes out at once; elsewhere results gather in blocks that go
  // out at least every kFlushInterval.
  static constexpr std::chrono::milliseconds kFlushInterval{100};
  static constexpr std::size_t kBlockSize = 64 * 1024;

  // Made before anything is written to standard output: elsewhere than on a terminal it
  // gives standard output a block of kBlockSize.

  ResultPrinter(bool toTerminal, char terminator, TerminalStatus& status);

  // Each answers false once a write has failed; nothing more is written after that.
  bool Print(std::string_view text);
  bool FlushIfDue();
  bool Flush();

  // Why the write failed, in the system's words; empty while none has.
  const std::string& Failure() const { return failure_; }

 private:
  bool Check(bool written);

  bool toTerminal_;
  char terminator_;
  TerminalStatus& status_;
  bool pending_ = false;
  std::string failure_;
  platform::CoarseClock::time_point nextFlush_{};
};

// Writes `text` to standard output and flushes it, checked; the failure's reason, or empty.
std::string WriteAnswer(std::string_view text);

}  // namespace tessaly::cli
