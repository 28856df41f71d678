// A file larger than 4 GiB read to its end. It takes seconds, so it has a label of its own
// ("large") and can be left out with ctest -LE large.
#include <gtest/gtest.h>

#include <string>

#include "digest_text.h"
#include "fileinfo/file_hashes.h"
#include "temp_tree.h"

namespace tessaly {
namespace {

using testing::TempTree;

constexpr std::size_t kPiece = 1048576;

// Sparse, so it costs no disk; the bytes after the 4 GiB mark differ from those at the start,
// so a reading whose offset wrapped at 32 bits would give another digest.
TEST(FileHashesLarge, AFileOverFourGibIsReadToItsEnd) {
  TempTree tree;
  const std::int64_t size = (std::int64_t{4} << 30) + kPiece + 3;
  tree.SizedFile("big", size);
  std::string start(1024, '\0');
  for (std::size_t i = 0; i < start.size(); ++i) start[i] = static_cast<char>(i & 0xFF);
  tree.WriteAt("big", 0, start);
  tree.WriteAt("big", std::int64_t{4} << 30, "past four GiB");
  // Computed by an independent implementation over the same bytes.
  EXPECT_EQ(GetFileHashes(tree.Path("big"), false), "83E7767648FB04BBB3A503C03D5A2DEF");
  EXPECT_EQ(testing::Sha1Text(tree.Path("big")), "62229AECE76BC2E7EBEA7D72250222A193126464");
}

}  // namespace
}  // namespace tessaly
