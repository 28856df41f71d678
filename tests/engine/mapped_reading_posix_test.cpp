// Large files read through a mapped view instead of into a buffer (TESSALY_READ_MAPPED=on):
// the same digests, one file at a time and side by side in lanes, and a file cut short under
// its mapping told as changed while read, the search going on, the program alive.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "fileinfo/file_hashes.h"
#include "fileinfo/file_info_operations.h"
#include "fileinfo/hex_text.h"
#include "platform/file_reading_record.h"
#include "platform/read_failure.h"
#include "platform/read_guard.h"
#include "scan/folder_walker.h"
#include "temp_tree.h"

namespace tessaly {
namespace {

using testing::TempTree;

constexpr std::int64_t kMiB = 1048576;

// Sets TESSALY_READ_MAPPED for the scope; every large file opened meanwhile reads it.
class ReadMapped {
 public:
  explicit ReadMapped(bool mapped) { setenv("TESSALY_READ_MAPPED", mapped ? "on" : "off", 1); }
  ~ReadMapped() { unsetenv("TESSALY_READ_MAPPED"); }
  ReadMapped(const ReadMapped&) = delete;
  ReadMapped& operator=(const ReadMapped&) = delete;
};

std::string Patterned(std::size_t size, int seed) {
  std::string data(size, '\0');
  for (std::size_t i = 0; i < size; ++i)
    data[i] = static_cast<char>((i * 11 + i / 4099 + seed) & 0xFF);
  return data;
}

std::string DigestsText(const std::string& path) {
  const std::optional<FileDigests> digests =
      ComputeFileDigests(path, {.md5 = true, .sha1 = true, .sha256 = true});
  if (!digests) return "unread";
  return UpperHex(*digests->md5) + " " + UpperHex(*digests->sha1) + " " +
         UpperHex(*digests->sha256);
}

struct Events {
  std::vector<std::string> events;  // matches and unread files, in the order reported
  bool result = false;
};

Events Search(const std::string& folder, SearchType type, int threads) {
  ScanRequest request{folder, "*", type, "*", threads};
  request.fileInfo = SystemFileInfoOperations();
  Events record;
  ScanReports reports;
  reports.reportStatus = [](std::string_view) { return ReportAnswer::Continue; };
  reports.reportMatch = [&](const Match& match) {
    record.events.push_back("match " + match.path + " " + match.candidate);
    return ReportAnswer::Continue;
  };
  reports.reportFileError = [&](const std::string& path, const std::string& reason) {
    record.events.push_back("unread " + path + ": " + reason);
  };
  ScanFilters everySize;
  everySize.skipBySize = false;
  record.result = ScanFolder(request, everySize, reports);
  return record;
}

// Sizes at the edges of the mapped reading (from 1 MiB on) and of its 8 MiB view, and of the
// 1 MiB pieces and the lanes' pieces within it.
TEST(MappedReading, GivesTheDigestsOfReadingIntoABuffer) {
  const std::int64_t sizes[] = {kMiB - 1,     kMiB,         kMiB + 1,     kMiB + 131073,
                                8 * kMiB - 1, 8 * kMiB,     8 * kMiB + 1, 9 * kMiB + 65,
                                16 * kMiB,    17 * kMiB - 3};
  TempTree tree;
  int seed = 0;
  for (const std::int64_t size : sizes) {
    tree.File("f" + std::to_string(size), Patterned(static_cast<std::size_t>(size), ++seed));
  }
  for (const std::int64_t size : sizes) {
    const std::string path = tree.Path("f" + std::to_string(size));
    std::string buffered;
    {
      const ReadMapped off(false);
      buffered = DigestsText(path);
    }
    EXPECT_NE(buffered, "unread") << size;
    EXPECT_EQ(DigestsText(path), buffered) << size << " bytes";
  }
  // Side by side in lanes, several files at once, and by SHA-256 workers one file each.
  for (const SearchType type : {SearchType::MD5, SearchType::SHA1, SearchType::SHA256}) {
    Events buffered;
    {
      const ReadMapped off(false);
      buffered = Search(tree.Root(), type, 3);
    }
    const Events mapped = Search(tree.Root(), type, 3);
    EXPECT_TRUE(mapped.result);
    EXPECT_EQ(mapped.events.size(), std::size(sizes));
    EXPECT_EQ(mapped.events, buffered.events) << static_cast<int>(type);
  }
}

// Cuts the file short once the reading has gone 64 MiB into it.
class Truncator {
 public:
  explicit Truncator(std::string path)
      : thread_([this, path = std::move(path)] {
          const std::uint64_t start = platform::ReadTotals().bytes;
          while (!done_.load() && platform::ReadTotals().bytes < start + 64 * kMiB) {
            std::this_thread::yield();
          }
          if (!done_.load()) cut_.store(truncate(path.c_str(), 12345) == 0);
        }) {}
  ~Truncator() { Finish(); }
  Truncator(const Truncator&) = delete;
  Truncator& operator=(const Truncator&) = delete;

  // Whether the file was cut short while it was read.
  bool Finish() {
    done_.store(true);
    if (thread_.joinable()) thread_.join();
    return cut_.load();
  }

 private:
  std::atomic<bool> done_{false};
  std::atomic<bool> cut_{false};
  std::thread thread_;
};

// A 1 GiB file shrinks to 12,345 bytes while its digest is taken: pages of the view that
// were there vanish, which the reading survives and tells as the file having changed; the
// small files after it are still found.
TEST(MappedReading, AFileCutShortDuringItsDigestIsToldAndTheSearchGoesOn) {
  TempTree tree;
  struct Case {
    bool mapped;
    SearchType type;  // MD5: side by side in lanes where the processor has them
    int threads;
  };
  const Case cases[] = {
      {true, SearchType::MD5, 1},    {true, SearchType::MD5, 3},     {true, SearchType::SHA256, 1},
      {true, SearchType::SHA256, 3}, {false, SearchType::SHA256, 3},
  };
  for (const Case& c : cases) {
    const std::string name = std::string(c.mapped ? "mapped" : "buffered") + " type " +
                             std::to_string(static_cast<int>(c.type)) + " threads " +
                             std::to_string(c.threads);
    tree.SizedFile("a-big.bin", std::int64_t{1} << 30);  // sparse
    tree.WriteAt("a-big.bin", 0, "start");
    for (int i = 0; i < 4; ++i) tree.File("b" + std::to_string(i), "small " + std::to_string(i));
    const ReadMapped mode(c.mapped);
    Truncator truncator(tree.Path("a-big.bin"));
    const Events record = Search(tree.Root(), c.type, c.threads);
    ASSERT_TRUE(truncator.Finish()) << name << ": the reading ended before the file was cut";
    EXPECT_TRUE(record.result) << name;
    std::set<std::string> unread;
    int smallFound = 0;
    for (const std::string& event : record.events) {
      if (event.starts_with("unread ")) unread.insert(event);
      if (event.starts_with("match " + tree.Path("b"))) ++smallFound;
    }
    EXPECT_EQ(unread, (std::set<std::string>{"unread " + tree.Path("a-big.bin") + ": " +
                                             platform::kFileChangedWhileRead}))
        << name;
    EXPECT_EQ(smallFound, 4) << name;
  }
}

// The guard catches only faults inside a guarded reading, each of them: one anywhere else is not
// swallowed (which would repeat it for ever) but goes to the handler installed before ours (the
// address sanitizer's, where it runs), or ends the program as it would have without us.
TEST(MappedReadingDeathTest, AFaultOutsideAGuardedReadingIsNotSwallowed) {
  TempTree tree;
  tree.SizedFile("cut", 2 * 65536);
  const auto touchCutMapping = [&](bool guarded) {
    const int fd = open(tree.Path("cut").c_str(), O_RDONLY);
    void* view = mmap(nullptr, 2 * 65536, PROT_READ, MAP_SHARED, fd, 0);
    if (view == MAP_FAILED || truncate(tree.Path("cut").c_str(), 0) != 0) std::_Exit(3);
    volatile const char* byte = static_cast<const char*>(view) + 65536;
    const auto touch = [&] { (void)*byte; };
    // Twice: after the first jump back, the signal must be open again for the second fault
    // (blocked, it would end the program).
    if (guarded) std::_Exit(!platform::ReadGuarded(touch) && !platform::ReadGuarded(touch) ? 5 : 4);
    touch();
    std::_Exit(6);
  };
  EXPECT_EXIT(touchCutMapping(true), ::testing::ExitedWithCode(5), "");
#if defined(__SANITIZE_ADDRESS__)
  EXPECT_EXIT(touchCutMapping(false), ::testing::ExitedWithCode(1), "AddressSanitizer: BUS");
#elif defined(__SANITIZE_THREAD__)
  // The thread sanitizer's handler reports the fault and ends the program with its own status.
  EXPECT_EXIT(touchCutMapping(false), ::testing::ExitedWithCode(66), "ThreadSanitizer: BUS");
#else
  EXPECT_EXIT(touchCutMapping(false), ::testing::KilledBySignal(SIGBUS), "");
#endif
}

}  // namespace
}  // namespace tessaly
