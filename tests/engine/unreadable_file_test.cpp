// A file that cannot be read, for every search type that reads files, through fake file
// information: the reading's failure travels with its value to reportFileError, with the
// file's path and the system's reason, and the search goes on with the other files, with the
// walker reading each file itself and with workers.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "scan/folder_walker.h"
#include "temp_tree.h"

namespace tessaly {
namespace {

using testing::TempTree;

constexpr char kReason[] = "Input/output error (told by the fake)";

bool IsUnreadable(const platform::FileLocation& file) { return file.path.ends_with("b-bad.bin"); }

platform::ReadFailure Failure() { return {platform::ReadFailure::Kind::Read, kReason}; }

FileInfoOperations FakeOperations() {
  FileInfoOperations operations;
  operations.digests = [](const platform::FileLocation& file, DigestSet wanted,
                          std::stop_token) -> Reading<std::optional<DigestTexts>> {
    if (IsUnreadable(file)) return {std::nullopt, Failure()};
    return {DigestTexts{wanted.md5 ? "AB01" : "", wanted.sha1 ? "AB02" : "",
                        wanted.sha256 ? "AB03" : "", wanted.sha512 ? "AB04" : ""},
            std::nullopt};
  };
  const auto versionString = [](const platform::FileLocation& file) -> Reading<std::string> {
    if (IsUnreadable(file)) return {"Unknown", Failure()};
    return {"Fake Works", std::nullopt};
  };
  operations.publisher = versionString;
  operations.description = versionString;
  operations.signature = [](const platform::FileLocation& file, const platform::TrustStore*,
                            std::stop_token) -> Reading<std::optional<FileSignature>> {
    if (IsUnreadable(file)) return {std::nullopt, Failure()};
    return {FileSignature{SignatureStatus::Valid, "Fake Works", "", "", "", 1}, std::nullopt};
  };
  return operations;
}

class FakeList final : public FileDigestMatcher {
 public:
  Reading<std::string> MatchedDigest(const platform::FileLocation& file,
                                     std::stop_token) const override {
    if (IsUnreadable(file)) return {"", Failure()};
    return {"AB01", std::nullopt};
  }
};

class FakeRules final : public ContentRules {
 public:
  RulesScan Scan(const platform::FileLocation& file, std::stop_token, DigestFeed*) const override {
    RulesScan scan;
    if (IsUnreadable(file)) {
      scan.failure = kReason;
    } else {
      scan.rules = {0};
    }
    return scan;
  }
  std::size_t RuleCount() const override { return 1; }
  const RuleFacts& Rule(std::uint32_t) const override { return facts_; }
  RulesScanTotals Totals() const override { return {}; }

 private:
  RuleFacts facts_{"fake_works", "default", {}, {}};
};

struct Reported {
  std::vector<std::string> events;  // matches and unreadable files, in the order told
  std::set<std::string> matched;
  std::vector<std::string> unreadable;
  bool result = false;
};

Reported Search(const std::string& folder, SearchType type, int threads) {
  // Patterns that the good files' values match and the stand-ins of an unreadable one do not.
  ScanRequest request{folder, "*", type,
                      SearchTypeRowOf(type).reading == SearchReading::Digest ? "ab*" : "fake*"};
  request.threads = threads;
  request.fileInfo = FakeOperations();
  if (type == SearchType::DigestList) request.digestMatcher = std::make_shared<FakeList>();
  if (type == SearchType::ContentRules) request.contentRules = std::make_shared<FakeRules>();
  Reported reported;
  ScanReports reports;
  reports.reportMatch = [&](const Match& match) {
    reported.events.push_back("match " + match.path);
    reported.matched.insert(match.path);
    return ReportAnswer::Continue;
  };
  reports.reportFileError = [&](const std::string& path, const std::string& reason) {
    reported.events.push_back("unread " + path);
    reported.unreadable.push_back(path + ": " + reason);
  };
  reported.result = ScanFolder(request, ScanFilters{}, reports);
  return reported;
}

TEST(UnreadableFile, IsToldWithItsReasonAndTheSearchGoesOn) {
  TempTree tree;
  tree.File("a.bin", "a");
  tree.File("b-bad.bin", "b");
  tree.File("c.bin", "c");
  tree.File("d/e.bin", "e");
  const std::set<std::string> good = {tree.Path("a.bin"), tree.Path("c.bin"), tree.Path("d/e.bin")};
  for (const SearchTypeRow& row : SearchTypeRows()) {
    if (row.reading == SearchReading::Name) continue;
    std::vector<std::string> walkerAlone;
    for (const int threads : {1, 3}) {
      const std::string name = std::string(row.caption) + ", threads " + std::to_string(threads);
      const Reported reported = Search(tree.Root(), row.type, threads);
      EXPECT_TRUE(reported.result) << name;
      EXPECT_EQ(reported.unreadable,
                std::vector<std::string>{tree.Path("b-bad.bin") + ": " + kReason})
          << name;
      EXPECT_EQ(reported.matched, good) << name;
      // Workers tell the same, in the same order, as the walker alone.
      if (threads == 1) walkerAlone = reported.events;
      EXPECT_EQ(reported.events, walkerAlone) << name;
    }
  }
}

}  // namespace
}  // namespace tessaly
