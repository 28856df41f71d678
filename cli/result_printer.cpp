#include "cli/result_printer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tessaly::cli {

namespace {

std::string ReasonOfLastWrite() {
  // A stream that failed without a system error (none is known) still failed.
  return errno != 0 ? std::strerror(errno) : "Input/output error";
}

}  // namespace

ResultPrinter::ResultPrinter(bool toTerminal, char terminator, TerminalStatus& status)
    : toTerminal_(toTerminal), terminator_(terminator), status_(status) {
  // A pipe or a file takes the results in blocks larger than stdio's own, so a walk that
  // lists every file of a large tree hands them to the system in a few hundred writes, not
  // thousands. Nothing has been written to standard output yet, as setvbuf requires.
  // The buffer is given, since the C library keeps its own size for a buffer it allocates;
  // static, since standard output is flushed once more as the program ends.
  static char block[kBlockSize];
  if (!toTerminal_) std::setvbuf(stdout, block, _IOFBF, sizeof block);
}

bool ResultPrinter::Check(bool written) {
  if (!written && failure_.empty()) failure_ = ReasonOfLastWrite();
  return failure_.empty();
}

bool ResultPrinter::Print(std::string_view text) {
  if (!failure_.empty()) return false;
  // A terminal's output is line-buffered: the line goes out as soon as it ends, so the
  // status line has to go first.
  if (toTerminal_) status_.Clear();
  // stdio hands a line that spans its buffer to the system piece by piece, and carries on
  // after a signal, so a line is never cut short by Ctrl+C.
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
                       std::fputc(terminator_, stdout) != EOF;
  if (!Check(written)) return false;
  pending_ = true;
  return FlushIfDue();
}

bool ResultPrinter::FlushIfDue() {
  if (!failure_.empty()) return false;
  if (!pending_) return true;
  const auto now = platform::CoarseClock::now();
  if (!toTerminal_ && now < nextFlush_) return true;
  nextFlush_ = now + kFlushInterval;
  return Flush();
}

bool ResultPrinter::Flush() {
  if (!failure_.empty()) return false;
  if (!pending_) return Check(std::ferror(stdout) == 0);
  status_.Clear();
  errno = 0;
  const bool written = std::fflush(stdout) == 0;
  pending_ = false;
  return Check(written);
}

std::string WriteAnswer(std::string_view text) {
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    return ReasonOfLastWrite();
  }
  return {};
}

}  // namespace tessaly::cli
