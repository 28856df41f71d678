// Starting the real quillmoor-tessaly-cli from a test, with its standard streams and its
// environment as the test arranges them.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tessaly::testing {

struct CliCall {
  // Built with a constructor and then filled, so no call site has to name every field.
  explicit CliCall(std::vector<std::string> programArguments)
      : arguments(std::move(programArguments)) {}

  std::vector<std::string> arguments;
  // NAME=value entries put into the program's environment over the test's own.
  std::vector<std::string> environment;
  // Runs in the child just before the program starts, after its streams are in place.
  std::function<void()> inChild;
  // The command that runs the program, before the program's own path (such as setpriv).
  std::vector<std::string> wrapper;

  CliCall& With(std::vector<std::string> entries) {
    environment = std::move(entries);
    return *this;
  }
  CliCall& InChild(std::function<void()> setup) {
    inChild = std::move(setup);
    return *this;
  }
  CliCall& Through(std::vector<std::string> command) {
    wrapper = std::move(command);
    return *this;
  }
};

struct CliRun {
  std::string out, err;
  int status = -1;  // the exit status, or -1 when the program did not exit by itself
  int signal = 0;   // the signal that ended it, if one did
};

// Starts the program with the given descriptors as its standard output and error (-1: the
// test's own). Gives the child's process id.
pid_t SpawnCli(const CliCall& call, int outFd, int errFd);

// Runs the program to its end, collecting both streams.
CliRun RunCli(const CliCall& call);
CliRun RunCli(const std::vector<std::string>& arguments);

// Waits for the child; nothing when it has not ended within `limit` (it is killed then).
std::optional<int> WaitWithin(pid_t child, std::chrono::milliseconds limit);

// Waits until the child has a handler of its own for `signal` (its status in /proc says it
// catches it), so that the signal reaches the program and not the default action that ends a
// process still starting; false when it has none within `limit`.
bool WaitUntilCatching(pid_t child, int signal, std::chrono::milliseconds limit);

// Everything that can be read from `fd` until its end.
std::string ReadAll(int fd);

// The command that runs the program as an unprivileged user where the test runs as root
// (which reads every file and folder whatever its permissions); empty where the test is no
// root. Nothing, and why not, where no such user can be had.
std::optional<std::vector<std::string>> UnprivilegedWrapper(std::string& whyNot);

// Splits a program's output into its lines (or NUL-ended records), each without its end.
std::vector<std::string> Records(const std::string& text, char end = '\n');

}  // namespace tessaly::testing
