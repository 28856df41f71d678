// The entry filters' options on a parser of their own: what each reads, and the message for
// each value it refuses, which names the value and the forms the option takes.
#include "cli/filter_options.h"

#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "tests/engine/temp_tree.h"

namespace tessaly::cli {
namespace {

// A fixed present makes durations such as 3d resolve to exact times that the tests can spell out.
constexpr FileTime kNow{1772375415, 0};  // 2026-03-01T14:30:15Z

// An empty error means that both the parse and the check of the filters as a whole passed.
struct Parsed {
  EntryFilters filters;
  std::string error;  // the parser's message, or what is wrong with the filters as a whole
};

// The options are bound to parsed.filters before parsing, since the parse writes its values there.
// The check across options runs only when the parse did not throw.
Parsed Parse(std::vector<std::string> arguments) {
  Parsed parsed;
  CLI::App app;
  DefineEntryFilterOptions(app, parsed.filters, kNow);
  // CLI11 takes a vector of arguments last first, consuming it from the back; in the given order,
  // a value would be met before its option.
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
  try {
    app.parse(reversed);
    parsed.error = EntryFilterOptionsError(parsed.filters);
  } catch (const CLI::ParseError& error) {
    parsed.error = error.what();
  }
  return parsed;
}

TEST(FilterOptions, RefuseBadInputNamingTheValueAndTheForms) {
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  // The last three cases give values that read well alone but contradict each other: 10k is 10240
  // bytes, above the 5120 of 5k, and one day back from kNow is later than two days back. The forms
  // come from the shared constants, while the wording around them is matched to the letter.
  const Case cases[] = {
      {{"--changed-within", "yesterday"},
       std::string("option --changed-within takes ") + kTimeBoundForms + ", not 'yesterday'"},
      {{"--changed-before", "-3d"},
       std::string("option --changed-before takes ") + kTimeBoundForms +
           ", not '-3d': a duration back from now cannot be negative"},
      {{"--changed-within", "2026-02-30"},
       std::string("option --changed-within takes ") + kTimeBoundForms +
           ", not '2026-02-30': there is no such day"},
      {{"--time", "ctime"},
       std::string("option --time takes ") + kFileTimeFieldForms + ", not 'ctime'"},
      {{"--min-size", "10q"},
       std::string("option --min-size takes ") + kSizeTextForms + ", not '10q'"},
      {{"--max-size", "1.5M"},
       std::string("option --max-size takes ") + kSizeTextForms + ", not '1.5M'"},
      {{"--exclude", ""},
       std::string("option --exclude takes ") + kExclusionForms +
           ", not '': an empty pattern would leave out nothing it could name"},
      {{"--max-depth", "0"}, std::string("option --max-depth takes ") + kDepthForms + ", not '0'"},
      {{"--min-depth", "-1"},
       std::string("option --min-depth takes ") + kDepthForms + ", not '-1'"},
      {{"--min-size", "10k", "--max-size", "5k"},
       "--min-size 10k is above --max-size 5k: no file is of both"},
      {{"--min-depth", "3", "--max-depth", "2"},
       "--min-depth 3 is above --max-depth 2: no file lies at both"},
      {{"--changed-within", "1d", "--changed-before", "2d"},
       "--changed-within 2026-02-28T14:30:15Z is not earlier than --changed-before "
       "2026-02-27T14:30:15Z: no time lies between them"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Parse(c.arguments).error, c.message) << c.arguments.front();
  }
}

TEST(FilterOptions, ReadEveryOptionIntoTheFilters) {
  // Values are given both as a separate argument and after an equals sign, so both spellings are
  // covered.
  const Parsed parsed =
      Parse({"--changed-within", "3d", "--changed-before=2026-03-01T12:00Z", "--time", "born",
             "--exclude", "node_modules", "--exclude=*.bak", "--min-size", "10k", "--max-size",
             "1G", "--min-depth", "2", "--max-depth", "5"});
  ASSERT_EQ(parsed.error, "");
  const EntryFilters& filters = parsed.filters;
  EXPECT_EQ(filters.time.field, FileTimeField::Born);
  // Three days are 259200 seconds, so the lower bound is 1772116215.
  EXPECT_EQ(filters.time.after, (FileTime{kNow.seconds - 3 * 86400, 0}));
  // Noon is 2 h 30 min 15 s before kNow, and 1772375415 - 9015 = 1772366400.
  EXPECT_EQ(filters.time.notAfter, (FileTime{1772366400, 0}));
  ASSERT_EQ(filters.exclusions.Patterns().size(), 2u);
  EXPECT_TRUE(filters.exclusions.Excludes("node_modules", "node_modules", true));
  EXPECT_TRUE(filters.exclusions.Excludes("a.bak", "a.bak", false));
  // Size suffixes count in powers of 1024: 10k is 10 * 1024, and 1G is 1024 * 1024 * 1024.
  EXPECT_EQ(filters.size.atLeast, 10240u);
  EXPECT_EQ(filters.size.atMost, 1073741824u);
  EXPECT_EQ(filters.depth.atLeast, 2);
  EXPECT_EQ(filters.depth.atMost, 5);
}

TEST(FilterOptions, ExcludeFromReadsEachFileAndNamesOneThatCannotBeRead) {
  testing::TempTree tree;
  tree.File("caches.txt", "# caches\nhome/*/.cache\n");
  tree.File("backups.txt", "*.bak\r\n*.old\r\n");
  const Parsed parsed = Parse({"--exclude-from", tree.Path("caches.txt"), "--exclude-from",
                               tree.Path("backups.txt"), "--exclude", "tmp"});
  ASSERT_EQ(parsed.error, "");
  // The comment line in caches.txt does not count, so the files give one and two patterns and
  // --exclude adds the fourth; patterns from all sources add up.
  EXPECT_EQ(parsed.filters.exclusions.Patterns().size(), 4u);

  const std::string missing = tree.Path("missing.txt");
  // rfind from position 0 yields 0 only if the message starts with this text, which leaves the
  // reason after the colon unchecked.
  EXPECT_EQ(Parse({"--exclude-from", missing})
                .error.rfind("cannot read the exclusions in " + missing + ": ", 0),
            0u);
  tree.File("faulty.txt", "ok\n[x\n");
  EXPECT_EQ(Parse({"--exclude-from", tree.Path("faulty.txt")}).error,
            "cannot read the exclusions in " + tree.Path("faulty.txt") +
                ": line 2: '[x' is an invalid mask at (3)");
}

}  // namespace
}  // namespace tessaly::cli
