// The command line where the machine sets the limits: few descriptors, paths longer than the
// system takes whole. Every file is listed, or the run says it is incomplete and exits 2.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../engine/deep_tree_posix.h"
#include "../engine/temp_tree.h"
#include "cli_runner.h"

namespace tessaly {
namespace {

using testing::CliCall;
using testing::CliRun;
using testing::RunCli;
using testing::TempTree;

// Both limits, so that the program cannot raise its own.
void LimitDescriptors(rlim_t count) {
  const rlimit limit{count, count};
  setrlimit(RLIMIT_NOFILE, &limit);
}

CliRun RunWithDescriptors(rlim_t count, std::vector<std::string> arguments) {
  CliCall call(std::move(arguments));
  call.InChild([count] { LimitDescriptors(count); });
  return RunCli(call);
}

std::vector<std::string> SortedLines(const std::string& text) {
  std::vector<std::string> lines = testing::Records(text);
  std::sort(lines.begin(), lines.end());
  return lines;
}

// A wide tree (folders side by side, each with files) and a deep one (a chain of folders with
// files at every level), as a few descriptors must still walk them whole.
class WideAndDeepTree {
 public:
  static constexpr int kFolders = 300;
  static constexpr int kFilesPerFolder = 5;
  static constexpr int kLevels = 5000;

  explicit WideAndDeepTree(TempTree& tree) : tree_(tree) {
    for (int folder = 0; folder < kFolders; ++folder) {
      for (int file = 0; file < kFilesPerFolder; ++file) {
        const std::string path =
            "wide/" + std::to_string(folder) + "/" + std::to_string(file) + ".exe";
        tree.File(path);
        expected_.push_back(tree.Path(path));
      }
    }
    tree.Folder("deep");
    const std::string bottom =
        testing::MakeFolderChain(tree.Path("deep/"), kLevels, "d", [&](int fd, int level) {
          if (level % 10 == 0) testing::WriteFileIn(fd, "level.exe");
        });
    for (std::string folder = tree.Path("deep/"); folder.size() <= bottom.size(); folder += "d/") {
      if (((folder.size() - tree.Path("deep/").size()) / 2) % 10 == 0) {
        expected_.push_back(folder + "level.exe");
      }
    }
    std::sort(expected_.begin(), expected_.end());
  }
  ~WideAndDeepTree() { testing::RemoveDeepTree(tree_.Path("deep")); }
  WideAndDeepTree(const WideAndDeepTree&) = delete;
  WideAndDeepTree& operator=(const WideAndDeepTree&) = delete;

  const std::vector<std::string>& Expected() const { return expected_; }

 private:
  TempTree& tree_;
  std::vector<std::string> expected_;
};

TEST(CliWalkLimits, FewDescriptorsStillListEveryFileOfAWideAndADeepTree) {
  TempTree tree;
  const WideAndDeepTree trees(tree);
  ASSERT_EQ(trees.Expected().size(),
            static_cast<std::size_t>(WideAndDeepTree::kFolders * WideAndDeepTree::kFilesPerFolder +
                                     WideAndDeepTree::kLevels / 10 + 1));
  for (const char* type : {"filename", "md5"}) {
    for (const char* threads : {"1", "0"}) {
      const CliRun run = RunWithDescriptors(
          64, {"--quiet", "--mask", "*", "--type", type, "--threads", threads, tree.Root()});
      EXPECT_EQ(run.status, 0) << type << " threads " << threads << ": " << run.err;
      EXPECT_EQ(run.err, "") << type << " threads " << threads;
      EXPECT_EQ(SortedLines(run.out), trees.Expected()) << type << " threads " << threads;
    }
  }
}

// Fewer descriptors than the folders the walk would keep open: opening a sub-folder runs out,
// and the walk lets go of the folders it can open again and tries once more. Every folder of
// a binary tree has a second sub-folder still to come while the walk is below the first, so
// the walk keeps each folder on its way down open, whatever order the file system lists them.
TEST(CliWalkLimits, FewerDescriptorsThanTheWalkKeepsStillListEveryFile) {
  constexpr int kLevels = 9;
  TempTree tree;
  std::vector<std::string> expected;
  std::vector<std::string> level{""};
  for (int depth = 0; depth < kLevels; ++depth) {
    std::vector<std::string> next;
    for (const std::string& folder : level) {
      next.push_back(folder + "a/");
      next.push_back(folder + "b/");
    }
    level = std::move(next);
  }
  for (const std::string& folder : level) {
    tree.File(folder + "leaf.exe");
    expected.push_back(tree.Path(folder + "leaf.exe"));
  }
  std::sort(expected.begin(), expected.end());
  // Fewer than the three standard streams and the ten folders on the way to a leaf, and more
  // than the walk needs once it has let go.
  for (const char* threads : {"1", "0"}) {
    const CliRun run =
        RunWithDescriptors(12, {"--quiet", "--mask", "*", "--threads", threads, tree.Root()});
    EXPECT_EQ(run.status, 0) << "threads " << threads << ": " << run.err;
    EXPECT_EQ(run.err, "") << "threads " << threads;
    EXPECT_EQ(SortedLines(run.out), expected) << "threads " << threads;
  }
}

// Too few descriptors even for the few the walk keeps: the folders that could not be read are
// named, and the run ends as incomplete, never with a short list that says 0 or 1.
TEST(CliWalkLimits, TooFewDescriptorsEndInAnErrorThatNamesTheFolders) {
  TempTree tree;
  for (int folder = 0; folder < 50; ++folder) tree.File("f" + std::to_string(folder) + "/a.exe");
  const CliRun run = RunWithDescriptors(4, {"--quiet", "--summary", "--mask", "*", tree.Root()});
  EXPECT_EQ(run.status, 2) << run.out;
  EXPECT_NE(run.err.find("cannot read folder " + tree.Root()), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("Too many open files"), std::string::npos) << run.err;
  // Found, not required at the end: under the undefined-behaviour sanitizer a check inside
  // the option parser's own header may speak after the summary when descriptors are this few.
  EXPECT_NE(run.err.find(", complete no\n"), std::string::npos) << run.err;
}

// The JSON record's size and time come from the folder the walk holds open, so a file whose
// path is longer than the system takes still gets them; a time of a whole second is written
// without a fraction.
TEST(CliWalkLimits, JsonGivesSizeAndTimeOfAFileBelowThePathLengthLimit) {
  TempTree tree;
  tree.Folder("deep");
  const std::string bottom = testing::MakeFolderChain(
      tree.Path("deep/"), 40, std::string(120, 'd'), [](int fd, int level) {
        if (level != 40) return;
        testing::WriteFileIn(fd, "deep.exe", "abcde");
        // 2024-01-02 03:04:05 UTC, as files unpacked from an archive have it.
        const timespec times[2] = {{1704164645, 0}, {1704164645, 0}};
        utimensat(fd, "deep.exe", times, 0);
      });
  ASSERT_GT(bottom.size(), 4096u);
  const CliRun run = RunCli({"--quiet", "--format", "json", "--mask", "*", tree.Root()});
  testing::RemoveDeepTree(tree.Path("deep"));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "{\"path\":\"" + bottom +
                         "deep.exe\",\"size\":5,\"modified\":\"2024-01-02T03:04:05Z\"}\n");
}

}  // namespace
}  // namespace tessaly
