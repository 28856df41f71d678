#include "cli/terminal_status.h"

#include <cstdio>

#include "platform/console.h"
#include "scan/unicode_text.h"

namespace tessaly::cli {

namespace {

std::size_t TerminalColumns() {
  const std::size_t columns = platform::ConsoleColumns();
  return columns > 1 ? columns - 1 : 79;
}

// Keeps the line within the terminal's width so it never wraps: the end of a long path is
// the informative part, so its start gives way. Counted in characters, not bytes.
std::string FitToWidth(std::string_view text, std::size_t columns) {
  std::u16string wide = Utf8ToUtf16(text);
  for (char16_t& c : wide) {
    if (c < 0x20 || c == 0x7F) c = u'?';
  }
  if (wide.size() > columns && columns > 3) {
    wide = u"..." + wide.substr(wide.size() - (columns - 3));
  }
  return Utf16ToUtf8(wide);
}

}  // namespace

TerminalStatus::TerminalStatus(bool enabled) : enabled_(enabled) {}

void TerminalStatus::Show(std::string_view text) {
  if (!enabled_) return;
  const auto now = platform::CoarseClock::now();
  if (now < nextRedraw_) return;
  nextRedraw_ = now + kRedrawInterval;
  line_ = "\r" + FitToWidth(text, TerminalColumns()) + "\x1b[K";
  std::fwrite(line_.data(), 1, line_.size(), stderr);
  std::fflush(stderr);
  shown_ = true;
}

void TerminalStatus::Clear() {
  if (!shown_) return;
  std::fputs("\r\x1b[K", stderr);
  std::fflush(stderr);
  shown_ = false;
}

}  // namespace tessaly::cli
