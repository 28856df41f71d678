#include "platform/package_database.h"

#include <gtest/gtest.h>

#include "platform/file_operations.h"
#include "platform/file_system.h"
#include "temp_tree.h"

namespace tessaly {
namespace {

using platform::IsOwnedByInstalledPackage;
using testing::TempTree;

// A package database of two packages, laid out the way dpkg keeps it, over a tree whose
// "bin" is a link to "usr/bin" (a merged /usr).
class PackageDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    tree.File("usr/bin/tool", "t");
    tree.File("usr/bin/other", "o");
    tree.File("usr/bin/mine", "m");
    tree.Link("bin", "usr/bin");
    tree.File("db/info/tools.list", "/.\n" + tree.Path("usr") + "\n" + tree.Path("bin/tool") +
                                        "\n" + tree.Path("usr/bin/other"));
    tree.File("db/info/tools.md5sums", tree.Path("usr/bin/mine") + "\n");
    tree.File("db/info/docs.list", "/.\n/usr/share/doc/x/README\n");
  }
  bool Owned(const std::string& relative) {
    return IsOwnedByInstalledPackage(tree.Path(relative), tree.Path("db/info"));
  }
  TempTree tree;
};

TEST_F(PackageDatabase, AListedFileIsOwnedUnderEitherSpellingOfItsFolder) {
  EXPECT_TRUE(Owned("bin/tool"));
  EXPECT_TRUE(Owned("usr/bin/tool"));
  EXPECT_TRUE(Owned("usr/bin/other"));  // last line without a line end
  EXPECT_TRUE(Owned("usr/bin/../bin/other"));
}

TEST_F(PackageDatabase, OnlyWholeNamesInListFilesCount) {
  EXPECT_FALSE(Owned("usr/bin/mine"));  // named only in a file that is no ".list"
  EXPECT_FALSE(Owned("usr/bin/ool"));   // a tail of a listed name
  EXPECT_FALSE(Owned("usr/bin/"));
  EXPECT_FALSE(IsOwnedByInstalledPackage(tree.Path("usr/bin/tool"), tree.Path("no-db")));
}

TEST(SystemPackageDatabase, AnInstalledProgramIsProtectedAndATemporaryFileIsNot) {
  if (!platform::FileExists(platform::DpkgInfoFolder() + "coreutils.list")) {
    GTEST_SKIP() << "no dpkg database on this system";
  }
  EXPECT_TRUE(platform::IsProtectedSystemFile("/usr/bin/ls"));
  EXPECT_TRUE(platform::IsProtectedSystemFile("/bin/ls"));
  TempTree tree;
  tree.File("ls", "not from a package");
  EXPECT_FALSE(platform::IsProtectedSystemFile(tree.Path("ls")));
}

}  // namespace
}  // namespace tessaly
