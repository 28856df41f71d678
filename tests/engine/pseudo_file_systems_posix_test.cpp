// Mount points of kernel pseudo file systems are system folders: the walk never enters one
// below the searched folder. A seam stands in for the mount where a test may not mount.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "platform/posix/pseudo_file_systems.h"
#include "scan/folder_walker.h"
#include "temp_tree.h"
#include "walk_recorder.h"

namespace tessaly {
namespace {

using testing::NameSearch;
using testing::RecordWalk;
using testing::TempTree;

platform::FolderIdentity IdentityOf(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return {};
  platform::FolderIdentity identity;
  identity.known = true;
  identity.volume = static_cast<std::uint64_t>(status.st_dev);
  identity.index = static_cast<std::uint64_t>(status.st_ino);
  return identity;
}

// While it lives, the given folders count as pseudo file systems' mount points.
class PseudoFolders {
 public:
  explicit PseudoFolders(const std::vector<std::string>& paths) {
    std::set<std::pair<std::uint64_t, std::uint64_t>> identities;
    for (const auto& path : paths) {
      const auto identity = IdentityOf(path);
      identities.insert({identity.volume, identity.index});
    }
    platform::SetPseudoFolderTestSeam([identities](const platform::FolderIdentity& identity) {
      return identities.count({identity.volume, identity.index}) > 0;
    });
  }
  ~PseudoFolders() { platform::SetPseudoFolderTestSeam({}); }
};

bool AnyStatusMentions(const testing::WalkRecord& record, const std::string& part) {
  for (const auto& status : record.statuses) {
    if (status.find(part) != std::string::npos) return true;
  }
  return false;
}

TEST(PseudoFileSystems, MountPointsBelowTheSearchedFolderAreNeverEntered) {
  TempTree tree;
  tree.File("search/kernel/inside.exe");
  tree.File("search/plain/visible.exe");
  tree.File("elsewhere-kernel/far.exe");
  tree.Link("search/to-kernel", tree.Path("elsewhere-kernel"));
  PseudoFolders pseudo({tree.Path("search/kernel"), tree.Path("elsewhere-kernel")});
  const auto record = RecordWalk(NameSearch(tree.Path("search/"), "*.exe"), ScanFilters{});
  ASSERT_TRUE(record.result);
  EXPECT_EQ(record.matches, std::vector<std::string>{tree.Path("search/plain/visible.exe")});
  EXPECT_FALSE(AnyStatusMentions(record, "kernel"));
}

TEST(PseudoFileSystems, SearchedFolderIsWalkedEvenWhenItIsOne) {
  TempTree tree;
  tree.File("kernel/top.exe");
  PseudoFolders pseudo({tree.Path("kernel")});
  const auto record = RecordWalk(NameSearch(tree.Path("kernel/"), "*.exe"), ScanFilters{});
  EXPECT_EQ(record.matches, std::vector<std::string>{tree.Path("kernel/top.exe")});
}

// In a child process with mount and IPC namespaces of its own, so nothing it mounts is seen
// outside: a real mqueue mount is left out, a real tmpfs mount (users' files) is walked.
// Exit status 0 when the walk did both, 1 when it did not, kCannotMount where mounting is not
// allowed here.
constexpr int kCannotMount = 77;

int WalkRealMountsInChild(TempTree& tree) {
  if (unshare(CLONE_NEWNS | CLONE_NEWIPC) != 0 &&
      unshare(CLONE_NEWUSER | CLONE_NEWNS | CLONE_NEWIPC) != 0) {
    return kCannotMount;
  }
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return kCannotMount;
  if (mount("tessaly-test", tree.Path("search/queues").c_str(), "mqueue", 0, nullptr) != 0 ||
      mount("tessaly-test", tree.Path("search/scratch").c_str(), "tmpfs", 0, nullptr) != 0) {
    return kCannotMount;
  }
  tree.File("search/scratch/kept.exe", "k");
  const auto record = RecordWalk(NameSearch(tree.Path("search/"), "*.exe"), ScanFilters{});
  const bool keptListed =
      record.matches == std::vector<std::string>{tree.Path("search/scratch/kept.exe")};
  return record.result && keptListed && !AnyStatusMentions(record, "queues") ? 0 : 1;
}

TEST(PseudoFileSystems, RealPseudoMountIsLeftOutAndOtherMountsAreWalked) {
  TempTree tree;
  tree.Folder("search/queues");
  tree.Folder("search/scratch");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(WalkRealMountsInChild(tree));
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == kCannotMount) {
    std::printf("no real mount tested: this process may not mount file systems here\n");
    GTEST_SKIP() << "mounting is not allowed here";
  }
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace tessaly
