// Searches whose evaluation reads the files, with workers reading them beside the walk: the
// same reports in the same order as the walker reading each file itself, a stop that ends a
// long reading between two pieces, and the file data in memory at once kept to a few pieces.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "fileinfo/file_hashes.h"
#include "fileinfo/file_info_operations.h"
#include "platform/file_pieces.h"
#include "scan/folder_walker.h"
#include "scan/unicode_text.h"
#include "signal_holder.h"
#include "temp_tree.h"

namespace tessaly {
namespace {

using testing::ReadWholeFile;
using testing::SignalHolder;
using testing::TempTree;

constexpr std::int64_t kMiB = 1048576;

class ParallelDigests : public ::testing::Test {};

// A search that reads files through the system's own operations.
ScanRequest FileSearch(const std::string& folder, SearchType type, const std::string& pattern,
                       int threads = 0) {
  ScanRequest request{folder, "*", type, pattern, threads};
  request.fileInfo = SystemFileInfoOperations();
  return request;
}

const char* TypeName(SearchType type) {
  switch (type) {
    case SearchType::MD5:
      return "md5";
    case SearchType::SHA1:
      return "sha1";
    default:
      return "file information";
  }
}

std::string Patterned(std::size_t size, int seed) {
  std::string data(size, '\0');
  for (std::size_t i = 0; i < size; ++i)
    data[i] = static_cast<char>((i * 7 + i / 4093 + seed) & 0xFF);
  return data;
}

// Large files between small ones, over several folders, and a program with version strings.
void MakeMixedTree(TempTree& tree) {
  tree.File("top.exe", ReadWholeFile(std::string(TESSALY_FIXTURE_DIR) + "/normal.exe"));
  for (int folder = 0; folder < 3; ++folder) {
    const std::string dir = "d" + std::to_string(folder) + "/";
    tree.File(dir + "a-big.bin", Patterned(static_cast<std::size_t>(3 * kMiB + folder), folder));
    for (int i = 0; i < 30; ++i) {
      tree.File(dir + "s" + std::to_string(i), "small file " + std::to_string(folder * 100 + i));
    }
    tree.File(dir + "empty.bin");
    tree.File(dir + "sub/z-big.bin", Patterned(static_cast<std::size_t>(2 * kMiB), folder + 7));
  }
}

// Every report of a walk in order: statuses and matches (with their candidates) interleaved.
struct Events {
  std::vector<std::string> events;
  int matches = 0;
  bool result = false;
};

Events Record(ScanRequest request, int threads, const ScanFilters& filters = {}) {
  request.threads = threads;
  Events record;
  ScanReports reports;
  reports.reportStatus = [&](std::string_view text) {
    record.events.emplace_back(text);
    return ReportAnswer::Continue;
  };
  reports.reportMatch = [&](const std::string& path, const std::u16string& candidate,
                            const std::optional<platform::FileFacts>&) {
    record.events.push_back("match " + path + " " + Utf16ToUtf8(candidate));
    ++record.matches;
    return ReportAnswer::Continue;
  };
  record.result = ScanFolder(request, filters, reports);
  return record;
}

TEST_F(ParallelDigests, GiveTheSameReportsInTheSameOrderAsTheWalkerAlone) {
  TempTree tree;
  MakeMixedTree(tree);
  ScanFilters smallOnly;
  smallOnly.maxSizeMB = 2;  // the 3 MiB files are turned away unread
  struct Case {
    SearchType type;
    std::string pattern;
    ScanFilters filters;
  };
  const Case cases[] = {
      {SearchType::MD5, "*", {}},
      {SearchType::MD5, "[0-7]*", {}},  // about half the files
      {SearchType::MD5, "[8-f]*", smallOnly},
      {SearchType::SHA1, "*", {}},
      {SearchType::SHA1, "[0-7]*", {}},
      {SearchType::SHA1, "[8-f]*", smallOnly},
      {SearchType::FilePublisher, "quillmoor*", {}},
  };
  for (const Case& c : cases) {
    const ScanRequest request = FileSearch(tree.Root(), c.type, c.pattern);
    const Events alone = Record(request, 1, c.filters);
    ASSERT_TRUE(alone.result);
    ASSERT_GT(alone.matches, 0) << c.pattern;
    for (const int workers : {2, 5}) {
      const Events parallel = Record(request, workers, c.filters);
      EXPECT_TRUE(parallel.result);
      EXPECT_EQ(parallel.events, alone.events)
          << TypeName(c.type) << " " << c.pattern << " with " << workers << " workers";
    }
  }
}

// A receiver that answers Stop (the command line's failed write) ends the walk there: nothing
// is reported after the answer, whether the walker or its workers read the files.
TEST_F(ParallelDigests, AReportAnsweringStopEndsTheWalkAtThatReport) {
  TempTree tree;
  for (int i = 0; i < 40; ++i) tree.File("d" + std::to_string(i % 4) + "/f" + std::to_string(i));
  struct Case {
    const char* answering;  // which report answers Stop
    int threads;
    SearchType type;
  };
  const Case cases[] = {
      {"status", 1, SearchType::MD5},  {"status", 3, SearchType::MD5},
      {"match", 1, SearchType::MD5},   {"match", 3, SearchType::MD5},
      {"status", 3, SearchType::SHA1}, {"match", 3, SearchType::SHA1},
  };
  for (const Case& c : cases) {
    const std::string name =
        std::string(TypeName(c.type)) + " " + c.answering + " threads " + std::to_string(c.threads);
    std::vector<std::string> events;  // "status" and "match", in the order reported
    int answered = 0;
    std::size_t stopAt = 0;  // the number of events when Stop was answered
    const auto note = [&](const std::string& kind) {
      events.push_back(kind);
      if (kind != c.answering || ++answered < 7) return ReportAnswer::Continue;
      stopAt = events.size();
      return ReportAnswer::Stop;
    };
    ScanReports reports;
    reports.reportStatus = [&](std::string_view) { return note("status"); };
    reports.reportMatch = [&](const std::string&, const std::u16string&,
                              const std::optional<platform::FileFacts>&) { return note("match"); };
    const ScanRequest request = FileSearch(tree.Root(), c.type, "*", c.threads);
    EXPECT_FALSE(ScanFolder(request, ScanFilters{}, reports)) << name;
    EXPECT_GT(stopAt, 0u) << name;
    EXPECT_EQ(events.size(), stopAt) << name;  // nothing reported after the answer
  }
}

TEST_F(ParallelDigests, StopDuringALargeFileEndsTheRunBetweenTwoPieces) {
  TempTree tree;
  // Reading 1 GiB takes seconds at any digest speed; the stop must not wait for its end.
  tree.SizedFile("big.bin", 1024 * kMiB);
  tree.File("sub/later.bin", "read only if the run went on");
  for (const SearchType type : {SearchType::MD5, SearchType::SHA1}) {
    const ScanRequest request = FileSearch(tree.Root(), type, "*", 2);

    std::atomic<bool> bigAnnounced{false};
    std::vector<std::string> matches;
    ScanReports reports;
    reports.reportStatus = [&](std::string_view text) {
      if (text.ends_with("big.bin")) bigAnnounced = true;
      return ReportAnswer::Continue;
    };
    reports.reportMatch = [&](const std::string& path, const std::u16string&,
                              const std::optional<platform::FileFacts>&) {
      matches.push_back(path);
      return ReportAnswer::Continue;
    };
    bool result = true;
    std::thread walk(
        [&] { result = ScanFolder(request, ScanFilters{.skipBySize = false}, reports); });
    while (!bigAnnounced) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the reading is under way

    SignalHolder stop(false);
    const auto raised = std::chrono::steady_clock::now();
    walk.join();
    const auto took = std::chrono::steady_clock::now() - raised;

    EXPECT_FALSE(result) << TypeName(type);
    // The abandoned digest is no match, and nothing came after it.
    EXPECT_TRUE(matches.empty()) << TypeName(type);
    // The goal is a tenth of a second; the bound leaves room for a loaded machine and is still
    // far below the time the whole file takes.
    EXPECT_LT(took, std::chrono::milliseconds(500)) << TypeName(type);
  }
}

TEST_F(ParallelDigests, KeepOnlyAFewPiecesOfFileDataInMemory) {
  TempTree tree;
  for (int i = 0; i < 4; ++i) {
    tree.SizedFile("big" + std::to_string(i) + ".bin", 48 * kMiB);
    for (int j = 0; j < 20; ++j) tree.File("d" + std::to_string(i) + "/f" + std::to_string(j), "x");
  }
  // Where the processor has vector lanes, MD5 and SHA-1 read several files per worker; else
  // one.
  for (const SearchType type : {SearchType::SHA1, SearchType::MD5}) {
    ResetPeakDigestBytesInFlight();
    const Events record = Record(FileSearch(tree.Root(), type, "*"), kMaxFileWorkers,
                                 ScanFilters{.skipBySize = false});
    ASSERT_TRUE(record.result);
    EXPECT_EQ(record.matches, 84);
    const std::int64_t peak = PeakDigestBytesInFlight();
    EXPECT_GT(peak, 0);  // the hook saw the reading
    // One piece per worker at most: far below a single file's size.
    EXPECT_LE(peak, static_cast<std::int64_t>(kMaxFileWorkers * platform::kMaxPieceSize));
  }
}

}  // namespace
}  // namespace tessaly
