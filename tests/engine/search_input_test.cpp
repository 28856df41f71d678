#include "scan/search_input.h"

#include <gtest/gtest.h>

#include "temp_tree.h"

namespace tessaly {
namespace {

TEST(SearchInput, FirstFailureInOrderIsReported) {
  testing::TempTree tree;
  struct Case {
    std::string folder, mask, pattern, message;
  };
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

TEST(SearchInput, FileIsNoFolderButALinkToAFolderIs) {
  testing::TempTree tree;
  tree.File("plain.txt");
  tree.Folder("real");
  tree.Link("link", "real");
  EXPECT_EQ(CheckSearchInputs(tree.Path("plain.txt"), "*", "*").error, SearchInputError::FolderMissing);
  EXPECT_EQ(CheckSearchInputs(tree.Path("link"), "*", "*").error, SearchInputError::None);
}

TEST(SearchInput, CapturedFolderEndsWithOneSeparator) {
  EXPECT_EQ(CaptureScanRequest("/data", "*", SearchType::Filename, "*").Folder, "/data/");
  EXPECT_EQ(CaptureScanRequest("/data/", "*", SearchType::Filename, "*").Folder, "/data/");
  EXPECT_EQ(CaptureScanRequest("/", "*", SearchType::Filename, "*").Folder, "/");
  // the mask keeps its blanks
  EXPECT_EQ(CaptureScanRequest("/", " *.exe ", SearchType::Filename, "*").FileMask, " *.exe ");
}

}  // namespace
}  // namespace tessaly
