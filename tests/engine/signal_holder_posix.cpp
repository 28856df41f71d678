/*
 * Forks a child that raises the signal, reports one byte through a pipe and then sleeps in pause()
 * until End() kills it.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "scan/stop_signals.h"
#include "signal_holder.h"

namespace tessaly::testing {

SignalHolder::SignalHolder(bool close) {
  int ready[2];
  EXPECT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  if (child == 0) {
    auto handle = close ? RaiseCloseSignal() : RaiseStopSignal();
    const char byte = handle ? 'y' : 'n';
    (void)!write(ready[1], &byte, 1);
    pause();
    _exit(0);
  }
  process_ = child;
  char byte = 0;
  EXPECT_EQ(read(ready[0], &byte, 1), 1);
  EXPECT_EQ(byte, 'y');
  ::close(ready[0]);
  ::close(ready[1]);
}

void SignalHolder::End() {
  if (process_ > 0) {
    kill(static_cast<pid_t>(process_), SIGKILL);
    // Waiting reaps the child, so on return it is gone and leaves no zombie.
    waitpid(static_cast<pid_t>(process_), nullptr, 0);
    process_ = -1;
  }
}

}  // namespace tessaly::testing
