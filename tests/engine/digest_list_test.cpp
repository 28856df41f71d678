// Digest lists: which lines are digests, comments or faults, and the look-up of a file's
// digests in a list that mixes the kinds.
#include "fileinfo/digest_list.h"

#include <gtest/gtest.h>

#include <string>

#include "fileinfo/digest_list_matcher.h"
#include "fileinfo/hex_text.h"
#include "scan/stop_signals.h"
#include "temp_tree.h"

namespace tessaly {
namespace {

using testing::TempTree;

constexpr char kAbcMd5[] = "900150983CD24FB0D6963F7D28E17F72";
constexpr char kAbcSha1[] = "A9993E364706816ABA3E25717850C26C9CD0D89D";
constexpr char kAbcSha256[] = "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD";

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

enum class Kind { None, Md5, Sha1, Sha256, Refused };

struct LineCase {
  std::string line;
  Kind kind;  // the kind it adds; None: skipped
};

TEST(DigestList, LinesAreDigestsCommentsOrFaults) {
  const std::string md5(kAbcMd5), sha1(kAbcSha1), sha256(kAbcSha256);
  const LineCase cases[] = {
      {"", Kind::None},
      {" \t ", Kind::None},
      {"# a comment", Kind::None},
      {"  # an indented comment", Kind::None},
      {md5, Kind::Md5},
      {Lower(md5) + "  /usr/bin/abc", Kind::Md5},  // the checksum tools' text mode
      {md5 + " *abc.bin", Kind::Md5},              // their binary mode
      {"\\" + md5 + "  a\\nname", Kind::Md5},      // a name they had to escape
      {sha1 + "\tanything at all", Kind::Sha1},
      {Lower(sha256.substr(0, 20)) + sha256.substr(20), Kind::Sha256},
      {"  " + sha256, Kind::Sha256},
      {sha256 + " ", Kind::Sha256},
      {md5.substr(1), Kind::Refused},            // 31 digits
      {md5 + "0", Kind::Refused},                // 33 digits
      {sha256 + "00", Kind::Refused},            // 66 digits
      {md5.substr(0, 31) + "G", Kind::Refused},  // not a hexadecimal digit
      {md5 + "x name", Kind::Refused},           // no space after the digest
      {"0x" + md5.substr(2), Kind::Refused},
      {"md5 " + md5, Kind::Refused},
      {"name  " + md5, Kind::Refused},
      {"\\", Kind::Refused},
  };
  for (const LineCase& c : cases) {
    DigestList list;
    const bool accepted = list.AddLine(c.line);
    EXPECT_EQ(accepted, c.kind != Kind::Refused) << "'" << c.line << "'";
    const DigestSet kinds = list.KindsPresent();
    EXPECT_EQ(kinds.md5, c.kind == Kind::Md5) << "'" << c.line << "'";
    EXPECT_EQ(kinds.sha1, c.kind == Kind::Sha1) << "'" << c.line << "'";
    EXPECT_EQ(kinds.sha256, c.kind == Kind::Sha256) << "'" << c.line << "'";
    EXPECT_EQ(list.Size(), c.kind == Kind::None || c.kind == Kind::Refused ? 0u : 1u);
  }
}

TEST(DigestList, TheFirstFaultyLineIsNumberedFromOne) {
  const std::string md5(kAbcMd5);
  struct Case {
    std::string text;
    std::size_t badLine;
  } cases[] = {
      {"", 0},
      {md5 + "\n# comment\n\n" + kAbcSha256 + "\n", 0},
      {md5 + "\r\n" + kAbcSha1 + "\r\n", 0},  // CR LF line ends
      {md5 + "\n# comment\n\nnot a digest\n" + md5 + "\nalso not\n", 4},
      {"nonsense", 1},
      {md5 + "\n" + md5.substr(4), 2},  // a last line without its line end
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseDigestList(c.text).badLine, c.badLine) << c.text;
  }
}

TEST(DigestList, AFileIsFoundByAnyOfItsDigestsOnTheList) {
  FileDigests abc;
  ASSERT_TRUE(ParseHex(kAbcMd5, abc.md5.emplace()));
  ASSERT_TRUE(ParseHex(kAbcSha1, abc.sha1.emplace()));
  ASSERT_TRUE(ParseHex(kAbcSha256, abc.sha256.emplace()));

  DigestListParse onlyMd5 = ParseDigestList(Lower(kAbcMd5) + "  abc\n");
  EXPECT_EQ(onlyMd5.badLine, 0u);
  EXPECT_EQ(onlyMd5.list.MatchedDigest(abc), kAbcMd5);
  DigestListParse all = ParseDigestList(std::string(kAbcMd5) + "\n" + kAbcSha1 + "\n" + kAbcSha256);
  EXPECT_EQ(all.badLine, 0u);
  EXPECT_EQ(all.list.Size(), 3u);
  EXPECT_EQ(all.list.MatchedDigest(abc), kAbcSha256);  // the strongest kind first
  // A digest that was not computed cannot match, whatever the list holds.
  FileDigests md5Only;
  md5Only.md5 = abc.md5;
  EXPECT_EQ(all.list.MatchedDigest(md5Only), kAbcMd5);
  DigestListParse other = ParseDigestList(std::string(64, '0') + "\n" + std::string(32, 'f'));
  EXPECT_EQ(other.badLine, 0u);
  EXPECT_EQ(other.list.MatchedDigest(abc), "");
}

TEST(DigestList, TheMatcherReadsFilesForTheKindsOnTheListOnly) {
  TempTree tree;
  tree.File("abc", "abc");
  tree.File("other", "other");
  tree.File("empty");
  tree.File("list", std::string("# known files\n") + kAbcSha1 +
                        "  abc\ne3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855  "
                        "empty\n");
  const LoadedDigestList loaded = LoadDigestList(tree.Path("list"));
  ASSERT_TRUE(loaded.matcher) << loaded.error;
  EXPECT_EQ(loaded.matcher->MatchedDigest(tree.Path("abc")), kAbcSha1);
  EXPECT_EQ(loaded.matcher->MatchedDigest(tree.Path("empty")),
            "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855");
  EXPECT_EQ(loaded.matcher->MatchedDigest(tree.Path("other")), "");
  EXPECT_EQ(loaded.matcher->MatchedDigest(tree.Path("missing")), "");
  {
    // As every digest of a run, none is begun while the stop signal stands.
    auto stop = RaiseStopSignal();
    ASSERT_TRUE(stop);
    EXPECT_EQ(loaded.matcher->MatchedDigest(tree.Path("abc")), "");
  }
}

TEST(DigestList, LoadingSaysWhichLineIsNotADigestOrWhyTheFileCannotBeRead) {
  TempTree tree;
  tree.File("list", std::string(kAbcMd5) + "\n\n# fine so far\nd41d8cd98f00b204e9800998ecf8427\n");
  const LoadedDigestList bad = LoadDigestList(tree.Path("list"));
  EXPECT_FALSE(bad.matcher);
  EXPECT_EQ(bad.error, tree.Path("list") + ":4: not a digest");

  const LoadedDigestList missing = LoadDigestList(tree.Path("missing"));
  EXPECT_FALSE(missing.matcher);
  EXPECT_EQ(missing.error.rfind("cannot read the digest list " + tree.Path("missing") + ": ", 0),
            0u)
      << missing.error;
}

}  // namespace
}  // namespace tessaly
