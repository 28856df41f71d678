/*
 * Starts the command-line program as a child process for the tests and gathers what it prints and
 * how it ends. RunCli makes the pipes, has SpawnCli fork and exec, drains both streams to their
 * end and only then reaps the child. Tests that need to act while the program runs call SpawnCli
 * themselves, then WaitWithin to reap it.
 */
#include "cli_runner.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <thread>

extern char** environ;

namespace tessaly::testing {

namespace {

// The name is compared with its "=", so adding "TZ=TST-3" replaces an inherited "TZ=UTC" but keeps
// "TZDIR=/x".
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& additions) {
  std::vector<std::string> result;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text(*entry);
    const std::string name = text.substr(0, text.find('=') + 1);
    bool replaced = false;
    for (const std::string& added : additions) replaced |= added.starts_with(name);
    if (!replaced) result.push_back(text);
  }
  result.insert(result.end(), additions.begin(), additions.end());
  return result;
}

// The pointers borrow the strings' own buffers, so the vector must stay alive and unchanged until
// the exec. The closing null is what execve takes as the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

pid_t SpawnCli(const CliCall& call, int outFd, int errFd) {
  // Everything the child needs is made before the fork.
  std::vector<std::string> command = call.wrapper;
  command.push_back(TESSALY_CLI_PATH);
  command.insert(command.end(), call.arguments.begin(), call.arguments.end());
  std::vector<std::string> environment = EnvironmentWith(call.environment);
  std::vector<char*> argv = Pointers(command);
  std::vector<char*> envp = Pointers(environment);
  const pid_t child = fork();
  if (child == 0) {
    // A negative descriptor leaves the child with the stream it inherited.
    if (outFd >= 0 && outFd != STDOUT_FILENO) dup2(outFd, STDOUT_FILENO);
    if (errFd >= 0 && errFd != STDERR_FILENO) dup2(errFd, STDERR_FILENO);
    // Nothing but the three standard streams reaches the program.
    for (int fd = 3; fd < 256; ++fd) close(fd);
    // Runs after the redirections, so a hook that closes or replaces standard output acts on the
    // stream the program will get.
    if (call.inChild) call.inChild();
    execve(argv[0], argv.data(), envp.data());
    // Reached only when execve failed. A bare name such as "setpriv" is then looked up in PATH; if
    // that fails too, the child exits with 127.
    if (argv[0][0] != '/') execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  return child;
}

CliRun RunCli(const CliCall& call) {
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return {};
  const pid_t child = SpawnCli(call, out[1], err[1]);
  // While the parent holds a write end, the reads below would never see the end of the stream.
  close(out[1]);
  close(err[1]);
  CliRun run;
  // Both streams are read at once, so neither can fill up and stall the program.
  std::thread errReader([&] { run.err = ReadAll(err[0]); });
  run.out = ReadAll(out[0]);
  errReader.join();
  close(out[0]);
  close(err[0]);
  int status = 0;
  waitpid(child, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return run;
}

CliRun RunCli(const std::vector<std::string>& arguments) { return RunCli(CliCall(arguments)); }

// Gives the raw wait status, to be read with WIFEXITED and its kin. At the limit the child is
// killed and reaped, so no process outlives the call.
std::optional<int> WaitWithin(pid_t child, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= end) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return status;
}

bool WaitUntilCatching(pid_t child, int signal, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  const std::string statusPath = "/proc/" + std::to_string(child) + "/status";
  do {
    std::ifstream status(statusPath);
    for (std::string line; std::getline(status, line);) {
      // SigCgt: the caught signals as a hexadecimal mask, signal n in bit n - 1.
      if (line.rfind("SigCgt:", 0) != 0) continue;
      const unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
      // SIGINT is 2, so its bit is 1 and a mask of 0x2 means it is caught.
      if ((caught >> (signal - 1)) & 1u) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  } while (std::chrono::steady_clock::now() < end);
  return false;
}

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0) {
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

// The end character closes a record instead of separating two: "a\nb\n" and "a\nb" both give two
// records, and empty text gives none.
std::vector<std::string> Records(const std::string& text, char end) {
  std::vector<std::string> records;
  std::size_t start = 0;
  for (std::size_t at = text.find(end); at != std::string::npos; at = text.find(end, start)) {
    records.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  if (start < text.size()) records.push_back(text.substr(start));  // an unended last record
  return records;
}

// An empty wrapper means the tests already run without root and need no change of user.
std::optional<std::vector<std::string>> UnprivilegedWrapper(std::string& whyNot) {
  if (geteuid() != 0) return std::vector<std::string>{};
  const std::vector<std::string> wrapper = {"setpriv", "--reuid=65534", "--regid=65534",
                                            "--clear-groups", "--"};
  // A trial run shows whether the switch of user works and that user can execute the program.
  const CliRun probe = RunCli(CliCall({"--version"}).Through(wrapper));
  if (probe.status != 0) {
    whyNot = "setpriv cannot start the program as user 65534 here (status " +
             std::to_string(probe.status) + ": " + probe.err + ")";
    return std::nullopt;
  }
  return wrapper;
}

}  // namespace tessaly::testing
