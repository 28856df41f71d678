// The file pass's times: the one asked for, from the same status call as the size, links
// followed; a birth time where the file system keeps one. And a matched file's facts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/folder_listing.h"
#include "platform/whole_file.h"
#include "scan/time_window.h"
#include "tests/engine/temp_tree.h"

namespace tessaly {
namespace {

constexpr FileTime kAccessed{1500000000, 111};
constexpr FileTime kModified{1600000000, 222};

void SetTimes(const std::string& path) {
  const timespec times[2] = {{kAccessed.seconds, kAccessed.nanoseconds},
                             {kModified.seconds, kModified.nanoseconds}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

platform::DirectoryEntry ListedFile(const testing::TempTree& tree, platform::ListingOptions options,
                                    const std::string& name) {
  const platform::FolderListing listing = platform::ListFolder(tree.Root(), "*", options);
  for (const platform::DirectoryEntry& entry : listing.files) {
    if (entry.Name == name) return entry;
  }
  ADD_FAILURE() << name << " not listed";
  return {};
}

platform::ListingOptions Wanting(FileTimeField field) {
  platform::ListingOptions options;
  options.wantFileSizes = false;
  options.wantFileTimes = true;
  options.timeWanted = field;
  return options;
}

TEST(ListingTimes, GivesTheTimeAskedForLinksFollowed) {
  const FileTime before = CurrentFileTime();
  testing::TempTree tree;
  tree.File("file.exe", "12345");
  SetTimes(tree.Path("file.exe"));
  ASSERT_EQ(symlink("file.exe", tree.Path("link.exe").c_str()), 0);
  const FileTime after = CurrentFileTime();
  for (const char* name : {"file.exe", "link.exe"}) {
    SCOPED_TRACE(name);
    const platform::DirectoryEntry modified =
        ListedFile(tree, Wanting(FileTimeField::Modified), name);
    EXPECT_TRUE(modified.TimeKnown);
    EXPECT_EQ(modified.Time, kModified);
    const platform::DirectoryEntry accessed =
        ListedFile(tree, Wanting(FileTimeField::Accessed), name);
    EXPECT_TRUE(accessed.TimeKnown);
    EXPECT_EQ(accessed.Time, kAccessed);
    // Setting the times changed the inode, just now.
    const platform::DirectoryEntry changed =
        ListedFile(tree, Wanting(FileTimeField::Changed), name);
    EXPECT_TRUE(changed.TimeKnown);
    EXPECT_GE(changed.Time.seconds, before.seconds);
    EXPECT_LE(changed.Time.seconds, after.seconds);
    const platform::DirectoryEntry born = ListedFile(tree, Wanting(FileTimeField::Born), name);
    EXPECT_EQ(born.Size, 5);  // the statx that gives the birth time gives the size too
    if (born.TimeKnown) {
      EXPECT_GE(born.Time.seconds, before.seconds);
      EXPECT_LE(born.Time.seconds, after.seconds);
    }
  }
}

TEST(ListingTimes, AreAskedOnlyWhereWantedAndForNamesThatCouldMatch) {
  testing::TempTree tree;
  tree.File("file.exe", "12345");
  SetTimes(tree.Path("file.exe"));
  platform::ListingOptions none;
  none.wantFileSizes = true;
  EXPECT_FALSE(ListedFile(tree, none, "file.exe").TimeKnown);
  platform::ListingOptions turnedAway = Wanting(FileTimeField::Modified);
  turnedAway.sizeWantedFor = [](std::string_view) { return false; };
  EXPECT_FALSE(ListedFile(tree, turnedAway, "file.exe").TimeKnown);
}

TEST(FileFacts, CarryTheChangeAndBirthTimes) {
  const FileTime before = CurrentFileTime();
  testing::TempTree tree;
  tree.File("file.exe", "12345");
  SetTimes(tree.Path("file.exe"));
  const std::optional<platform::FileFacts> facts = platform::GetFileFacts(tree.Path("file.exe"));
  ASSERT_TRUE(facts);
  EXPECT_EQ(facts->size, 5);
  EXPECT_EQ(facts->modifiedSeconds, kModified.seconds);
  EXPECT_EQ(facts->modifiedNanoseconds, kModified.nanoseconds);
  ASSERT_TRUE(facts->changed);
  // The file system stamps its times from the kernel's coarse clock, which may lag the clock
  // read just before by a tick: across a second's boundary, a second earlier.
  EXPECT_GE(facts->changed->seconds, before.seconds - 1);
  if (facts->born) {
    EXPECT_GE(facts->born->seconds, before.seconds - 1);
  }
  EXPECT_FALSE(platform::GetFileFacts(tree.Path("missing.exe")));
}

}  // namespace
}  // namespace tessaly
