#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_batch.h"
#include "platform/file_reading_record.h"
#include "platform/open_folder.h"
#include "temp_tree.h"

namespace tessaly {
namespace {

using platform::BatchedFile;
using platform::FileLocation;
using platform::kLargestBatchedFile;
using platform::ReadFailure;
using testing::TempTree;

platform::FileBatch* BatchOrSkipReason(std::string& reason) {
  platform::FileBatch* batch = platform::ThisThreadsFileBatch();
  if (batch == nullptr) {
    reason =
        "no batches here: the system refuses io_uring, TESSALY_READ_BATCHED=off, or the "
        "thread sanitizer, which cannot see the kernel's side of a ring";
  }
  return batch;
}

std::string Bytes(std::size_t size, char seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i * 7 % 251);
  return bytes;
}

std::string WholeOf(platform::FilePieces& pieces) {
  const auto size = static_cast<std::size_t>(pieces.Size());
  if (size == 0) return {};
  const std::uint8_t* piece = pieces.Piece(0, size);
  return piece ? std::string(reinterpret_cast<const char*>(piece), size) : "(no piece)";
}

// Every way a small file can be met, and a few in which it is not what the listing found.
TEST(FileBatch, ReadsSmallFilesWholeAndTellsWhatOpenFilePiecesWould) {
  std::string reason;
  platform::FileBatch* batch = BatchOrSkipReason(reason);
  if (batch == nullptr) GTEST_SKIP() << reason;

  enum class Outcome { Whole, Left, Changed, OpenFailed, ReadFailed };
  struct Case {
    const char* name;
    std::int64_t size;        // the file's bytes; -1: no file; -2: a FIFO; -3: a folder
    std::int64_t listedSize;  // as the listing gave it, -1 where it was not asked
    Outcome outcome;
  };
  const std::int64_t largest = kLargestBatchedFile;
  const Case cases[] = {
      {"empty, listed as such", 0, 0, Outcome::Left},
      {"empty, size not listed", 0, -1, Outcome::Left},
      {"small, size listed", 5000, 5000, Outcome::Whole},
      {"small, size not listed", 5000, -1, Outcome::Whole},
      {"the largest a batch reads, listed", largest, largest, Outcome::Whole},
      {"the largest a batch reads, not listed", largest, -1, Outcome::Whole},
      {"one byte larger, listed", largest + 1, largest + 1, Outcome::Left},
      {"one byte larger, not listed", largest + 1, -1, Outcome::Left},
      {"shrank since it was listed", 100, 200, Outcome::Changed},
      {"grew since it was listed", 300, 200, Outcome::Left},
      {"gone since it was listed", -1, 10, Outcome::OpenFailed},
      {"gone, size not listed", -1, -1, Outcome::OpenFailed},
      {"a FIFO in its place, size listed", -2, 10, Outcome::Changed},
      {"a FIFO in its place, size not listed", -2, -1, Outcome::Left},
      {"a folder in its place, size listed", -3, 10, Outcome::ReadFailed},
      {"a folder in its place, size not listed", -3, -1, Outcome::Changed},
  };
  TempTree tree;
  std::vector<FileLocation> locations;
  std::vector<std::string> contents;
  std::uint64_t bytesExpected = 0, filesExpected = 0;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const std::string name = "f" + std::to_string(i);
    contents.push_back(c.size >= 0 ? Bytes(static_cast<std::size_t>(c.size), 'a' + i) : "");
    if (c.size >= 0) tree.File(name, contents.back());
    if (c.size == -2) {
      ASSERT_EQ(mkfifo(tree.Path(name).c_str(), 0600), 0);
    }
    if (c.size == -3) tree.Folder(name);
    // A file is counted once opened for reading: at once where its size was listed, else
    // once its first read showed a regular file. One that gave nothing to read is left to
    // OpenFilePieces, which asks its status: an empty file, or a FIFO put in its place.
    const bool counted = c.outcome == Outcome::Whole || c.outcome == Outcome::ReadFailed ||
                         (c.outcome == Outcome::Changed && c.listedSize > 0);
    if (counted) ++filesExpected;
    if (counted && c.size > 0) bytesExpected += static_cast<std::uint64_t>(c.size);
    locations.emplace_back(tree.Path(name));
    locations.back().listedSize = c.listedSize;
  }
  std::vector<const FileLocation*> batchOf;
  for (const FileLocation& location : locations) batchOf.push_back(&location);

  const platform::FileReadTotals before = platform::ReadTotals();
  std::vector<BatchedFile> read;
  batch->ReadAll(batchOf, read);
  const platform::FileReadTotals after = platform::ReadTotals();

  ASSERT_EQ(read.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    BatchedFile& file = read[i];
    switch (c.outcome) {
      case Outcome::Whole:
        ASSERT_TRUE(file.pieces) << c.name;
        EXPECT_FALSE(file.failure) << c.name;
        EXPECT_EQ(file.pieces->Size(), c.size) << c.name;
        EXPECT_TRUE(WholeOf(*file.pieces) == contents[i]) << c.name;
        break;
      case Outcome::Left:
        EXPECT_TRUE(file.LeftToOpenFilePieces()) << c.name;
        break;
      case Outcome::Changed:
        ASSERT_TRUE(file.failure) << c.name;
        EXPECT_EQ(file.failure->kind, ReadFailure::Kind::Changed) << c.name;
        EXPECT_EQ(file.failure->reason, platform::kFileChangedWhileRead) << c.name;
        break;
      case Outcome::OpenFailed:
        ASSERT_TRUE(file.failure) << c.name;
        EXPECT_EQ(file.failure->kind, ReadFailure::Kind::Open) << c.name;
        EXPECT_EQ(file.failure->reason, std::strerror(ENOENT)) << c.name;
        break;
      case Outcome::ReadFailed:
        ASSERT_TRUE(file.failure) << c.name;
        EXPECT_EQ(file.failure->kind, ReadFailure::Kind::Read) << c.name;
        EXPECT_EQ(file.failure->reason, std::strerror(EISDIR)) << c.name;
        break;
    }
  }
  // Counted as a reading of each file one after another counts them.
  EXPECT_EQ(after.files - before.files, filesExpected);
  EXPECT_EQ(after.bytes - before.bytes, bytesExpected);
}

// More files than one round of the ring holds, some through their open folder: each is read,
// each in its place.
TEST(FileBatch, ReadsABatchLargerThanARoundThroughTheOpenFolder) {
  std::string reason;
  platform::FileBatch* batch = BatchOrSkipReason(reason);
  if (batch == nullptr) GTEST_SKIP() << reason;
  TempTree tree;
  std::vector<FileLocation> locations;
  const platform::FolderRef folder = platform::OpenSearchedFolder(tree.Root());
  ASSERT_TRUE(folder);
  for (int i = 0; i < 40; ++i) {
    const std::string name = "n" + std::to_string(i);
    tree.File(name, Bytes(static_cast<std::size_t>(1 + i * 97), 'A' + i % 26));
    locations.emplace_back(tree.Path(name), i % 2 ? folder : nullptr, name);
    locations.back().listedSize = i % 3 ? 1 + i * 97 : -1;
  }
  std::vector<const FileLocation*> batchOf;
  for (const FileLocation& location : locations) batchOf.push_back(&location);
  std::vector<BatchedFile> read;
  batch->ReadAll(batchOf, read);
  ASSERT_EQ(read.size(), locations.size());
  for (std::size_t i = 0; i < read.size(); ++i) {
    ASSERT_TRUE(read[i].pieces) << i;
    EXPECT_TRUE(WholeOf(*read[i].pieces) ==
                Bytes(1 + i * 97, static_cast<char>('A' + static_cast<int>(i) % 26)))
        << i;
  }
}

// A file's bytes stay its own while its digest is taken, however many batches are read
// meanwhile; the room of a file done with is used again.
TEST(FileBatch, FilesStillHeldKeepTheirBytesWhileLaterBatchesAreRead) {
  std::string reason;
  platform::FileBatch* batch = BatchOrSkipReason(reason);
  if (batch == nullptr) GTEST_SKIP() << reason;
  TempTree tree;
  std::vector<FileLocation> locations;
  for (int i = 0; i < 8; ++i) {
    const std::string name = "r" + std::to_string(i);
    tree.File(name, Bytes(1000 + static_cast<std::size_t>(i), static_cast<char>('a' + i)));
    locations.emplace_back(tree.Path(name));
  }
  std::vector<BatchedFile> held;
  for (int round = 0; round < 4; ++round) {
    std::vector<BatchedFile> read;
    batch->ReadAll({&locations[2 * round], &locations[2 * round + 1]}, read);
    ASSERT_EQ(read.size(), 2u);
    held.push_back(std::move(read[0]));  // kept to the end
    read[1] = {};                        // done with at once: its room is free again
  }
  for (int round = 0; round < 4; ++round) {
    ASSERT_TRUE(held[round].pieces) << round;
    EXPECT_TRUE(WholeOf(*held[round].pieces) == Bytes(1000 + 2 * static_cast<std::size_t>(round),
                                                      static_cast<char>('a' + 2 * round)))
        << round;
  }
}

// An ordinary user may not open another's file without changing its access time: the batch
// opens it again as anyone else would, as OpenFilePieces does.
TEST(FileBatch, AnotherUsersFileIsReadByAnOrdinaryUser) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to read root's file as another user";
  std::string reason;
  if (BatchOrSkipReason(reason) == nullptr) GTEST_SKIP() << reason;
  TempTree tree;
  ASSERT_EQ(chmod(tree.Root().c_str(), 0755), 0);
  tree.File("roots", "owned by root, readable by all");
  ASSERT_EQ(chmod(tree.Path("roots").c_str(), 0644), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) _exit(3);
    int status = 4;
    // A thread of its own: the forked thread's ring would be the parent's.
    std::thread([&] {
      platform::FileBatch* batch = platform::ThisThreadsFileBatch();
      if (batch == nullptr) return;
      for (const std::int64_t listed : {std::int64_t{30}, std::int64_t{-1}}) {
        FileLocation location(tree.Path("roots"));
        location.listedSize = listed;
        std::vector<BatchedFile> read;
        batch->ReadAll({&location}, read);
        if (!read[0].pieces || WholeOf(*read[0].pieces) != "owned by root, readable by all") {
          status = 5;
          return;
        }
      }
      status = 0;
    }).join();
    _exit(status);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "3: could not become another user; 4: no ring; 5: not read";
}

}  // namespace
}  // namespace tessaly
