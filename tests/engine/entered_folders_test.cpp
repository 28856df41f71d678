// The guard against entering a folder twice: a folder is known again by its identity, however
// it is reached, and one whose identity the system cannot tell is never turned away.
#include "scan/entered_folders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaly {
namespace {

platform::FolderIdentity Numbers(std::uint64_t volume, std::uint64_t index,
                                 std::uint64_t indexHigh = 0) {
  platform::FolderIdentity identity;
  identity.known = true;
  identity.volume = volume;
  identity.index = index;
  identity.indexHigh = indexHigh;
  return identity;
}

platform::FolderIdentity FinalPath(const std::string& path) {
  platform::FolderIdentity identity = Numbers(0, 0);
  identity.finalPath = path;
  return identity;
}

TEST(EnteredFolders, LetsEachFolderInOnce) {
  struct Step {
    const char* what;
    platform::FolderIdentity identity;
    bool entered;
  };
  const std::vector<Step> steps{
      {"a folder", Numbers(1, 10), true},
      {"the same folder again, by another way", Numbers(1, 10), false},
      {"the same number on another volume", Numbers(2, 10), true},
      {"another upper half of the file identifier", Numbers(1, 10, 7), true},
      {"that one again", Numbers(1, 10, 7), false},
      {"a folder known by its final path", FinalPath("c:\\tree\\x"), true},
      {"that path again", FinalPath("c:\\tree\\x"), false},
      {"another final path on the same numbers", FinalPath("c:\\tree\\y"), true},
      {"a folder the system could not tell", platform::FolderIdentity{}, true},
      {"and again: it cannot be recognised", platform::FolderIdentity{}, true},
  };
  EnteredFolders entered;
  for (const Step& step : steps) EXPECT_EQ(entered.Enter(step.identity), step.entered) << step.what;
}

}  // namespace
}  // namespace tessaly
