#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/console.h"

namespace tessaly::platform {

namespace {

void (*interruptHandler)() = nullptr;

extern "C" void OnSigint(int) {
  if (interruptHandler != nullptr) interruptHandler();
}

int DescriptorOf(ConsoleStream stream) {
  return stream == ConsoleStream::Output ? STDOUT_FILENO : STDERR_FILENO;
}

}  // namespace

void PrepareConsole() {}

bool IsTerminal(ConsoleStream stream) { return isatty(DescriptorOf(stream)) != 0; }

std::size_t ConsoleColumns() {
  winsize size{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0) return size.ws_col;
  return 0;
}

void OnInterrupt(void (*handler)()) {
  interruptHandler = handler;
  struct sigaction interrupt {};
  interrupt.sa_handler = OnSigint;
  interrupt.sa_flags = SA_RESETHAND;  // the second Ctrl+C meets the default action
  sigemptyset(&interrupt.sa_mask);
  sigaction(SIGINT, &interrupt, nullptr);
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

}  // namespace tessaly::platform
