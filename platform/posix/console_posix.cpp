#include <fcntl.h>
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

void PrepareConsole() {
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(fd, F_GETFD) != -1) continue;
    // Opened against the stream's direction: standard input cannot be read and the two
    // outputs cannot be written, each failing with EBADF as the closed stream would.
    const int filler = open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
    if (filler >= 0 && filler != fd) {
      dup2(filler, fd);
      close(filler);
    }
  }
}

void UseBinaryOutput() {}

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
  // SA_RESTART: a write blocked on a slow reader carries on instead of failing with EINTR,
  // which would make stdio drop the rest of a line. SA_RESETHAND: the second Ctrl+C meets
  // the default action.
  interrupt.sa_flags = SA_RESTART | SA_RESETHAND;
  sigemptyset(&interrupt.sa_mask);
  sigaction(SIGINT, &interrupt, nullptr);
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

}  // namespace tessaly::platform
