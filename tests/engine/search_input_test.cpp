/*
 * Checks how the search's inputs are judged and then captured into a request. CheckSearchInputs
 * looks at the folder, then the mask, then the pattern, and tells only the first failure.
 * CaptureScanRequest is tested apart from it, on paths that need not exist.
 */
#include "scan/search_input.h"

#include <gtest/gtest.h>

#include "platform/path_rules.h"
#include "temp_tree.h"

namespace tessaly {
namespace {

TEST(SearchInput, FirstFailureInOrderIsReported) {
  testing::TempTree tree;
  struct Case {
    std::string folder, mask, pattern, message;
  };
  // The first row fails on all three inputs and the third on mask and pattern, so they pin the
  // order. In '[abc' the reported position 5 is one past the four characters, where the closing
  // bracket was still awaited.
  const Case cases[] = {
      {"", "", "", kFolderMissingMessage},
      {tree.Path("nowhere"), "*.exe", "*", kFolderMissingMessage},
      {tree.Root(), " \t ", "", kFileMaskMissingMessage},
      {tree.Root(), " *.exe ", "  ", kSearchStringMissingMessage},
      {tree.Root(), "*.exe", "[abc", "'[abc' is an invalid mask at (5)"},
      {tree.Root(), "*.exe", "*", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckSearchInputs(c.folder, c.mask, c.pattern).message, c.message) << c.folder;
  }
}

TEST(SearchInput, FileIsNoFolder) {
  testing::TempTree tree;
  tree.File("plain.txt");
  tree.Folder("real");
  EXPECT_EQ(CheckSearchInputs(tree.Path("plain.txt"), "*", "*").error,
            SearchInputError::FolderMissing);
  EXPECT_EQ(CheckSearchInputs(tree.Path("real"), "*", "*").error, SearchInputError::None);
}

#ifndef _WIN32
TEST(SearchInput, LinkToAFolderIsAFolder) {
  testing::TempTree tree;
  tree.Folder("real");
  tree.Link("link", "real");
  // The link itself exists but its target does not, so the check has to follow links to call this
  // folder missing.
  tree.Link("dangling", "missing");
  EXPECT_EQ(CheckSearchInputs(tree.Path("link"), "*", "*").error, SearchInputError::None);
  EXPECT_EQ(CheckSearchInputs(tree.Path("dangling"), "*", "*").error,
            SearchInputError::FolderMissing);
}
#endif

TEST(SearchInput, CapturedFolderEndsWithOneSeparator) {
  const std::string sep(1, platform::kPathSeparator);
  const std::string data = (sep == "/" ? "/" : "C:\\") + std::string("data");
  const std::string root = sep == "/" ? "/" : "C:\\";
  EXPECT_EQ(CaptureScanRequest(data, "*", SearchType::Filename, "*").folder, data + sep);
  EXPECT_EQ(CaptureScanRequest(data + sep, "*", SearchType::Filename, "*").folder, data + sep);
  // A root already ends with its separator and must not gain a second.
  EXPECT_EQ(CaptureScanRequest(root, "*", SearchType::Filename, "*").folder, root);
  // the mask keeps its blanks
  EXPECT_EQ(CaptureScanRequest(root, " *.exe ", SearchType::Filename, "*").fileMask, " *.exe ");
}

}  // namespace
}  // namespace tessaly
