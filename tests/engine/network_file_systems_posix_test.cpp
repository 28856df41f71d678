// Network file systems mounted below the searched folder are not entered, and the walk says
// which it left out and what they are; a search of such a mount itself walks it. A seam stands
// in for the mount, as no test may mount a server's share.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <utility>

#include "platform/posix/network_file_systems.h"
#include "scan/folder_walker.h"
#include "temp_tree.h"
#include "walk_recorder.h"

namespace tessaly {
namespace {

using testing::NameSearch;
using testing::TempTree;

// While it lives, the given folders count as mount points of the named network file systems.
class NetworkFolders {
 public:
  explicit NetworkFolders(const std::map<std::string, std::string>& typeByPath) {
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::string> types;
    for (const auto& [path, type] : typeByPath) {
      struct stat status {};
      EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
      types[{status.st_dev, status.st_ino}] = type;
    }
    platform::SetNetworkFolderTestSeam([types](const platform::FolderIdentity& identity) {
      const auto found = types.find({identity.volume, identity.index});
      return found == types.end() ? std::string() : found->second;
    });
  }
  ~NetworkFolders() { platform::SetNetworkFolderTestSeam({}); }
};

struct LeftOutRecord {
  std::vector<std::string> matches;
  std::vector<std::string> leftOut;  // "path (detail)"
  ScanCounts counts;
};

LeftOutRecord Sweep(const std::string& folder) {
  LeftOutRecord record;
  ScanReports reports;
  reports.reportMatch = [&](const Match& match) {
    record.matches.push_back(match.path);
    return ReportAnswer::Continue;
  };
  reports.reportFolderLeftOut = [&](const std::string& path, FolderLeftOut why,
                                    std::string_view detail) {
    EXPECT_EQ(why, FolderLeftOut::NetworkFileSystem) << path;
    record.leftOut.push_back(path + " (" + std::string(detail) + ")");
  };
  reports.counts = &record.counts;
  EXPECT_TRUE(ScanFolder(NameSearch(folder, "*"), ScanFilters{}, reports));
  return record;
}

TEST(NetworkFileSystems, MountsBelowTheSearchedFolderAreNamedAndNotEntered) {
  TempTree tree;
  tree.File("search/local/kept.txt");
  tree.File("search/share/remote.txt");
  tree.File("search/local/home/remote-home.txt");
  tree.File("search/top.txt");
  NetworkFolders network(
      {{tree.Path("search/share"), "nfs4"}, {tree.Path("search/local/home"), "sshfs"}});

  const LeftOutRecord record = Sweep(tree.Path("search/"));
  EXPECT_EQ(record.matches, (std::vector<std::string>{tree.Path("search/top.txt"),
                                                      tree.Path("search/local/kept.txt")}))
      << "folders walked in listing order; no file of a network mount";
  std::vector<std::string> leftOut = record.leftOut;
  std::sort(leftOut.begin(), leftOut.end());
  EXPECT_EQ(leftOut, (std::vector<std::string>{tree.Path("search/local/home/") + " (sshfs)",
                                               tree.Path("search/share/") + " (nfs4)"}));
  EXPECT_EQ(record.counts.foldersEntered, 2u);  // search/ and search/local/
}

TEST(NetworkFileSystems, ASearchOfTheMountItselfWalksIt) {
  TempTree tree;
  tree.File("share/remote.txt");
  NetworkFolders network({{tree.Path("share"), "cifs"}});
  const LeftOutRecord record = Sweep(tree.Path("share/"));
  EXPECT_EQ(record.matches, std::vector<std::string>{tree.Path("share/remote.txt")});
  EXPECT_TRUE(record.leftOut.empty());
}

}  // namespace
}  // namespace tessaly
