#include "results/export_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <string>

#include "platform/path_rules.h"
#include "temp_tree.h"

namespace tessaly {
namespace {

using testing::ReadWholeFile;
using testing::TempTree;

const PathList kTwo = {"/data/a.exe", "/data/b c.exe"};

TEST(ExportLog, NewFileHoldsEachPathWithCrLfAndNothingElse) {
  TempTree tree;
  ASSERT_TRUE(ExportListToFile(kTwo, tree.Path("log.log")));
  EXPECT_EQ(ReadWholeFile(tree.Path("log.log")), "/data/a.exe\r\n/data/b c.exe\r\n");
}

TEST(ExportLog, MissingFoldersAreMadeOutermostFirst) {
  TempTree tree;
  ASSERT_TRUE(ExportListToFile(kTwo, tree.Path("new/deeper/log.log")));
  EXPECT_EQ(ReadWholeFile(tree.Path("new/deeper/log.log")), "/data/a.exe\r\n/data/b c.exe\r\n");
}

TEST(ExportLog, AppendsToAnExistingFileAfterCuttingAtEndOfText) {
  struct Case {
    std::string before, after;
  };
  const std::string longHead(300, 'x');
  const Case cases[] = {
      {"old\r\n", "old\r\n/data/a.exe\r\n/data/b c.exe\r\n"},
      {"no line end", "no line end/data/a.exe\r\n/data/b c.exe\r\n"},
      {"keep\x1A"
       "dropped\x1A",
       "keep/data/a.exe\r\n/data/b c.exe\r\n"},
      // an end-of-text byte before the last 128 bytes stays
      {"\x1A" + longHead, "\x1A" + longHead + "/data/a.exe\r\n/data/b c.exe\r\n"},
      // the window's first byte is exactly 128 bytes from the end; the byte before it is not
      {"head\x1A" + std::string(127, 'x'), "head/data/a.exe\r\n/data/b c.exe\r\n"},
      {"head\x1A" + std::string(128, 'x'),
       "head\x1A" + std::string(128, 'x') + "/data/a.exe\r\n/data/b c.exe\r\n"},
  };
  for (const Case& c : cases) {
    TempTree tree;
    tree.File("log.log", c.before);
    ASSERT_TRUE(ExportListToFile(kTwo, tree.Path("log.log")));
    EXPECT_EQ(ReadWholeFile(tree.Path("log.log")), c.after) << c.before.size() << " bytes before";
  }
}

// The lines go out in blocks of 64 KiB: a list of several blocks and a piece is written whole,
// each line once and in order, after what the file held.
TEST(ExportLog, AListOfSeveralBlocksIsWrittenWholeInOrder) {
  TempTree tree;
  PathList entries;
  std::string expected = "old\r\n";
  for (int i = 0; i < 8000; ++i) {
    const std::string path = "/data/folder " + std::to_string(i) + "/program.exe";
    entries.Append(path);
    expected += path + "\r\n";
  }
  ASSERT_GT(expected.size(), 3u * 65536);
  tree.File("log.log", "old\r\n");
  ASSERT_TRUE(ExportListToFile(entries, tree.Path("log.log")));
  const std::string log = ReadWholeFile(tree.Path("log.log"));
  EXPECT_EQ(log.size(), expected.size());
  const auto differ = std::mismatch(log.begin(), log.end(), expected.begin(), expected.end());
  EXPECT_TRUE(log == expected) << "first difference at byte " << (differ.first - log.begin());
}

TEST(ExportLog, ExportingTwiceListsEveryPathTwice) {
  TempTree tree;
  ASSERT_TRUE(ExportListToFile(kTwo, tree.Path("log.log")));
  ASSERT_TRUE(ExportListToFile(kTwo, tree.Path("log.log")));
  EXPECT_EQ(ReadWholeFile(tree.Path("log.log")),
            "/data/a.exe\r\n/data/b c.exe\r\n/data/a.exe\r\n/data/b c.exe\r\n");
}

TEST(ExportLog, FailsOnAReadOnlyFileOrAFolderThatCannotBeMade) {
  TempTree tree;
  tree.File("blocker", "a file where a folder should be");
  std::string failure;
  EXPECT_FALSE(ExportListToFile(kTwo, tree.Path("blocker/log.log"), &failure));
  // The message names the folder and gives the system's reason.
  const std::string named =
      "its folder " + platform::FolderPart(tree.Path("blocker/log.log")) + " cannot be made: ";
  EXPECT_EQ(failure.rfind(named, 0), 0u) << failure;
  EXPECT_GT(failure.size(), named.size()) << failure;
  tree.File("readonly.log", "kept");
  tree.MakeReadOnly("readonly.log");
  if (!testing::CanOpenForWriting(tree.Path("readonly.log"))) {
    EXPECT_FALSE(ExportListToFile(kTwo, tree.Path("readonly.log")));
    EXPECT_EQ(ReadWholeFile(tree.Path("readonly.log")), "kept");
  }
}

#ifndef _WIN32
// The windows' export and the command line's both come here: on POSIX the log is the same in
// any locale, and a path that is not UTF-8 is named by its escaped bytes.
TEST(ExportLog, PathsAreWrittenTheSameInEveryLocale) {
  TempTree tree;
  const PathList paths = {"/data/caf\xC3\xA9.exe", "/data/\xFF\xFE.exe"};
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  for (const char* locale : {"C", "C.UTF-8"}) {
    if (std::setlocale(LC_ALL, locale) == nullptr) continue;
    const std::string log = tree.Path(std::string("log-") + locale + ".log");
    ASSERT_TRUE(ExportListToFile(paths, log)) << locale;
    EXPECT_EQ(ReadWholeFile(log), std::string(paths[0]) + "\r\n/data/\\xFF\\xFE.exe\r\n") << locale;
  }
  std::setlocale(LC_ALL, previous.c_str());
}
#endif

// A name that could split its line or pose as another is written escaped, one line a path.
TEST(ExportLog, NamesThatWouldSplitOrReorderALineAreEscaped) {
  TempTree tree;
  const PathList paths = {"/d/new\nline.exe",
                          "/d/rtl\xE2\x80\xAE"
                          "exe.txt",
                          "/d/plain.exe"};
  ASSERT_TRUE(ExportListToFile(paths, tree.Path("log.log")));
  EXPECT_EQ(ReadWholeFile(tree.Path("log.log")),
            "/d/new\\nline.exe\r\n/d/rtl\\u202Eexe.txt\r\n/d/plain.exe\r\n");
}

TEST(ExportLog, TimestampUsesTwoDigitFieldsAndSafeSeparators) {
  std::tm t{};
  t.tm_mday = 1, t.tm_mon = 1, t.tm_year = 124, t.tm_hour = 9, t.tm_min = 5, t.tm_sec = 3;
  EXPECT_EQ(GetTimestampText(t, '/', ':'), "01-02-2024 09.05.03");
  EXPECT_EQ(ProposedLogFileName(GetTimestampText(t, '/', ':')), "Log_01-02-2024_09.05.03");
  EXPECT_EQ(ProposedLogFileName(GetTimestampText(t, '.', ':')), "Log_01.02.2024_09.05.03");
}

}  // namespace
}  // namespace tessaly
