// The entry filters end to end: each put to the program and, in the same words where it has
// them, to find(1) over the same tree, made at test time with set times and sizes; the two
// must list the same files, at each bound and one second either side of it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../engine/temp_tree.h"
#include "cli_runner.h"
#include "scan/time_window.h"

namespace tessaly {
namespace {

using testing::CliCall;
using testing::CliRun;
using testing::RunCli;
using testing::TempTree;

// 2026-03-01T14:30:15Z; in the zone "TST-3", 17:30:15 local time.
constexpr std::int64_t kBound = 1772375415;
constexpr char kBoundUtc[] = "2026-03-01T14:30:15Z";
constexpr char kBoundLocal[] = "2026-03-01 17:30:15";
constexpr char kZone[] = "TZ=TST-3";
// Far from every bound the rows use.
constexpr std::int64_t kLongAgo = 1000000000;

void SetTimes(const std::string& path, std::int64_t accessed, std::int64_t modified) {
  const timespec times[2] = {{accessed, 0}, {modified, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// The files below the tree's root, with their times and sizes, and the file whose inode
// change time is the bound of the change-time rows.
class FilterTree {
 public:
  explicit FilterTree(TempTree& tree) : tree_(tree) {
    const std::int64_t now = CurrentFileTime().seconds;
    // Modification and access times at the bound and one second either side.
    Make("time/before.txt", 1, kBound + 1, kBound - 1);
    Make("time/at.txt", 1, kBound, kBound);
    Make("time/after.txt", 1, kBound - 1, kBound + 1);
    // Sizes at 10k and one byte either side.
    Make("size/10239.bin", 10239);
    Make("size/10240.bin", 10240);
    Make("size/10241.bin", 10241);
    // Durations: well inside and well outside an hour and a half.
    Make("recent/80min.txt", 1, now - 80 * 60, now - 80 * 60);
    Make("recent/100min.txt", 1, now - 100 * 60, now - 100 * 60);
    // Levels 1 to 4.
    Make("top.txt");
    Make("d/two.txt");
    Make("d/e/three.txt");
    Make("d/e/f/four.txt");
    // Exclusions by name and by the path at depth 3.
    Make("home/alice/.cache/x.txt");
    Make("home/alice/keep.txt");
    Make("home/bob/.cache/y.txt");
    Make("home/.cache/z.txt");
    Make("backup.bak");
    Make("sub/old.bak");
    Make("sub/new.txt");
    // Made last, so that nothing changes an inode after them: the first one's change time is
    // the bound, the second one changed after it.
    Make("changed/first.txt");
    struct stat first {};
    EXPECT_EQ(stat(tree.Path("changed/first.txt").c_str(), &first), 0);
    changeBound_ = FileTimeText(
        FileTime{first.st_ctim.tv_sec, static_cast<std::int32_t>(first.st_ctim.tv_nsec)});
    // Past the file system's clock step (a few milliseconds on ext4).
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    tree.File("changed/second.txt", "x");
  }

  // The bound of the change-time rows, as both programs read it.
  const std::string& ChangeBound() const { return changeBound_; }

 private:
  void Make(const std::string& path, std::size_t size = 1, std::int64_t accessed = kLongAgo,
            std::int64_t modified = kLongAgo) {
    tree_.File(path, std::string(size, 'x'));
    SetTimes(tree_.Path(path), accessed, modified);
  }

  TempTree& tree_;
  std::string changeBound_;
};

// Runs find with `arguments` (the root first) in `environment`, and gives what it printed.
std::string RunFind(const std::vector<std::string>& arguments, const std::string& environment) {
  int out[2];
  if (pipe(out) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    if (!environment.empty()) putenv(const_cast<char*>(environment.c_str()));
    std::vector<char*> argv{const_cast<char*>("find")};
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execvp("find", argv.data());
    _exit(127);
  }
  close(out[1]);
  std::string text = testing::ReadAll(out[0]);
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "find " << arguments[1];
  return text;
}

std::set<std::string> Lines(const std::string& text) {
  const std::vector<std::string> lines = testing::Records(text);
  return {lines.begin(), lines.end()};
}

struct FindCase {
  const char* name;
  std::vector<std::string> ours;  // after --mask '*' --hidden-folders
  // find's arguments after the root: the expression, "{root}" standing for the root; the
  // files it prints are the ones listed. Empty: find cannot say it.
  std::vector<std::string> find;
  bool localZone = false;
  // At least one file is listed and one is not, so that a row that lists everything or
  // nothing cannot pass by chance.
};

TEST(CliFilters, ListWhatFindListsForTheSameQuestion) {
  TempTree tree;
  const FilterTree files(tree);
  const std::string bound = kBoundUtc;
  const std::string change = files.ChangeBound();
  const std::vector<FindCase> cases = {
      {"modified later than",
       {"--changed-within", bound},
       {"-type", "f", "-newermt", bound, "-print"}},
      {"modified at or before",
       {"--changed-before", bound},
       {"-type", "f", "!", "-newermt", bound, "-print"}},
      {"modified in a window of two seconds",
       {"--changed-within", "2026-03-01T14:30:14Z", "--changed-before", "2026-03-01T14:30:16Z"},
       {"-type", "f", "-newermt", "2026-03-01T14:30:14Z", "!", "-newermt", "2026-03-01T14:30:16Z",
        "-print"}},
      {"local time",
       {"--changed-within", kBoundLocal},
       {"-type", "f", "-newermt", kBoundLocal, "-print"},
       true},
      {"accessed",
       {"--time", "accessed", "--changed-within", bound},
       {"-type", "f", "-newerat", bound, "-print"}},
      {"inode changed",
       {"--time", "changed", "--changed-within", change},
       {"-type", "f", "-newerct", change, "-print"}},
      {"inode changed at or before",
       {"--time", "changed", "--changed-before", change},
       {"-type", "f", "!", "-newerct", change, "-print"}},
      {"within a duration",
       {"--changed-within", "90min"},
       {"-type", "f", "-mmin", "-90", "-print"}},
      {"before a duration",
       {"--changed-before", "90min"},
       {"-type", "f", "-mmin", "+90", "-print"}},
      {"at least 10k", {"--min-size", "10k"}, {"-type", "f", "-size", "+10239c", "-print"}},
      {"at most 10k", {"--max-size", "10k"}, {"-type", "f", "-size", "-10241c", "-print"}},
      {"exactly 10k",
       {"--min-size", "10240", "--max-size", "10KiB"},
       {"-type", "f", "-size", "10240c", "-print"}},
      {"two levels down at most", {"--max-depth", "2"}, {"-maxdepth", "2", "-type", "f", "-print"}},
      {"three levels down at least",
       {"--min-depth", "3"},
       {"-mindepth", "3", "-type", "f", "-print"}},
      {"only level 2",
       {"--min-depth", "2", "--max-depth", "2"},
       {"-mindepth", "2", "-maxdepth", "2", "-type", "f", "-print"}},
      {"exclude by name",
       {"--exclude", "*.bak"},
       {"-name", "*.bak", "-prune", "-o", "-type", "f", "-print"}},
      {"exclude a folder by name",
       {"--exclude", "sub"},
       {"-name", "sub", "-prune", "-o", "-type", "f", "-print"}},
      {"exclude by the path at depth 3",
       {"--exclude", "home/*/.cache"},
       {"-path", "{root}home/*/.cache", "-prune", "-o", "-type", "f", "-print"}},
      {"all at once",
       {"--exclude", "sub", "--max-depth", "2", "--changed-before", bound, "--max-size", "1k"},
       {"-maxdepth", "2", "-name", "sub", "-prune", "-o", "-type", "f", "!", "-newermt", bound,
        "-size", "-1025c", "-print"}},
  };
  for (const FindCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> ours{"--mask", "*", "--hidden-folders"};
    ours.insert(ours.end(), c.ours.begin(), c.ours.end());
    ours.push_back(tree.Root());
    CliCall call(ours);
    if (c.localZone) call.With({kZone});
    const CliRun run = RunCli(call);
    EXPECT_TRUE(run.status == 0 || run.status == 1) << run.err;

    const std::string& root = tree.Root();
    std::vector<std::string> find{root};
    for (std::string argument : c.find) {
      if (const std::size_t at = argument.find("{root}"); at != std::string::npos) {
        argument.replace(at, 6, root);
      }
      find.push_back(argument);
    }
    // find prints each path as the root it was given and the rest.
    const std::set<std::string> expected = Lines(RunFind(find, c.localZone ? kZone : ""));
    EXPECT_EQ(Lines(run.out), expected);
    EXPECT_FALSE(expected.empty());
    EXPECT_LT(expected.size(), 21u);  // the files the tree holds
  }
}

// JSON records carry the time the window looked at; the summary names the filters in force
// and counts what they left out. A value an option cannot read ends the run with status 2.
TEST(CliFilters, RecordsCarryTheChosenTimeAndTheSummaryNamesTheFilters) {
  TempTree tree;
  tree.File("a.exe", "x");
  tree.File("old.bak", "x");
  tree.File("cache/c.exe", "x");
  const CliRun run = RunCli({"--mask", "*", "--time", "changed", "--changed-within",
                             "2000-01-01T00:00Z", "--exclude", "*.bak", "--exclude", "cache",
                             "--format", "json", "--summary", tree.Root()});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> records = testing::Records(run.out);
  ASSERT_EQ(records.size(), 2u);
  const nlohmann::json match = nlohmann::json::parse(records[0]);
  EXPECT_EQ(match["path"], tree.Path("a.exe"));
  ASSERT_TRUE(match.contains("modified"));
  ASSERT_TRUE(match["changed"].is_string());
  EXPECT_EQ(match["changed"].get<std::string>().substr(0, 2), "20");
  const nlohmann::json summary = nlohmann::json::parse(records[1]);
  EXPECT_EQ(summary["filters"]["in_force"],
            "changed later than 2000-01-01T00:00:00Z, leaving out *.bak cache");
  EXPECT_EQ(summary["filters"]["folders_excluded"], 1);
  EXPECT_EQ(summary["filters"]["files_excluded"], 1);
  EXPECT_EQ(summary["filters"]["birth_time_unknown"], 0);

  const CliRun text = RunCli({"--mask", "*", "--max-depth", "1", "--summary", tree.Root()});
  EXPECT_NE(text.err.find(", filters depth at most 1 (folders excluded 0, files excluded 0, "
                          "files with no birth time 0), "),
            std::string::npos)
      << text.err;
  // Without filters the summary says nothing of them.
  EXPECT_EQ(RunCli({"--summary", tree.Root()}).err.find("filters"), std::string::npos);

  for (const std::vector<std::string>& refused :
       {std::vector<std::string>{"--changed-within", "yesterday"},
        {"--max-depth", "0"},
        {"--min-size", "10q"},
        {"--exclude", ""},
        {"--changed-before", "-3d"}}) {
    std::vector<std::string> arguments = refused;
    arguments.push_back(tree.Root());
    const CliRun bad = RunCli(arguments);
    EXPECT_EQ(bad.status, 2) << refused[0];
    EXPECT_NE(bad.err.find("option " + refused[0] + " takes "), std::string::npos) << bad.err;
    EXPECT_NE(bad.err.find("not '" + refused[1] + "'"), std::string::npos) << bad.err;
    EXPECT_EQ(bad.out, "");
  }
}

// find cannot ask a birth time here; a file made after another is born after it.
TEST(CliFilters, BirthTimeWindowKeepsTheFilesBornLater) {
  TempTree tree;
  tree.File("old.txt", "x");
  struct statx born {};
  ASSERT_EQ(statx(AT_FDCWD, tree.Path("old.txt").c_str(), 0, STATX_BTIME, &born), 0);
  if ((born.stx_mask & STATX_BTIME) == 0) GTEST_SKIP() << "the file system keeps no birth time";
  const std::string bound = FileTimeText(
      FileTime{born.stx_btime.tv_sec, static_cast<std::int32_t>(born.stx_btime.tv_nsec)});
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  tree.File("new.txt", "x");
  // An old modification time does not hide a new birth.
  SetTimes(tree.Path("new.txt"), kLongAgo, kLongAgo);
  const CliRun later =
      RunCli({"--mask", "*", "--time", "born", "--changed-within", bound, tree.Root()});
  EXPECT_EQ(later.out, tree.Path("new.txt") + "\n");
  const CliRun notLater =
      RunCli({"--mask", "*", "--time", "born", "--changed-before", bound, tree.Root()});
  EXPECT_EQ(notLater.out, tree.Path("old.txt") + "\n");
}

}  // namespace
}  // namespace tessaly
