/*
 * Runs the file operations on real files in a temporary folder and checks what they leave on disk
 * as well as what they return. Each test builds its own TempTree, sets permission bits with chmod
 * where they matter, makes the call, and then reads back mode, content or existence. The expected
 * modes are POSIX ones, as are the FIFO and the symbolic links that serve as awkward sources and
 * destinations. Across the tests one rule recurs: an operation on a link must not reach the file
 * behind it.
 */
#include "platform/file_operations.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/file_system.h"
#include "temp_tree.h"

namespace tessaly {
namespace {

using platform::ClearFileAttributes;
using platform::CopyFileKeepingExisting;
using platform::MarkForDeletionOnReboot;
using platform::RemoveFile;
using testing::ReadWholeFile;
using testing::TempTree;

// The mask keeps the permission bits with setuid, setgid and sticky, and drops the file type. stat
// follows links, so for a link this is the target's mode.
mode_t ModeOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

TEST(FileOperations, ClearingAttributesMakesAReadOnlyFileWritableAndItDeletes) {
  TempTree tree;
  tree.File("ro.bin", "x");
  chmod(tree.Path("ro.bin").c_str(), 0444);
  ClearFileAttributes(tree.Path("ro.bin"));
  // Only the owner's write bit is added: 0444 becomes 0644, not 0666.
  EXPECT_EQ(ModeOf(tree.Path("ro.bin")), 0644u);
  EXPECT_TRUE(RemoveFile(tree.Path("ro.bin")));
  EXPECT_FALSE(platform::FileExists(tree.Path("ro.bin")));
  // Removing what is already gone counts as a failure.
  EXPECT_FALSE(RemoveFile(tree.Path("ro.bin")));
}

TEST(FileOperations, ALinkIsRemovedAndItsTargetLeftAlone) {
  TempTree tree;
  tree.File("target.bin", "keep");
  chmod(tree.Path("target.bin").c_str(), 0444);
  tree.Link("link.bin", tree.Path("target.bin"));
  ClearFileAttributes(tree.Path("link.bin"));
  // A plain chmod on the link's path would have followed it and made the target writable.
  EXPECT_EQ(ModeOf(tree.Path("target.bin")), 0444u);
  EXPECT_TRUE(RemoveFile(tree.Path("link.bin")));
  EXPECT_EQ(ReadWholeFile(tree.Path("target.bin")), "keep");
}

TEST(FileOperations, DelayedDeletionIsNotAvailableButClearsAttributes) {
  TempTree tree;
  tree.File("f.bin", "x");
  chmod(tree.Path("f.bin").c_str(), 0400);
  // The refusal comes with a side effect: the file stays, but its mode goes from 0400 to 0600.
  EXPECT_FALSE(MarkForDeletionOnReboot(tree.Path("f.bin")));
  EXPECT_EQ(ModeOf(tree.Path("f.bin")), 0600u);
  EXPECT_TRUE(platform::FileExists(tree.Path("f.bin")));
}

TEST(FileOperations, CopyKeepsContentModeAndModificationTime) {
  TempTree tree;
  tree.File("src/tool.sh", std::string(3 * 1024 * 1024 + 7, 'q'));
  chmod(tree.Path("src/tool.sh").c_str(), 0750);
  // Set 50 hours back, so a copy that merely kept the time of its own writing could not match.
  std::filesystem::last_write_time(
      tree.Path("src/tool.sh"),
      std::filesystem::file_time_type::clock::now() - std::chrono::hours(50));
  tree.Folder("dst");
  ASSERT_TRUE(CopyFileKeepingExisting(tree.Path("src/tool.sh"), tree.Path("dst/tool.sh")));
  EXPECT_EQ(ReadWholeFile(tree.Path("dst/tool.sh")), ReadWholeFile(tree.Path("src/tool.sh")));
  EXPECT_EQ(ModeOf(tree.Path("dst/tool.sh")), 0750u);
  EXPECT_EQ(std::filesystem::last_write_time(tree.Path("dst/tool.sh")),
            std::filesystem::last_write_time(tree.Path("src/tool.sh")));
}

TEST(FileOperations, CopyNeverOverwritesOrWritesThroughAnythingThere) {
  TempTree tree;
  tree.File("src/a.txt", "new");
  tree.File("dst/a.txt", "old");
  tree.File("elsewhere/victim.txt", "victim");
  tree.Link("dst/link.txt", tree.Path("elsewhere/victim.txt"));
  // A check that follows links would report nothing at this path, and a plain create would then
  // make none.txt in the other folder; the last look at none.txt below rules that out.
  tree.Link("dst/dangling.txt", tree.Path("elsewhere/none.txt"));
  tree.Folder("dst/folder.txt");
  for (const char* name : {"a.txt", "link.txt", "dangling.txt", "folder.txt"}) {
    EXPECT_FALSE(CopyFileKeepingExisting(tree.Path("src/a.txt"), tree.Path("dst/") + name)) << name;
  }
  EXPECT_EQ(ReadWholeFile(tree.Path("dst/a.txt")), "old");
  EXPECT_EQ(ReadWholeFile(tree.Path("elsewhere/victim.txt")), "victim");
  EXPECT_FALSE(platform::FileExists(tree.Path("elsewhere/none.txt")));
  // Into the file's own folder: the destination is the file itself.
  EXPECT_FALSE(CopyFileKeepingExisting(tree.Path("src/a.txt"), tree.Path("src/a.txt")));
  EXPECT_EQ(ReadWholeFile(tree.Path("src/a.txt")), "new");
}

TEST(FileOperations, CopyOfWhatIsNoRegularFileFailsAndLeavesNothing) {
  TempTree tree;
  tree.Folder("dst");
  // Nothing ever writes to this FIFO, so a plain blocking open for reading would hang the test
  // here instead of failing it.
  ASSERT_EQ(mkfifo(tree.Path("pipe").c_str(), 0600), 0);
  EXPECT_FALSE(CopyFileKeepingExisting(tree.Path("pipe"), tree.Path("dst/pipe")));
  EXPECT_FALSE(CopyFileKeepingExisting(tree.Path("missing"), tree.Path("dst/missing")));
  EXPECT_FALSE(CopyFileKeepingExisting(tree.Path("src.txt"), tree.Path("no/such/folder/x")));
  // Failed copies must not leave an empty or partial destination behind.
  EXPECT_TRUE(std::filesystem::is_empty(tree.Path("dst")));
}

}  // namespace
}  // namespace tessaly
