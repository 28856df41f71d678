// The packed list of paths behind the Result list and the batches of matches: paths keep
// their bytes and order through appends, removal and clearing, and a copy stays as it was
// while the list it came from goes on.
#include "results/path_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaly {
namespace {

std::vector<std::string> Strings(const PathList& paths) {
  std::vector<std::string> strings;
  paths.ForEach([&](std::string_view path) { strings.emplace_back(path); });
  return strings;
}

TEST(PathList, PathsKeepTheirBytesAndOrderAcrossManyBlocks) {
  std::vector<std::string> expected;
  // Enough to fill the first block and several after it, folders that come back after
  // another, one path longer than a block, names without a folder, Windows paths, an empty
  // path and bytes that are no text.
  for (int i = 0; i < 40000; ++i)
    expected.push_back("/home/user/Projects/report_" + std::to_string(i / 7 % 50) + "/setup" +
                       std::to_string(i) + ".exe");
  expected.insert(expected.begin() + 1234, "/big/" + std::string(3u << 20, 'x'));
  expected.insert(expected.begin() + 5, std::string());
  expected.insert(expected.begin() + 6, "no-folder.exe");
  expected.insert(expected.begin() + 7, "C:\\Tools\\setup.exe");
  expected.insert(expected.begin() + 8, "C:\\Tools\\readme.txt");
  expected.push_back(std::string("/tmp/bad\xff\0name.exe", 18));
  PathList list;
  for (const std::string& path : expected) list.Append(path);
  ASSERT_EQ(list.Count(), expected.size());
  EXPECT_EQ(Strings(list), expected);
  EXPECT_EQ(list[7], "C:\\Tools\\setup.exe");
  EXPECT_EQ(list[expected.size() - 1], expected.back());

  // Copied in (a small list), and handed over (a list of many blocks).
  PathList appended{"/first.exe"};
  appended.Append(list);
  PathList handedOver{"/first.exe"};
  PathList batch = list;
  handedOver.Append(std::move(batch));
  EXPECT_TRUE(batch.Empty());  // NOLINT(bugprone-use-after-move): a list handed over is empty
  handedOver.Append("/last.exe");
  expected.insert(expected.begin(), "/first.exe");
  EXPECT_EQ(Strings(appended), expected);
  expected.push_back("/last.exe");
  EXPECT_EQ(Strings(handedOver), expected);
}

TEST(PathList, RemoveTakesOneEntryAndClearEmpties) {
  PathList list{"/a.exe", "/b.exe", "/c.exe"};
  list.Remove(1);
  EXPECT_EQ(Strings(list), (std::vector<std::string>{"/a.exe", "/c.exe"}));
  list.Remove(1);
  list.Remove(0);
  EXPECT_TRUE(list.Empty());
  list.Append("/d.exe");
  EXPECT_EQ(Strings(list), std::vector<std::string>{"/d.exe"});

  list.ClearKeepingRoom();
  EXPECT_TRUE(list.Empty());
  list.Append("/e.exe");
  EXPECT_EQ(Strings(list), std::vector<std::string>{"/e.exe"});
  list.Clear();
  EXPECT_TRUE(list.Empty());
}

TEST(PathList, ACopyKeepsItsPathsWhileBothGoOn) {
  PathList list{"/a.exe", "/b.exe"};
  PathList copy = list;
  // Both append after the copy was taken: neither may write over the other's paths.
  list.Append("/from-the-list.exe");
  copy.Append("/from-the-copy.exe");
  list.ClearKeepingRoom();  // the shared block is not reused
  list.Append("/after-clearing.exe");
  EXPECT_EQ(Strings(copy), (std::vector<std::string>{"/a.exe", "/b.exe", "/from-the-copy.exe"}));
  EXPECT_EQ(Strings(list), std::vector<std::string>{"/after-clearing.exe"});

  PathList moved = std::move(copy);
  EXPECT_TRUE(copy.Empty());  // NOLINT(bugprone-use-after-move): a moved list is empty
  copy.Append("/reused.exe");
  EXPECT_EQ(Strings(copy), std::vector<std::string>{"/reused.exe"});
  EXPECT_EQ(moved.Count(), 3u);
}

}  // namespace
}  // namespace tessaly
