// Content rules in the engine: a sweep by a list and rules reads each file once, its match
// carries both, and libyara's scan feeds the digests from its reading.
#include "scan/content_rules.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "fileinfo/content_rules_yara.h"
#include "platform/file_reading_record.h"
#include "platform/read_failure.h"
#include "scan/evaluate_entry.h"
#include "temp_tree.h"

namespace tessaly {
namespace {

using testing::TempTree;

// Keeps every byte it is fed; its digest is the bytes themselves, upper-cased.
class RecordingFeed final : public DigestFeed {
 public:
  explicit RecordingFeed(std::string* bytes) : bytes_(bytes) {}
  void Feed(const std::uint8_t* bytes, std::size_t count) override {
    bytes_->append(reinterpret_cast<const char*>(bytes), count);
  }
  std::string MatchedDigest() override { return *bytes_ == "abc" ? "ABC" : ""; }

 private:
  std::string* bytes_;
};

// A list whose only digest is "ABC", and which counts the files it reads itself.
class FakeList final : public FileDigestMatcher {
 public:
  Reading<std::string> MatchedDigest(const platform::FileLocation&,
                                     std::stop_token) const override {
    ++readsApart;
    return {"ABC", std::nullopt};
  }
  std::unique_ptr<DigestFeed> StartFeed() const override {
    return std::make_unique<RecordingFeed>(&fed);
  }
  mutable int readsApart = 0;
  mutable std::string fed;
};

// One rule, "Found", that every file matches; feeds "abc" where it is asked to and can.
class FakeRules final : public ContentRules {
 public:
  RulesScan Scan(const platform::FileLocation&, std::stop_token stop,
                 DigestFeed* feed) const override {
    RulesScan scan;
    if (stop.stop_requested()) return scan;
    if (feed && canFeed) {
      feed->Feed(reinterpret_cast<const std::uint8_t*>("abc"), 3);
      scan.fed = true;
    }
    scan.rules = {0};
    scan.failure = failure;
    return scan;
  }
  std::size_t RuleCount() const override { return 1; }
  const RuleFacts& Rule(std::uint32_t) const override { return facts; }
  RulesScanTotals Totals() const override { return {}; }
  bool canFeed = true;
  std::string failure;
  RuleFacts facts{"Found", "ns", {}, {}};
};

TEST(ContentRules, ACombinedSweepTakesTheDigestFromTheScansReading) {
  struct Case {
    const char* name;
    bool canFeed;
    std::string failure;
    int readsApart;
  };
  const Case cases[] = {
      {"fed by the scan", true, "", 0},
      {"too large for the scan to feed", false, "", 1},
      // A scan that timed out after its reading has still fed the digests.
      {"timed out", true, "scan timed out after 1 s", 0},
  };
  for (const Case& c : cases) {
    auto list = std::make_shared<FakeList>();
    auto rules = std::make_shared<FakeRules>();
    rules->canFeed = c.canFeed;
    rules->failure = c.failure;
    ScanRequest request{"/x/", "*", SearchType::DigestList, "*"};
    request.digestMatcher = list;
    request.contentRules = rules;
    const MatchEvaluator evaluator(request, ScanFilters{.skipBySize = false});
    Match match;
    std::string failure;
    ASSERT_TRUE(
        evaluator.EvaluateEntry("/x/", DirectoryEntry{"f", 0, 3}, &match, nullptr, &failure))
        << c.name;
    EXPECT_EQ(match.candidate, "ABC") << c.name;
    EXPECT_EQ(match.rules, std::vector<std::uint32_t>{0}) << c.name;
    EXPECT_EQ(list->readsApart, c.readsApart) << c.name;
    EXPECT_EQ(failure, c.failure) << c.name;
  }
}

TEST(ContentRules, AStoppedScanMatchesNothing) {
  auto rules = std::make_shared<FakeRules>();
  ScanRequest request{"/x/", "*", SearchType::ContentRules, "*"};
  request.contentRules = rules;
  const MatchEvaluator evaluator(request, ScanFilters{.skipBySize = false});
  std::stop_source stop;
  stop.request_stop();
  EXPECT_FALSE(evaluator.EvaluateEntry("/x/", DirectoryEntry{"f", 0, 3}, nullptr, nullptr, nullptr,
                                       stop.get_token()));
  EXPECT_TRUE(evaluator.EvaluateEntry("/x/", DirectoryEntry{"f", 0, 3}));
}

TEST(ContentRulesYara, TheScanFeedsTheDigestsFromItsOwnReading) {
  TempTree tree;
  // One just over the pieces the reading takes, one over what a worker reads into memory (mapped
  // for the digests and the scan alike).
  const std::string small = std::string(3 * 1048576 + 5, 's') + "needle";
  const std::string large = std::string(17 * 1048576, 'l') + "needle";
  tree.File("small.bin", small);
  tree.File("large.bin", large);
  tree.File("rules.yar",
            "rule Needle { strings: $n = \"needle\" condition: $n at filesize - 6 }\n");
  const LoadedContentRules loaded = LoadYaraRules({{tree.Path("rules.yar")}, 60});
  ASSERT_TRUE(loaded.rules) << loaded.error;

  for (const auto& [name, content] : {std::pair{"small.bin", &small}, {"large.bin", &large}}) {
    std::string fed;
    RecordingFeed feed(&fed);
    const platform::FileReadTotals before = platform::ReadTotals();
    const RulesScan scan = loaded.rules->Scan(tree.Path(name), {}, &feed);
    const platform::FileReadTotals after = platform::ReadTotals();
    EXPECT_TRUE(scan.fed) << name;
    EXPECT_TRUE(fed == *content) << name;
    EXPECT_EQ(scan.rules, std::vector<std::uint32_t>{0}) << name;
    EXPECT_EQ(after.files - before.files, 1u) << name;
    EXPECT_EQ(after.bytes - before.bytes, content->size()) << name;
  }
  const RulesScanTotals totals = loaded.rules->Totals();
  EXPECT_EQ(totals.files, 2u);
  EXPECT_EQ(totals.bytes, small.size() + large.size());
}

// Cuts its file short as soon as it is fed the first piece; sums what it is fed after, which
// touches every byte (and allocates nothing a fault could leave half made).
class CuttingFeed final : public DigestFeed {
 public:
  explicit CuttingFeed(std::string path) : path_(std::move(path)) {}
  void Feed(const std::uint8_t* bytes, std::size_t count) override {
    if (!cut_) {
      cut_ = truncate(path_.c_str(), 0) == 0;
      return;
    }
    for (std::size_t i = 0; i < count; ++i) sum_ += bytes[i];
  }
  std::string MatchedDigest() override { return std::to_string(sum_); }
  bool Cut() const { return cut_; }

 private:
  std::string path_;
  bool cut_ = false;
  std::uint64_t sum_ = 0;
};

// A mapped file that another process cuts short while its digests are fed is told as changed,
// not scanned, and the sweep goes on.
TEST(ContentRulesYara, AMappedFileCutShortWhileFedIsToldAsChanged) {
  TempTree tree;
  tree.File("large.bin", std::string(17 * 1048576, 'l') + "needle");
  tree.File("after.bin", "needle");
  tree.File("rules.yar", "rule Needle { strings: $n = \"needle\" condition: $n }\n");
  const LoadedContentRules loaded = LoadYaraRules({{tree.Path("rules.yar")}, 60});
  ASSERT_TRUE(loaded.rules) << loaded.error;

  CuttingFeed feed(tree.Path("large.bin"));
  const RulesScan scan = loaded.rules->Scan(tree.Path("large.bin"), {}, &feed);
  ASSERT_TRUE(feed.Cut());
  EXPECT_FALSE(scan.fed);
  EXPECT_EQ(scan.failure, platform::kFileChangedWhileRead);
  EXPECT_TRUE(scan.rules.empty());
  EXPECT_EQ(loaded.rules->Scan(tree.Path("after.bin"), {}, nullptr).rules,
            std::vector<std::uint32_t>{0});
  EXPECT_EQ(loaded.rules->Totals().files, 1u);
}

// The external variables are the scanned file's own, whichever way it was read (into the
// worker's buffer or mapped by the library) and whatever file the thread scanned before.
TEST(ContentRulesYara, ExternalVariablesFollowEachFile) {
  constexpr uid_t kOtherOwner = 65534;
  const passwd* other = getpwuid(kOtherOwner);
  const std::string otherName = other ? other->pw_name : std::to_string(kOtherOwner);
  TempTree tree;
  tree.File("rules.yar",
            "rule Exe { condition: filetype == \"EXE\" }\n"
            "rule OtherOwner { condition: owner == \"" +
                otherName +
                "\" }\n"
                "rule Empty { condition: filesize == 0 and filetype == \"\" }\n");
  tree.File("small.exe", "MZ small");
  tree.File("large.exe", "MZ" + std::string(17 * 1048576, 'l'));
  tree.File("other.txt", "text");
  tree.File("empty", "");
  tree.File("mine.txt", "text");
  const bool chowned = chown(tree.Path("other.txt").c_str(), kOtherOwner, kOtherOwner) == 0;
  const LoadedContentRules loaded = LoadYaraRules({{tree.Path("rules.yar")}, 60});
  ASSERT_TRUE(loaded.rules) << loaded.error;

  const std::pair<const char*, std::vector<std::uint32_t>> cases[] = {
      {"small.exe", {0}},
      {"large.exe", {0}},
      {"other.txt", chowned ? std::vector<std::uint32_t>{1} : std::vector<std::uint32_t>{}},
      {"empty", {2}},
      {"mine.txt", {}},
  };
  for (const auto& [name, rules] : cases) {
    const RulesScan scan = loaded.rules->Scan(tree.Path(name), {}, nullptr);
    EXPECT_EQ(scan.failure, "") << name;
    EXPECT_EQ(scan.rules, rules) << name;
  }
  if (!chowned) GTEST_SKIP() << "a file of another owner needs root; owners not checked";
}

TEST(ContentRulesYara, ShortFileTypesFromTheFirstBytes) {
  const std::pair<std::string, std::string> cases[] = {
      {"MZ\x90", "EXE"},
      {"\x7f"
       "ELF\x02",
       "ELF"},
      {"PK\x03\x04rest", "ZIP"},
      {"%PDF-1.7", "PDF"},
      {"#!/bin/sh", "SCRIPT"},
      {"plain text", ""},
      {"", ""},
      {"M", ""},
  };
  for (const auto& [front, type] : cases) EXPECT_EQ(ShortFileType(front), type) << front;
}

}  // namespace
}  // namespace tessaly
