// Digests of what only a POSIX system has: FIFOs, dangling links and permission bits.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fileinfo/file_hashes.h"
#include "temp_tree.h"

namespace tessaly {
namespace {

using testing::TempTree;

TEST(FileHashesPosix, FifosLinksToNothingAndLockedFilesGiveTheEmptyText) {
  TempTree tree;
  ASSERT_EQ(mkfifo(tree.Path("fifo").c_str(), 0600), 0);  // must not wait for a writer
  tree.Link("dangling", tree.Path("nowhere"));
  for (const char* name : {"fifo", "dangling"}) {
    EXPECT_EQ(GetFileHashes(tree.Path(name), false), "") << name;
    EXPECT_EQ(GetFileHashes(tree.Path(name), true), "") << name;
    EXPECT_EQ(GetSearchDigestText(tree.Path(name), true), "") << name;
  }
  if (geteuid() != 0) {  // the superuser reads whatever the permissions say
    tree.File("locked", "secret");
    chmod(tree.Path("locked").c_str(), 0);
    EXPECT_EQ(GetFileHashes(tree.Path("locked"), false), "");
  }
}

}  // namespace
}  // namespace tessaly
