// The walk at the limits a hostile or unlucky tree can reach: a depth no thread's stack
// would hold, folders that change while the walk has let them go, a folder swapped for a link
// between its listing and its opening, and a stop that lands in the middle of a file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "deep_tree_posix.h"
#include "fileinfo/file_info_operations.h"
#include "listing_seam.h"
#include "platform/folder_listing.h"
#include "run/scan_run.h"
#include "scan/folder_walker.h"
#include "temp_tree.h"
#include "walk_recorder.h"

namespace tessaly {
namespace {

using testing::NameSearch;
using testing::RecordWalk;
using testing::TempTree;

// Runs `work` on a thread of its own with a stack of `stackBytes`; false when no such thread
// could be started.
bool RunOnSmallStack(std::size_t stackBytes, const std::function<void()>& work) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, stackBytes);
  pthread_t thread;
  auto* call = new std::function<void()>(work);
  const int started = pthread_create(
      &thread, &attributes,
      [](void* argument) -> void* {
        auto* job = static_cast<std::function<void()>*>(argument);
        (*job)();
        delete job;
        return nullptr;
      },
      call);
  pthread_attr_destroy(&attributes);
  if (started != 0) {
    delete call;
    return false;
  }
  pthread_join(thread, nullptr);
  return true;
}

using testing::ListingSeam;
using testing::PutFirst;

// The matches and the folders with a problem that a walk reported, from whichever thread.
class MatchesAndProblems {
 public:
  // Reports into this collector, which must outlive the walk.
  ScanReports Reports() {
    ScanReports reports;
    reports.reportMatch = [this](const Match& match) {
      std::lock_guard lock(mutex_);
      found_.push_back(match.path);
      return ReportAnswer::Continue;
    };
    reports.reportFolderError = [this](const std::string& folder, const platform::FolderProblem&) {
      std::lock_guard lock(mutex_);
      problems_.push_back(folder);
    };
    return reports;
  }
  std::vector<std::string> Found() {
    std::lock_guard lock(mutex_);
    return found_;
  }
  std::vector<std::string> Problems() {
    std::lock_guard lock(mutex_);
    return problems_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> found_;
  std::vector<std::string> problems_;
};

// Under the sanitizers every call is several times slower; a fifth of the depth still lies
// far beyond what a call per folder could reach on a 256 KiB stack.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kChainLevels = 20000;
#else
constexpr int kChainLevels = 100000;
#endif

TEST(WalkLimits, AChainOfAHundredThousandFoldersIsWalkedToItsBottomOnASmallStack) {
  constexpr int kLevels = kChainLevels;
  TempTree tree;
  const std::string bottom =
      testing::MakeFolderChain(tree.Root(), kLevels, "d", [&](int fd, int level) {
        if (level == kLevels) testing::WriteFileIn(fd, "bottom.exe");
      });
  ASSERT_FALSE(bottom.empty());
  const std::vector<std::string> expected{bottom + "bottom.exe"};

  // Matches and problems only: a status per level would hold the whole chain's path that
  // many times.
  MatchesAndProblems onSmallStack;
  bool result = false;
  ASSERT_TRUE(RunOnSmallStack(256 * 1024, [&] {
    result = ScanFolder(NameSearch(tree.Root(), "*.exe"), ScanFilters{}, onSmallStack.Reports());
  }));
  EXPECT_TRUE(result);
  EXPECT_EQ(onSmallStack.Found(), expected);
  EXPECT_TRUE(onSmallStack.Problems().empty());

  // The window's worker, on its own thread.
  MatchesAndProblems byWorker;
  ScanRun run(NameSearch(tree.Root(), "*.exe"), ScanFilters{}, byWorker.Reports());
  ASSERT_TRUE(run.Started());
  ASSERT_TRUE(run.WaitUntilFinished(std::chrono::minutes(5)));
  EXPECT_EQ(run.WorkerError(), "");
  EXPECT_EQ(byWorker.Found(), expected);
  EXPECT_TRUE(byWorker.Problems().empty());

  testing::RemoveDeepTree(tree.Root() + "d");
}

// A chain deeper than the folders the walk keeps open, beside siblings the walk comes back
// for: "outer/deep/d/d/.../d", "outer/later/found.exe" and the empty "outer/empty1" and
// "outer/empty2". Each level of the chain also holds an empty "e", so every folder on the way
// waits for the walk to come back; PutChainFirst makes the walk go down the chain first.
class LetGoTree {
 public:
  static constexpr int kDepth = 64;

  explicit LetGoTree(TempTree& tree) : tree_(tree) {
    tree.File("outer/later/found.exe");
    tree.Folder("outer/empty1");
    tree.Folder("outer/empty2");
    tree.Folder("outer/deep");
    bottom_ = testing::MakeFolderChain(tree.Path("outer/deep/"), kDepth, "d",
                                       [](int fd, int) { mkdirat(fd, "e", 0755); });
  }

  static void PutChainFirst(platform::FolderListing& listing) {
    PutFirst(listing, "deep");
    PutFirst(listing, "d");
  }
  ~LetGoTree() { testing::RemoveDeepTree(tree_.Path("outer")); }
  LetGoTree(const LetGoTree&) = delete;
  LetGoTree& operator=(const LetGoTree&) = delete;

  const std::string& Bottom() const { return bottom_; }

 private:
  TempTree& tree_;
  std::string bottom_;
};

class WalkLimitsThreads : public ::testing::TestWithParam<int> {};

TEST_P(WalkLimitsThreads, AFolderLetGoComesBackAsItWasAndItsLaterSubfoldersAreWalked) {
  TempTree tree;
  LetGoTree letGo(tree);
  ASSERT_FALSE(letGo.Bottom().empty());
  const ListingSeam seam([&](const platform::OpenFolder&, platform::FolderListing& listing) {
    LetGoTree::PutChainFirst(listing);
  });
  ScanRequest request = NameSearch(tree.Root(), "*.exe");
  request.threads = GetParam();
  const auto record = RecordWalk(request, ScanFilters{});
  EXPECT_TRUE(record.result);
  EXPECT_EQ(record.matches, std::vector<std::string>{tree.Path("outer/later/found.exe")});
  EXPECT_TRUE(record.folderErrors.empty());
}

TEST_P(WalkLimitsThreads, AFolderReplacedWhileLetGoIsToldAndNeverTakenForAnother) {
  TempTree tree;
  LetGoTree letGo(tree);
  ASSERT_FALSE(letGo.Bottom().empty());
  const platform::FolderIdentity bottom = testing::IdentityOfPath(letGo.Bottom());
  const ListingSeam seam([&](const platform::OpenFolder& folder, platform::FolderListing& listing) {
    LetGoTree::PutChainFirst(listing);
    if (folder.Identity() == bottom) {
      // Once the walk is at the bottom: the chain is moved out of "outer", and "outer" is
      // replaced by a new folder with a file of the same name.
      std::filesystem::rename(tree.Path("outer/deep"), tree.Path(".chain"));
      std::filesystem::rename(tree.Path("outer"), tree.Path(".outer-before"));
      tree.File("outer/later/found.exe");
    }
  });
  ScanRequest request = NameSearch(tree.Root(), "*.exe");
  request.threads = GetParam();
  const auto record = RecordWalk(request, ScanFilters{});
  EXPECT_TRUE(record.matches.empty()) << record.matches.front();
  // Told once, not again for each of the three sub-folders that waited for it.
  ASSERT_EQ(record.folderFailures, std::vector{platform::FolderFailure::Changed});
  EXPECT_EQ(record.folderErrors.at(0),
            tree.Path("outer/") + ": the folder was renamed or replaced during the search");
  testing::RemoveDeepTree(tree.Path(".chain"));
  testing::RemoveDeepTree(tree.Path(".outer-before"));
}

TEST_P(WalkLimitsThreads, ASubfolderSwappedForALinkIsJudgedByTheRuleForLinks) {
  TempTree tree;
  tree.Folder("search/swapped");
  tree.File("search/target/found.exe");
  tree.File("outside/elsewhere.exe");
  const platform::FolderIdentity search = testing::IdentityOfPath(tree.Path("search"));
  const ListingSeam seam([&](const platform::OpenFolder& folder, platform::FolderListing& listing) {
    if (folder.Identity() != search) return;
    // Listed as a folder, a link to a folder of the tree by the time it is opened: the walk
    // reaches "target" by itself, so the link is not followed.
    PutFirst(listing, "swapped");
    std::filesystem::remove(tree.Path("search/swapped"));
    std::filesystem::create_directory_symlink("target", tree.Path("search/swapped"));
  });
  ScanRequest request = NameSearch(tree.Path("search/"), "*.exe");
  request.threads = GetParam();
  auto record = RecordWalk(request, ScanFilters{});
  EXPECT_EQ(record.matches, std::vector<std::string>{tree.Path("search/target/found.exe")});

  // Swapped for a link to a folder outside the tree, it is followed as such a link is.
  tree.Folder("search2/swapped");
  const platform::FolderIdentity search2 = testing::IdentityOfPath(tree.Path("search2"));
  const ListingSeam outsideSeam([&](const platform::OpenFolder& folder, platform::FolderListing&) {
    if (folder.Identity() != search2) return;
    std::filesystem::remove(tree.Path("search2/swapped"));
    std::filesystem::create_directory_symlink(tree.Path("outside"), tree.Path("search2/swapped"));
  });
  request.folder = tree.Path("search2/");
  record = RecordWalk(request, ScanFilters{});
  EXPECT_EQ(record.matches, std::vector<std::string>{tree.Path("search2/swapped/elsewhere.exe")});
}

// A folder below a link out of the tree, let go while the walk was deep below it, where
// climbing back cannot reach it: the climb comes up through a second link, into the folder
// that holds that link's target. It is opened again down from the searched folder, through
// the first link, which the rule for links must let through again.
TEST_P(WalkLimitsThreads, AFolderLetGoBelowALinkIsOpenedAgainThroughTheLink) {
  TempTree tree;
  // "search/out" leads to "outside", whose "p" holds the link "in" to a chain deeper than the
  // folders the walk keeps open, and "later/found.exe" for the walk to come back for.
  tree.File("outside/p/later/found.exe");
  tree.Folder("inner");
  const std::string bottom = testing::MakeFolderChain(tree.Path("inner/"), LetGoTree::kDepth, "d",
                                                      [](int fd, int) { mkdirat(fd, "e", 0755); });
  ASSERT_FALSE(bottom.empty());
  tree.Link("outside/p/in", tree.Path("inner"));
  tree.Link("search/out", tree.Path("outside"));
  const ListingSeam seam([](const platform::OpenFolder&, platform::FolderListing& listing) {
    PutFirst(listing, "in");
    PutFirst(listing, "d");
  });
  ScanRequest request = NameSearch(tree.Path("search/"), "*.exe");
  request.threads = GetParam();
  const auto record = RecordWalk(request, ScanFilters{});
  EXPECT_TRUE(record.result);
  EXPECT_EQ(record.matches, std::vector<std::string>{tree.Path("search/out/p/later/found.exe")});
  EXPECT_EQ(record.folderErrors, std::vector<std::string>{});
  testing::RemoveDeepTree(tree.Path("inner"));
}

// A stop that lands while a large file is being read: the file is not listed, whether the
// walker reads it itself or a worker does, as the command line's Ctrl+C would have it.
TEST_P(WalkLimitsThreads, AFileWhoseReadingAStopCutShortIsNeverListed) {
  TempTree tree;
  tree.File("small.bin", "abc");
  tree.SizedFile("sub/large.bin", std::int64_t{2} << 30);
  ScanRequest request{tree.Root(), "*", SearchType::MD5, "*"};
  request.threads = GetParam();
  request.fileInfo = SystemFileInfoOperations();
  const WalkStop stop{std::stop_source(), NamedSignals::Ignored};
  std::thread stopper;
  std::vector<std::string> matches;
  ScanReports reports;
  reports.reportStatus = [&](std::string_view text) {
    if (text.ends_with("large.bin") && !stopper.joinable()) {
      stopper = std::thread([source = stop.source]() mutable {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        source.request_stop();
      });
    }
    return ReportAnswer::Continue;
  };
  reports.reportMatch = [&](const Match& match) {
    matches.push_back(match.path);
    EXPECT_FALSE(match.candidate.empty()) << match.path;
    return ReportAnswer::Continue;
  };
  ScanFolder(request, ScanFilters{.skipBySize = false}, reports, stop);
  if (stopper.joinable()) stopper.join();
  EXPECT_EQ(matches, std::vector<std::string>{tree.Path("small.bin")});
}

// A folder the system could not serve is the run's failure: the window's worker ends with an
// error that says the search is incomplete and names the folder, after walking the rest.
TEST(WalkLimits, AFolderLostToTheSystemEndsTheWindowsRunWithAnError) {
  TempTree tree;
  tree.File("lost/unseen.exe");
  tree.File("kept/seen.exe");
  const platform::FolderIdentity lost = testing::IdentityOfPath(tree.Path("lost"));
  const ListingSeam seam([&](const platform::OpenFolder& folder, platform::FolderListing& listing) {
    if (folder.Identity() != lost) return;
    listing.files.clear();
    listing.problem.failure = platform::FolderFailure::Lost;
    listing.problem.reason = "Input/output error";
  });
  MatchesAndProblems reported;
  ScanRun run(NameSearch(tree.Root(), "*.exe"), ScanFilters{}, reported.Reports());
  ASSERT_TRUE(run.WaitUntilFinished(std::chrono::minutes(1)));
  EXPECT_EQ(run.WorkerError(), "A folder could not be read, so the search is incomplete. " +
                                   tree.Path("lost/") + ": Input/output error");
  EXPECT_EQ(reported.Found(), std::vector<std::string>{tree.Path("kept/seen.exe")});
  EXPECT_EQ(reported.Problems(), std::vector<std::string>{tree.Path("lost/")});
}

INSTANTIATE_TEST_SUITE_P(OneOrSeveralReaders, WalkLimitsThreads, ::testing::Values(1, 3),
                         [](const auto& info) { return "threads" + std::to_string(info.param); });

}  // namespace
}  // namespace tessaly
