// Digests of what only a POSIX system has: FIFOs, dangling links and permission bits, and
// the system's own checksum tool to compare with.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "digest_text.h"
#include "fileinfo/file_hashes.h"
#include "fileinfo/hex_text.h"
#include "platform/file_pieces.h"
#include "platform/read_failure.h"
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
    EXPECT_EQ(testing::Sha1Text(tree.Path(name)), "") << name;
  }
  if (geteuid() != 0) {  // the superuser reads whatever the permissions say
    tree.File("locked", "secret");
    chmod(tree.Path("locked").c_str(), 0);
    EXPECT_EQ(GetFileHashes(tree.Path("locked"), false), "");
  }
}

// Where the listing gave the size, the reading need not ask the file for it; a file that has
// changed since it was listed is still read as it is: to its end where it has grown, and as
// no digest where it ends before the listed size, as when it shrinks while being read, and
// then with the reason, so that the file is told rather than passed over.
TEST(FileHashesPosix, AListedSizeThatNoLongerHoldsIsCorrectedByTheReading) {
  constexpr std::size_t kPiece = platform::kPreferredPieceSize;
  struct Case {
    std::size_t actual;
    std::int64_t listed;
    bool digest;
  };
  const Case cases[] = {
      {100, 100, true},
      {100, 99, true},
      {100, 1, true},
      {2 * kPiece + 5, kPiece, true},
      {2 * kPiece, 2 * kPiece, true},
      {2 * kPiece + 5, 2 * kPiece, true},
      {100, 101, false},
      {2 * kPiece, 2 * kPiece + 1, false},
      {kPiece + 5, 3 * kPiece, false},
      {0, 1, false},
  };
  TempTree tree;
  int row = 0;
  for (const Case& c : cases) {
    std::string content(c.actual, '\0');
    for (std::size_t i = 0; i < c.actual; ++i) content[i] = static_cast<char>((i * 7 + row) & 0xFF);
    const std::string name = "f" + std::to_string(row++);
    tree.File(name, content);
    Md5 whole;
    whole.Feed(content.data(), content.size());
    const std::string expected = UpperHex(whole.Finish());

    platform::FileLocation file(tree.Path(name));
    file.listedSize = c.listed;
    std::optional<platform::ReadFailure> told;
    const std::optional<FileDigests> digests = ComputeFileDigests(file, {.md5 = true}, {}, &told);
    const std::string failure = told ? told->reason : "";
    if (c.digest) {
      ASSERT_TRUE(digests) << c.actual << " bytes listed as " << c.listed;
      EXPECT_EQ(UpperHex(*digests->md5), expected) << c.actual << " bytes listed as " << c.listed;
      EXPECT_EQ(failure, "") << c.actual << " bytes listed as " << c.listed;
    } else {
      EXPECT_FALSE(digests) << c.actual << " bytes listed as " << c.listed;
      EXPECT_EQ(failure, platform::kFileChangedWhileRead)
          << c.actual << " bytes listed as " << c.listed;
    }
  }
}

// The first word the command prints, upper-cased.
std::string FirstWordOf(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "";
  std::string output;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  pclose(pipe);
  std::string word = output.substr(0, output.find_first_of(" \n"));
  for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return word;
}

TEST(FileHashesPosix, Sha256AgreesWithSha256sumAtThePieceEdges) {
  if (std::system("command -v sha256sum >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "sha256sum is not installed";
  }
  TempTree tree;
  constexpr std::size_t kPiece = 1048576;
  for (const std::size_t size :
       {std::size_t{0}, std::size_t{3}, kPiece, kPiece + 1, 3 * kPiece - 7}) {
    std::string content(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
      content[i] = static_cast<char>((i * 13 + i / 509) & 0xFF);
    tree.File("f", content);
    EXPECT_EQ(testing::Sha256Text(tree.Path("f")),
              FirstWordOf("sha256sum '" + tree.Path("f") + "'"))
        << size << " bytes";
  }
}

// Sets the file's access time a day before its modification time, which makes any plain read
// update it, even on a file system mounted with relatime.
void AgeAccessTime(const std::string& path) {
  struct stat status {};
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  timespec times[2] = {status.st_mtim, status.st_mtim};
  times[0].tv_sec -= 86400;
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

std::int64_t AccessTime(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 ? static_cast<std::int64_t>(status.st_atim.tv_sec) : -1;
}

TEST(FileHashesPosix, ReadingADigestLeavesTheAccessTimeAlone) {
  TempTree tree;
  tree.File("watched", "read by backup jobs that go by the access time");
  const std::string path = tree.Path("watched");
  AgeAccessTime(path);
  const std::int64_t aged = AccessTime(path);
  {
    std::ifstream plain(path);
    std::string content;
    std::getline(plain, content);
  }
  if (AccessTime(path) == aged) {
    GTEST_SKIP() << "this file system does not record access times (noatime), so the test "
                    "cannot tell";
  }
  AgeAccessTime(path);
  ASSERT_TRUE(ComputeFileDigests(path, {.md5 = true, .sha256 = true}));
  EXPECT_EQ(AccessTime(path), aged) << "the digest's reading changed the access time";
}

}  // namespace
}  // namespace tessaly
