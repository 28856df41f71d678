// The digest texts of real files: sizes at the piece edge, files of length zero, files that
// cannot be read, and the stop and close signals.
#include "fileinfo/file_hashes.h"

#include <gtest/gtest.h>

#include <string>

#include "digest_text.h"
#include "fileinfo/hex_text.h"
#include "fileinfo/md5.h"
#include "fileinfo/sha1.h"
#include "fileinfo/sha256.h"
#include "scan/stop_signals.h"
#include "temp_tree.h"

namespace tessaly {
namespace {

using testing::TempTree;

// The sizes under test are built from this number, 1 MiB. It is written out here and not taken
// from platform::kPreferredPieceSize, so these sizes stay put if that constant is changed.
constexpr std::size_t kPiece = 1048576;
// The digests of no input at all. They are in upper case because the texts are compared character
// by character with what UpperHex produces.
constexpr char kEmptyMd5[] = "D41D8CD98F00B204E9800998ECF8427E";
constexpr char kEmptySha1[] = "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709";

// Bytes that differ from piece to piece. i * 7 alone repeats every 256 bytes, so all full pieces
// would be alike and a piece read twice or out of turn would go unnoticed. The i / 4093 term
// breaks that: offset 3325 holds 235 in the first piece, but 236 in the second, where i is 1051901
// and the quotient 257.
std::string Patterned(std::size_t size) {
  std::string data(size, '\0');
  for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 7 + i / 4093) & 0xFF);
  return data;
}

// The digests of the content computed in memory in one run, without the file reading.
std::string ExpectedText(const std::string& content, bool wantSha1) {
  Md5 md5;
  md5.Feed(content.data(), content.size());
  std::string text = UpperHex(md5.Finish());
  if (wantSha1) {
    // The engine is named outright, so the expected value does not depend on which one the file
    // reading uses.
    Sha1 sha1(Sha1::Engine::Portable);
    sha1.Feed(content.data(), content.size());
    text += "*" + UpperHex(sha1.Finish());
  }
  return text;
}

TEST(FileHashes, FilesAroundThePieceSizeGiveTheDigestsOfTheirWholeContent) {
  TempTree tree;
  // One byte, one short of a piece, exactly one piece, one byte into the second, and two pieces
  // with a tail of 65 bytes, which is one more than the 64-byte block these digests work in.
  for (const std::size_t size : {std::size_t{1}, kPiece - 1, kPiece, kPiece + 1, 2 * kPiece + 65}) {
    const std::string content = Patterned(size);
    tree.File("f", content);
    EXPECT_EQ(GetFileHashes(tree.Path("f"), false), ExpectedText(content, false)) << size;
    EXPECT_EQ(GetFileHashes(tree.Path("f"), true), ExpectedText(content, true)) << size;
  }
}

// SHA-256 on its own and beside the other two in one reading, around the piece edges.
TEST(FileHashes, Sha256OfFilesAroundThePieceSizeIsTheDigestOfTheirWholeContent) {
  TempTree tree;
  for (const std::size_t size :
       {std::size_t{0}, std::size_t{1}, kPiece - 1, kPiece, kPiece + 1, 2 * kPiece + 65}) {
    const std::string content = Patterned(size);
    tree.File("f", content);
    Sha256 sha256(ShaEngine::Portable);
    sha256.Feed(content.data(), content.size());
    const std::string expected = UpperHex(sha256.Finish());
    EXPECT_EQ(testing::Sha256Text(tree.Path("f")), expected) << size;
    // Asking for all three at once must give the same values as asking for each alone, so no
    // digest may miss or repeat a piece because others are fed beside it.
    const auto all =
        ComputeFileDigests(tree.Path("f"), {.md5 = true, .sha1 = true, .sha256 = true});
    ASSERT_TRUE(all) << size;
    EXPECT_EQ(UpperHex(*all->sha256), expected) << size;
    EXPECT_EQ(UpperHex(*all->md5) + "*" + UpperHex(*all->sha1), ExpectedText(content, true))
        << size;
  }
  EXPECT_EQ(testing::Sha256Text(tree.Path("missing")), "");
  // "f" still holds the last content of the loop, 2097217 bytes, so the empty text here comes from
  // the stop request and not from a file that is absent.
  std::stop_source stop;
  stop.request_stop();
  EXPECT_EQ(testing::Sha256Text(tree.Path("f"), stop.get_token()), "");
}

TEST(FileHashes, WithSha1TheTextIsMd5StarSha1) {
  TempTree tree;
  tree.File("abc", "abc");
  const std::string both = GetFileHashes(tree.Path("abc"), true);
  // 32 hex digits of MD5, the star, and 40 of SHA-1: 32 + 1 + 40 = 73. The star is therefore at
  // index 32 and the SHA-1 begins at 33.
  ASSERT_EQ(both.size(), 73u);
  EXPECT_EQ(both[32], '*');
  EXPECT_EQ(both.substr(0, 32), GetFileHashes(tree.Path("abc"), false));
  EXPECT_EQ(both, "900150983CD24FB0D6963F7D28E17F72*A9993E364706816ABA3E25717850C26C9CD0D89D");
  // The search is given the digest it compares alone, from a reading that computes only it.
  EXPECT_EQ(testing::Sha1Text(tree.Path("abc")), both.substr(33));
  EXPECT_EQ(testing::Md5Text(tree.Path("abc")), both.substr(0, 32));
}

TEST(FileHashes, AFileOfLengthZeroHasTheDigestOfEmptyInput) {
  TempTree tree;
  tree.File("empty");
  // Length zero is a successful reading, so it must not be reported with the empty text that
  // stands for failure.
  EXPECT_EQ(GetFileHashes(tree.Path("empty"), false), kEmptyMd5);
  EXPECT_EQ(GetFileHashes(tree.Path("empty"), true), std::string(kEmptyMd5) + "*" + kEmptySha1);
}

TEST(FileHashes, WhatCannotBeReadGivesTheEmptyText) {
  TempTree tree;
  tree.Folder("folder");
  for (const char* name : {"missing", "folder"}) {
    EXPECT_EQ(GetFileHashes(tree.Path(name), false), "") << name;
    EXPECT_EQ(GetFileHashes(tree.Path(name), true), "") << name;
    EXPECT_EQ(testing::Sha1Text(tree.Path(name)), "") << name;
  }
  EXPECT_EQ(GetFileHashes("", false), "");
}

TEST(FileHashes, AStoppedRunsDigestsAreEmptyButALookUpIsComputedWhateverSignalStands) {
  TempTree tree;
  tree.File("abc", "abc");
  const std::string both = GetFileHashes(tree.Path("abc"), true);
  std::stop_source stopped;
  // The stop is requested before any of the calls, so each of them starts with a token that is
  // already stopped.
  stopped.request_stop();
  EXPECT_EQ(GetFileHashes(tree.Path("abc"), false, stopped.get_token()), "");
  EXPECT_EQ(GetFileHashes(tree.Path("abc"), true, stopped.get_token()), "");
  EXPECT_EQ(testing::Sha1Text(tree.Path("abc"), stopped.get_token()), "");
  EXPECT_EQ(testing::Md5Text(tree.Path("abc"), stopped.get_token()), "");
  EXPECT_EQ(testing::Sha256Text(tree.Path("abc"), stopped.get_token()), "");
  EXPECT_FALSE(ComputeFileDigests(tree.Path("abc"), {.md5 = true}, stopped.get_token()));
  for (const bool stop : {true, false}) {
    // The signal object lives until the end of the pass, so the look-up below runs while it is
    // held.
    auto signal = stop ? RaiseStopSignal() : RaiseCloseSignal();
    ASSERT_TRUE(signal) << stop;
    // A look-up of one file, outside a run, is computed whatever signal stands.
    EXPECT_EQ(GetFileHashesOutsideRun(tree.Path("abc"), true), both) << stop;
  }
  // Both signal objects are out of scope and this token's source was never asked to stop, so the
  // ordinary reading is expected to give the full text again.
  EXPECT_EQ(GetFileHashes(tree.Path("abc"), true, std::stop_source().get_token()), both);
}

}  // namespace
}  // namespace tessaly
