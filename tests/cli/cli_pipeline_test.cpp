// The command line inside scripts and pipelines: failed writes, Ctrl+C, a reader that goes
// away, the windows' signals, the export into FIFOs and pipes, unreadable folders and the
// terminal's status line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../engine/temp_tree.h"
#include "cli_runner.h"
#include "platform/escaped_text.h"
#include "scan/stop_signals.h"

namespace tessaly {
namespace {

using namespace std::chrono_literals;
using testing::CliCall;
using testing::CliRun;
using testing::ReadAll;
using testing::ReadWholeFile;
using testing::Records;
using testing::RunCli;
using testing::SpawnCli;
using testing::TempTree;
using testing::UnprivilegedWrapper;
using testing::WaitWithin;

constexpr char kCLocale[] = "LC_ALL=C";

// A tree whose output is far bigger than a pipe holds: `count` files with long names over
// 40 folders. Gives the full paths made.
std::set<std::string> ManyFiles(TempTree& tree, int count) {
  std::set<std::string> paths;
  const std::string padding(150, 'p');
  for (int i = 0; i < count; ++i) {
    const std::string relative =
        "d" + std::to_string(i % 40) + "/" + padding + "-" + std::to_string(i) + ".exe";
    tree.File(relative);
    paths.insert(tree.Path(relative));
  }
  return paths;
}

TEST(CliOutput, AFailedWriteEndsTheRunWithTheMessageAndExitTwo) {
  TempTree tree;
  tree.File("a.exe");
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::function<void()> standardOutput;
    const char* reason;
  };
  const auto full = [] {
    const int fd = open("/dev/full", O_WRONLY);
    dup2(fd, STDOUT_FILENO);
    close(fd);
  };
  const auto closed = [] { close(STDOUT_FILENO); };
  const Case cases[] = {
      {"full device", {"--quiet", tree.Root()}, full, "No space left on device"},
      {"closed", {"--quiet", tree.Root()}, closed, "Bad file descriptor"},
      {"closed, NUL-ended", {"--quiet", "-0", tree.Root()}, closed, "Bad file descriptor"},
      {"help on a full device", {"--help"}, full, "No space left on device"},
  };
  for (const Case& c : cases) {
    const CliRun run = RunCli(CliCall(c.arguments).With({kCLocale}).InChild(c.standardOutput));
    EXPECT_EQ(run.status, 2) << c.name;
    EXPECT_EQ(run.err,
              "quillmoor-tessaly-cli: cannot write the results: " + std::string(c.reason) + "\n")
        << c.name;
  }
  // The summary says that the write stopped the search short, so it is not complete.
  const CliRun summarised =
      RunCli(CliCall({"--quiet", "--summary", tree.Root()}).With({kCLocale}).InChild(full));
  EXPECT_EQ(summarised.status, 2);
  EXPECT_NE(summarised.err.find(", stopped yes, "), std::string::npos) << summarised.err;
  EXPECT_TRUE(summarised.err.ends_with(
      ", complete no\nquillmoor-tessaly-cli: cannot write the results: No space left on device\n"))
      << summarised.err;
  // Nothing to write is no failure: a closed output with nothing found is still "nothing".
  EXPECT_EQ(RunCli(CliCall({"--mask", "*.none", tree.Root()}).InChild(closed)).status, 1);
}

TEST(CliOutput, CtrlCWhileAReaderIsSlowLeavesWholeLinesExportsThemAndExits130) {
  TempTree tree;
  const std::set<std::string> made = ManyFiles(tree, 2000);
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  fcntl(out[0], F_SETPIPE_SZ, 4096);  // a small pipe fills at once
  const std::string log = tree.Path("found.log");
  const pid_t child = SpawnCli(CliCall({"--quiet", "--export", log, tree.Root()}), out[1], -1);
  close(out[1]);

  // The reader holds back until the pipe stays full, so the program is blocked in a write.
  int held = 0, before = -1;
  for (int round = 0; round < 400 && (held == 0 || held != before); ++round) {
    before = held;
    std::this_thread::sleep_for(25ms);
    ioctl(out[0], FIONREAD, &held);
  }
  ASSERT_GT(held, 0);
  kill(child, SIGINT);
  std::string text;
  char piece[97];
  for (ssize_t got; (got = read(out[0], piece, sizeof piece)) > 0;) {
    text.append(piece, static_cast<std::size_t>(got));
    std::this_thread::sleep_for(100us);
  }
  close(out[0]);
  const auto status = WaitWithin(child, 30s);
  ASSERT_TRUE(status.has_value()) << "the program did not end after Ctrl+C";
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 130);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  const std::vector<std::string> lines = Records(text);
  EXPECT_LT(lines.size(), made.size()) << "the walk went on after Ctrl+C";
  for (const std::string& line : lines) EXPECT_TRUE(made.contains(line)) << line;
  // The list found before Ctrl+C is still appended to the log: every line printed.
  std::string expected;
  for (const std::string& line : lines) expected += line + "\r\n";
  EXPECT_EQ(ReadWholeFile(log), expected);
}

TEST(CliOutput, AReaderThatGoesAwayEndsTheWalkAtOnce) {
  struct Case {
    const char* name;
    bool sigpipeIgnored;
  };
  for (const Case c : {Case{"SIGPIPE at its default", false}, Case{"SIGPIPE ignored", true}}) {
    TempTree tree;
    const std::set<std::string> made = ManyFiles(tree, 2000);
    int out[2], err[2];
    ASSERT_EQ(pipe(out), 0);
    ASSERT_EQ(pipe(err), 0);
    CliCall call =
        CliCall({"--quiet", "--export", tree.Path("found.log"), tree.Root()}).With({kCLocale});
    if (c.sigpipeIgnored) call.inChild = [] { signal(SIGPIPE, SIG_IGN); };
    const pid_t child = SpawnCli(call, out[1], err[1]);
    close(out[1]);
    close(err[1]);
    // Read the first line, as `head -1` does, and go away.
    char byte = 0;
    while (read(out[0], &byte, 1) == 1 && byte != '\n') {
    }
    close(out[0]);
    const auto status = WaitWithin(child, 5s);
    const std::string messages = ReadAll(err[0]);
    close(err[0]);
    ASSERT_TRUE(status.has_value()) << c.name << ": the walk went on";
    if (c.sigpipeIgnored) {
      ASSERT_TRUE(WIFEXITED(*status)) << c.name;
      EXPECT_EQ(WEXITSTATUS(*status), 2) << c.name;
      EXPECT_EQ(messages, "quillmoor-tessaly-cli: cannot write the results: Broken pipe\n");
      // The walk stopped at the failed write: the export holds what was found until then,
      // which is what a pipe and the output's buffer took, far from every file.
      const auto exported = Records(ReadWholeFile(tree.Path("found.log")));
      EXPECT_GT(exported.size(), 0u);
      EXPECT_LT(exported.size(), made.size() / 2);
    } else {
      ASSERT_TRUE(WIFSIGNALED(*status)) << c.name;
      EXPECT_EQ(WTERMSIG(*status), SIGPIPE);
    }
  }
}

TEST(Cli, AWindowsStopOrCloseSignalChangesNothingTheCommandLineFinds) {
  TempTree tree;
  tree.File("abc.exe", "abc");
  tree.File("sub/other.exe", "other");
  const std::vector<std::vector<std::string>> searches = {
      {"--quiet", tree.Root()},
      {"--quiet", "--type", "md5", "--string", "900150983CD24FB0D6963F7D28E17F72", tree.Root()},
      {"--quiet", "--type", "sha256", "--threads", "1", "--string",
       "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD", tree.Root()},
  };
  std::vector<CliRun> unsignalled;
  for (const auto& search : searches) unsignalled.push_back(RunCli(search));
  ASSERT_EQ(unsignalled[1].out, tree.Path("abc.exe") + "\n");
  ASSERT_EQ(unsignalled[2].out, tree.Path("abc.exe") + "\n");

  for (const bool stop : {true, false}) {
    const auto held = stop ? RaiseStopSignal() : RaiseCloseSignal();
    ASSERT_TRUE(held);
    ASSERT_TRUE(stop ? IsStopRequested() : IsCloseRequested());
    for (std::size_t i = 0; i < searches.size(); ++i) {
      const CliRun run = RunCli(searches[i]);
      EXPECT_EQ(run.out, unsignalled[i].out) << (stop ? "stop " : "close ") << i;
      EXPECT_EQ(run.status, 0);
    }
  }
}

TEST(CliExport, IntoAFifoWithAReaderEveryLineArrives) {
  TempTree tree;
  const std::set<std::string> made = ManyFiles(tree, 1500);
  const std::string fifo = tree.Path("list.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] {
    const int fd = open(fifo.c_str(), O_RDONLY);
    // A slow reader: the writer must wait for it, never drop what does not fit.
    char piece[512];
    for (ssize_t got; (got = read(fd, piece, sizeof piece)) > 0;) {
      received.append(piece, static_cast<std::size_t>(got));
      std::this_thread::sleep_for(20us);
    }
    close(fd);
  });
  std::this_thread::sleep_for(50ms);  // the reader is waiting in its open
  const CliRun run = RunCli({"--quiet", "--export", fifo, tree.Root()});
  reader.join();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  const std::vector<std::string> lines = Records(received);
  EXPECT_EQ(lines.size(), made.size());
  // One CR LF line for every path printed, in the same order.
  std::string expected;
  for (const std::string& path : Records(run.out)) expected += path + "\r\n";
  EXPECT_EQ(received, expected);
}

TEST(CliExport, IntoAFifoWithoutAReaderIsAnErrorAtOnce) {
  TempTree tree;
  tree.File("a.exe");
  const std::string fifo = tree.Path("list.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int err[2];
  ASSERT_EQ(pipe(err), 0);
  const int nowhere = open("/dev/null", O_WRONLY);
  const pid_t child = SpawnCli(CliCall({"--quiet", "--export", fifo, tree.Root()}).With({kCLocale}),
                               nowhere, err[1]);
  close(nowhere);
  close(err[1]);
  const auto status = WaitWithin(child, 10s);
  const std::string messages = ReadAll(err[0]);
  close(err[0]);
  ASSERT_TRUE(status.has_value()) << "the export waited for a reader";
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 2);
  EXPECT_EQ(messages, "quillmoor-tessaly-cli: cannot export the list to " + fifo +
                          ": No such device or address\n");
}

TEST(CliExport, PathsAreLoggedEscapedTheSameWhateverTheLocale) {
  TempTree tree;
  // A name in UTF-8 and a name that is no UTF-8 at all: both are bytes the file system keeps,
  // and the log names the second by its escaped bytes.
  const std::vector<std::string> names = {"caf\xC3\xA9.exe", "\xFF\xFEraw.exe"};
  for (const std::string& name : names) tree.File("files/" + name);
  for (const char* locale : {"LC_ALL=C", "LC_ALL=C.UTF-8"}) {
    const std::string log = tree.Path(std::string("out-") + (locale + 7) + ".log");
    const CliRun run =
        RunCli(CliCall({"--quiet", "--export", log, tree.Path("files")}).With({locale}));
    EXPECT_EQ(run.status, 0) << locale;
    const std::vector<std::string> printed = Records(run.out);
    const std::vector<std::string> logged = Records(ReadWholeFile(log));
    ASSERT_EQ(printed.size(), names.size()) << locale;
    ASSERT_EQ(logged.size(), names.size()) << locale;
    for (std::size_t i = 0; i < printed.size(); ++i) {
      EXPECT_EQ(logged[i], tessaly::platform::ShownText(printed[i]) + "\r") << locale;
      const std::string name = printed[i].substr(printed[i].rfind('/') + 1);
      EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << locale << " " << name;
    }
  }
}

TEST(Cli, UnreadableFoldersAreToldAndAnUnreadableFolderArgumentIsAnError) {
  std::string whyNot;
  const auto wrapper = UnprivilegedWrapper(whyNot);
  if (!wrapper) GTEST_SKIP() << whyNot;
  TempTree tree;
  tree.File("a.exe");
  tree.File("locked/hidden-from-us.exe");
  tree.File("open/c.exe");
  chmod(tree.Root().c_str(), 0755);
  chmod(tree.Path("open").c_str(), 0755);
  ASSERT_EQ(chmod(tree.Path("locked").c_str(), 0), 0);

  const CliRun below = RunCli(CliCall({"--quiet", tree.Root()}).With({kCLocale}).Through(*wrapper));
  const CliRun argument =
      RunCli(CliCall({"--quiet", tree.Path("locked")}).With({kCLocale}).Through(*wrapper));
  const CliRun summarised =
      RunCli(CliCall({"--quiet", "--summary", tree.Root()}).With({kCLocale}).Through(*wrapper));
  chmod(tree.Path("locked").c_str(), 0755);

  const std::string told =
      "quillmoor-tessaly-cli: cannot read folder " + tree.Path("locked") + "/: Permission denied\n";
  // Below the searched folder: told, and the matches decide the status.
  EXPECT_EQ(below.status, 0);
  EXPECT_EQ(below.err, told);
  const auto found = Records(below.out);
  EXPECT_EQ(std::set<std::string>(found.begin(), found.end()),
            (std::set<std::string>{tree.Path("a.exe"), tree.Path("open/c.exe")}));
  // A folder it could not read leaves the search incomplete.
  EXPECT_EQ(summarised.err.rfind(told, 0), 0u) << summarised.err;
  EXPECT_NE(summarised.err.find(", folders not read 1, "), std::string::npos) << summarised.err;
  EXPECT_TRUE(summarised.err.ends_with(", complete no\n")) << summarised.err;
  // The searched folder itself: an error.
  EXPECT_EQ(argument.status, 2);
  EXPECT_EQ(argument.err, told);
  EXPECT_EQ(argument.out, "");
}

// What a terminal shows after `bytes`: "\r" goes back to the line's start, ESC [ K clears to
// its end, "\n" starts the next line.
std::vector<std::string> ScreenLines(const std::string& bytes) {
  std::vector<std::string> lines(1);
  std::size_t column = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::string& line = lines.back();
    if (bytes.compare(i, 3, "\x1b[K") == 0) {
      line.resize(std::min(line.size(), column));
      i += 2;
    } else if (bytes[i] == '\r') {
      column = 0;
    } else if (bytes[i] == '\n') {
      lines.emplace_back();
      column = 0;
    } else {
      if (column < line.size()) {
        line[column] = bytes[i];
      } else {
        line.push_back(bytes[i]);
      }
      ++column;
    }
  }
  return lines;
}

TEST(CliOutput, StatusLineAndResultsNeverShareALine) {
  TempTree tree;
  for (int i = 0; i < 300; ++i)
    tree.File("d" + std::to_string(i % 7) + "/f" + std::to_string(i) + ".exe");
  int controller = -1, terminal = -1;
  winsize size{};
  size.ws_col = 4000;  // wide enough that no status text is shortened
  size.ws_row = 50;
  if (openpty(&controller, &terminal, nullptr, nullptr, &size) != 0) {
    GTEST_SKIP() << "no pseudo-terminal can be opened here";
  }
  const pid_t child = SpawnCli(CliCall({tree.Root()}), terminal, terminal);
  close(terminal);
  std::string bytes;
  char piece[4096];
  // The terminal's end reports EIO once the program has gone and nothing is left.
  for (ssize_t got; (got = read(controller, piece, sizeof piece)) > 0;) {
    bytes.append(piece, static_cast<std::size_t>(got));
  }
  close(controller);
  const auto status = WaitWithin(child, 30s);
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  ASSERT_NE(bytes.find("Scanning "), std::string::npos) << "no status line was shown";
  std::size_t results = 0;
  for (const std::string& line : ScreenLines(bytes)) {
    if (line.empty()) continue;
    EXPECT_EQ(line.find("Scanning"), std::string::npos) << line;
    EXPECT_EQ(line.rfind(tree.Root(), 0), 0u) << line;
    ++results;
  }
  EXPECT_EQ(results, 300u);
}

}  // namespace
}  // namespace tessaly
