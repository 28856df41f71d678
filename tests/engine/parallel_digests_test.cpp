// Searches whose evaluation reads the files, with workers reading them beside the walk: the
// same reports in the same order as the walker reading each file itself, a stop that ends a
// long reading between two pieces, and the file data in memory at once kept to a few pieces.
// Where the processor has vector lanes, the workers of MD5 and SHA-1 searches, and of sweeps
// with lists of those kinds, read several files side by side; the walker alone, and every
// search under TESSALY_DIGEST_VECTORS=off, reads one file after another.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "fileinfo/digest_list_matcher.h"
#include "fileinfo/file_hashes.h"
#include "fileinfo/file_info_operations.h"
#include "fileinfo/hex_text.h"
#include "fileinfo/md5_lanes.h"
#include "fileinfo/sha1_lanes.h"
#include "listing_seam.h"
#include "platform/file_pieces.h"
#include "platform/read_failure.h"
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

// A sweep for the digests of `list`, one a line.
ScanRequest ListSweep(const std::string& folder, const std::string& list, int threads = 0) {
  ScanRequest request{folder, "*", SearchType::DigestList, "", threads};
  DigestListParse parse = ParseDigestList(list);
  EXPECT_FALSE(parse.Failed()) << parse.problem;
  request.digestMatcher = std::make_shared<DigestListMatcher>(std::move(parse.list));
  return request;
}

const char* TypeName(SearchType type) {
  switch (type) {
    case SearchType::MD5:
      return "md5";
    case SearchType::SHA1:
      return "sha1";
    case SearchType::SHA256:
      return "sha256";
    case SearchType::DigestList:
      return "digest list";
    default:
      return "file information";
  }
}

enum class Kind { Md5, Sha1, Sha256 };

std::string DigestOf(const std::string& path, Kind kind) {
  const std::optional<FileDigests> digests = ComputeFileDigests(
      path, {.md5 = kind == Kind::Md5, .sha1 = kind == Kind::Sha1, .sha256 = kind == Kind::Sha256});
  if (!digests) throw std::runtime_error("cannot digest " + path);
  switch (kind) {
    case Kind::Md5:
      return UpperHex(*digests->md5);
    case Kind::Sha1:
      return UpperHex(*digests->sha1);
    case Kind::Sha256:
      return UpperHex(*digests->sha256);
  }
  return "";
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

// Every report of a walk in order: statuses, matches (with their candidates) and files that
// could not be read (with the reason) interleaved.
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
  reports.reportMatch = [&](const Match& match) {
    record.events.push_back("match " + match.path + " " + match.candidate);
    ++record.matches;
    return ReportAnswer::Continue;
  };
  reports.reportFileError = [&](const std::string& path, const std::string& reason) {
    record.events.push_back("unread " + path + ": " + reason);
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

// The files of MakeMixedTree on each list, and the kinds of their digests there; every list
// also holds digests of no file.
struct ListCase {
  std::string name;
  std::vector<std::pair<std::string, std::vector<Kind>>> listed;
};

TEST_F(ParallelDigests, AListSweepGivesTheSameReportsSideBySideAsTheWalkerAlone) {
  TempTree tree;
  MakeMixedTree(tree);
  const ListCase cases[] = {
      {"md5",
       {{"d0/a-big.bin", {Kind::Md5}},
        {"d1/s3", {Kind::Md5}},
        {"d2/s17", {Kind::Md5}},
        {"d0/empty.bin", {Kind::Md5}},  // every empty file is found by it
        {"d2/sub/z-big.bin", {Kind::Md5}}}},
      {"sha1",
       {{"top.exe", {Kind::Sha1}},
        {"d1/a-big.bin", {Kind::Sha1}},
        {"d0/s5", {Kind::Sha1}},
        {"d1/sub/z-big.bin", {Kind::Sha1}}}},
      {"md5 and sha1",
       {{"d2/a-big.bin", {Kind::Md5}},
        {"d0/s1", {Kind::Md5}},
        {"d1/s2", {Kind::Sha1}},
        {"d2/s9", {Kind::Md5, Kind::Sha1}},  // listed by its SHA-1 text
        {"d0/sub/z-big.bin", {Kind::Sha1}}}},
      {"md5 and sha256",
       {{"d1/s4", {Kind::Md5}},
        {"d2/s6", {Kind::Sha256}},
        {"d1/s8", {Kind::Md5, Kind::Sha256}},  // listed by its SHA-256 text
        {"d0/a-big.bin", {Kind::Sha256}},
        {"d2/sub/z-big.bin", {Kind::Md5}}}},
  };
  for (const ListCase& c : cases) {
    std::string list;
    std::map<std::string, std::string> texts;  // the text each listed file is found by
    std::set<Kind> kindsListed;
    for (const auto& [file, kinds] : c.listed) {
      for (const Kind kind : kinds) {
        texts[file] = DigestOf(tree.Path(file), kind);
        list += texts[file] + "  " + file + "\n";
        kindsListed.insert(kind);
      }
    }
    // A digest of no file for each kind on the list, and of no other kind, so that the list
    // holds just the kinds the case names.
    for (const Kind kind : kindsListed) {
      const std::size_t length = kind == Kind::Md5 ? 32 : kind == Kind::Sha1 ? 40 : 64;
      list += std::string(length, 'a') + "  nothing\n";
    }
    std::set<std::string> expected;
    for (const auto& [file, text] : texts) expected.insert("match " + tree.Path(file) + " " + text);
    if (texts.contains("d0/empty.bin")) {
      for (const char* other : {"d1/empty.bin", "d2/empty.bin"}) {
        expected.insert("match " + tree.Path(other) + " " + texts["d0/empty.bin"]);
      }
    }
    // Every list here holds MD5 or SHA-1 digests, which the workers read side by side
    // wherever the processor has lanes for each of the kinds on the list.
    bool lanes = true;
    if (kindsListed.contains(Kind::Md5)) lanes = lanes && Md5Lanes::VectorLanesAvailable();
    if (kindsListed.contains(Kind::Sha1)) lanes = lanes && Sha1Lanes::VectorLanesAvailable();
    const ScanRequest request = ListSweep(tree.Root(), list);
    EXPECT_EQ(static_cast<bool>(request.digestMatcher->SideBySide()), lanes) << c.name;

    const Events alone = Record(request, 1);
    ASSERT_TRUE(alone.result) << c.name;
    std::set<std::string> found;
    for (const std::string& event : alone.events) {
      if (event.starts_with("match ")) found.insert(event);
    }
    EXPECT_EQ(found, expected) << c.name;
    for (const int workers : {2, 5}) {
      const Events parallel = Record(request, workers);
      EXPECT_TRUE(parallel.result);
      EXPECT_EQ(parallel.events, alone.events) << c.name << " with " << workers << " workers";
    }
  }
}

// A file that is shorter when it is read than when it was listed has changed under the
// reading: it has no digest, and is told with that reason, by the walker alone and by the
// workers, in a lane of its own or beside others.
TEST_F(ParallelDigests, AFileThatShrankSinceItWasListedIsToldNotPassedOver) {
#ifdef _WIN32
  GTEST_SKIP() << "the size is read as the file is opened, and a mapped file cannot shrink";
#endif
  TempTree tree;
  tree.File("kept.bin", Patterned(100, 1));
  // The listing has the sizes; the files shrink before any is read.
  const testing::ListingSeam seam([&](const platform::OpenFolder&, platform::FolderListing&) {
    std::filesystem::resize_file(tree.Path("shrinks.bin"), kMiB / 2 + 3);
    std::filesystem::resize_file(tree.Path("shrinks-small.bin"), 10);
  });
  const std::string listedKept = DigestOf(tree.Path("kept.bin"), Kind::Md5);
  const ScanRequest requests[] = {
      FileSearch(tree.Root(), SearchType::MD5, "*"),
      FileSearch(tree.Root(), SearchType::SHA256, "*"),
      ListSweep(tree.Root(), listedKept + "  kept.bin\n"),
  };
  for (const ScanRequest& request : requests) {
    for (const int threads : {1, 2}) {
      tree.File("shrinks.bin", Patterned(static_cast<std::size_t>(kMiB), 2));
      tree.File("shrinks-small.bin", Patterned(600, 3));
      const Events record = Record(request, threads);
      std::set<std::string> unread;
      for (const std::string& event : record.events) {
        if (event.starts_with("unread ")) unread.insert(event);
      }
      const std::string told = std::string(": ") + platform::kFileChangedWhileRead;
      EXPECT_EQ(unread, (std::set<std::string>{"unread " + tree.Path("shrinks.bin") + told,
                                               "unread " + tree.Path("shrinks-small.bin") + told}))
          << TypeName(request.type) << " with " << threads << " threads";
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
    reports.reportMatch = [&](const Match&) { return note("match"); };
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
  const std::string later = tree.Path("sub/later.bin");
  const ScanRequest requests[] = {
      FileSearch(tree.Root(), SearchType::MD5, "*", 2),
      FileSearch(tree.Root(), SearchType::SHA1, "*", 2),
      ListSweep(tree.Root(), DigestOf(later, Kind::Md5) + "\n" + DigestOf(later, Kind::Sha1), 2),
  };
  for (const ScanRequest& request : requests) {
    const SearchType type = request.type;

    std::atomic<bool> bigAnnounced{false};
    std::vector<std::string> matches;
    ScanReports reports;
    reports.reportStatus = [&](std::string_view text) {
      if (text.ends_with("big.bin")) bigAnnounced = true;
      return ReportAnswer::Continue;
    };
    reports.reportMatch = [&](const Match& match) {
      matches.push_back(match.path);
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

// The workers of a search that reads signatures have the set-up of signature reading done as
// they start, before any signature is read; a search that reads none, or one without workers,
// leaves it to the readings.
TEST_F(ParallelDigests, WorkersSetUpSignatureReadingBeforeTheFirstSignature) {
  TempTree tree;
  for (int i = 0; i < 40; ++i) tree.File("p" + std::to_string(i) + ".exe", "MZ");
  struct Case {
    const char* name;
    SearchType type;
    bool signatureFilter;
    int threads;
    bool preparedAhead;
  };
  const Case cases[] = {
      {"signer search, workers", SearchType::Signer, false, 3, true},
      {"name search keeping valid signatures, workers", SearchType::Filename, true, 2, true},
      {"signer search, walker alone", SearchType::Signer, false, 1, false},
      {"publisher search, workers", SearchType::FilePublisher, false, 2, false},
  };
  for (const Case& c : cases) {
    std::atomic<int> preparations{0};
    std::atomic<int> readings{0};
    std::atomic<int> readBeforeSetUp{0};
    ScanRequest request{tree.Root(), "*", c.type, "*", c.threads};
    request.fileInfo.publisher = [](const platform::FileLocation&) {
      return Reading<std::string>{"Unknown", std::nullopt};
    };
    request.fileInfo.signature = [&](const platform::FileLocation&, const platform::TrustStore*,
                                     std::stop_token) {
      ++readings;
      if (preparations == 0) ++readBeforeSetUp;
      FileSignature signature;
      signature.status = SignatureStatus::Valid;
      signature.signer = "A Signer";
      return Reading<std::optional<FileSignature>>{signature, std::nullopt};
    };
    request.fileInfo.prepareSignatures = [&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));  // as slow as libcrypto's
      ++preparations;
    };
    if (c.signatureFilter) request.signatureFilter.Add(SignatureStatus::Valid);
    const Events record = Record(request, c.threads);
    ASSERT_TRUE(record.result) << c.name;
    if (c.preparedAhead) {
      EXPECT_EQ(record.matches, 40) << c.name;
      EXPECT_EQ(readings, 40) << c.name;
      EXPECT_GE(preparations, 1) << c.name;
      EXPECT_EQ(readBeforeSetUp, 0) << c.name;
    } else {
      EXPECT_EQ(preparations, 0) << c.name;
    }
  }
}

TEST_F(ParallelDigests, KeepOnlyAFewPiecesOfFileDataInMemory) {
  TempTree tree;
  for (int i = 0; i < 4; ++i) {
    tree.SizedFile("big" + std::to_string(i) + ".bin", 48 * kMiB);
    for (int j = 0; j < 20; ++j) tree.File("d" + std::to_string(i) + "/f" + std::to_string(j), "x");
  }
  // Every file is on the list: the big ones by SHA-1, the small ones by MD5.
  const std::string list =
      DigestOf(tree.Path("big0.bin"), Kind::Sha1) + "\n" + DigestOf(tree.Path("d0/f0"), Kind::Md5);
  // Where the processor has vector lanes, MD5 and SHA-1 (and the list of both) read several
  // files per worker; else one.
  const ScanRequest requests[] = {FileSearch(tree.Root(), SearchType::SHA1, "*"),
                                  FileSearch(tree.Root(), SearchType::MD5, "*"),
                                  ListSweep(tree.Root(), list)};
  for (const ScanRequest& request : requests) {
    ResetPeakDigestBytesInFlight();
    const Events record = Record(request, kMaxFileWorkers, ScanFilters{.skipBySize = false});
    ASSERT_TRUE(record.result);
    EXPECT_EQ(record.matches, 84) << TypeName(request.type);
    const std::int64_t peak = PeakDigestBytesInFlight();
    EXPECT_GT(peak, 0);  // the hook saw the reading
    // One piece per worker at most: far below a single file's size.
    EXPECT_LE(peak, static_cast<std::int64_t>(kMaxFileWorkers * platform::kMaxPieceSize));
  }
}

}  // namespace
}  // namespace tessaly
