// Digest lists: which lines are digests, comments or faults, and the look-up of a file's
// digests in a list that mixes the kinds.
#include "fileinfo/digest_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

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
  EXPECT_EQ(loaded.matcher->MatchedDigest(tree.Path("abc"), {}), kAbcSha1);
  EXPECT_EQ(loaded.matcher->MatchedDigest(tree.Path("empty"), {}),
            "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855");
  EXPECT_EQ(loaded.matcher->MatchedDigest(tree.Path("other"), {}), "");
  EXPECT_EQ(loaded.matcher->MatchedDigest(tree.Path("missing"), {}), "");
  // As every digest of a run, none is begun once the run's stop is requested.
  std::stop_source stop;
  stop.request_stop();
  EXPECT_EQ(loaded.matcher->MatchedDigest(tree.Path("abc"), stop.get_token()), "");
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

  // A list larger than the memory it may take is refused as soon as that shows: a stream
  // without end among them.
  tree.File("large", std::string(kAbcMd5) + "\n" + std::string(kAbcSha1) + "\n");
  EXPECT_TRUE(LoadDigestList(tree.Path("large"), 74).matcher);
  for (const std::string& path : {tree.Path("large"), std::string("/dev/zero")}) {
    if (path == "/dev/zero" && !std::filesystem::exists(path)) continue;
    const LoadedDigestList large = LoadDigestList(path, 73);
    EXPECT_FALSE(large.matcher) << path;
    EXPECT_EQ(large.error, "cannot read the digest list " + path +
                               ": larger than the 73 bytes a list may take in memory");
  }
}

}  // namespace
}  // namespace tessaly

namespace tessaly {
namespace {

// What a list yields: each digest (upper case) with its line and description, or the line
// and problem that stopped it.
struct Yield {
  std::string digest;
  std::size_t line;
  std::string description;
  bool operator==(const Yield&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Yield& yield) {
  return out << yield.digest << "@" << yield.line << "[" << yield.description << "]";
}

struct FormatCase {
  FormatCase(const char* form, std::string text, std::vector<Yield> digests,
             std::size_t badLine = 0, std::string problem = {})
      : form(form),
        text(std::move(text)),
        digests(std::move(digests)),
        badLine(badLine),
        problem(std::move(problem)) {}
  const char* form;
  std::string text;
  std::vector<Yield> digests;  // in the order they are asked for below
  std::size_t badLine = 0;
  std::string problem;
};

std::vector<Yield> Lookup(const DigestList& list, const std::vector<Yield>& expected) {
  std::vector<Yield> found;
  for (const Yield& wanted : expected) {
    if (const ListIndicator* indicator = list.IndicatorOf(wanted.digest)) {
      found.push_back({wanted.digest, indicator->line, indicator->description});
    }
  }
  return found;
}

TEST(DigestList, EveryFormAResponderHoldsYieldsItsDigestsAndDescriptions) {
  const std::string md5(kAbcMd5), sha1(kAbcSha1), sha256(kAbcSha256);
  const std::string sha512(128, 'c');
  const FormatCase cases[] = {
      {"checksum tools, text and binary mode",
       Lower(sha256) + "  /usr/bin/abc\n" + md5 + " *abc.bin\n",
       {{sha256, 1, ""}, {md5, 2, ""}}},
      {"an escaped name", "\\" + md5 + "  a\\nname\\\\x\n", {{md5, 1, ""}}},
      {"NUL-separated, names with line ends",
       md5 + "  b" + std::string(1, '\0') + sha1 + "  two\nlines" + std::string(1, '\0'),
       {{md5, 1, ""}, {sha1, 2, ""}}},
      {"byte order mark and CR LF",
       "\xEF\xBB\xBF" + md5 + "  a\r\n" + sha1 + "\r\n",
       {{md5, 1, ""}, {sha1, 2, ""}}},
      {"lists joined with their byte order marks",
       "\xEF\xBB\xBF" + md5 + "  a\n\xEF\xBB\xBF" + sha1 + ";second list\r\n",
       {{md5, 1, ""}, {sha1, 2, "second list"}}},
      {"BSD tags",
       "SHA256 (dir/a b.exe) = " + Lower(sha256) + "\nMD5(x)= " + md5 + "\n",
       {{sha256, 1, ""}, {md5, 2, ""}}},
      {"digest;description",
       sha256 + ";Dropper, stage 2\n" + md5 + ";\n",
       {{sha256, 1, "Dropper, stage 2"}, {md5, 2, ""}}},
      {"hashdeep",
       "%%%% HASHDEEP-1.0\n%%%% size,md5,sha256,filename\n## Invoked from: /home/u\n"
       "## $ hashdeep -r .\n##\n3," +
           Lower(md5) + "," + Lower(sha256) + ",./a,b.txt\n",
       {{md5, 6, ""}, {sha256, 6, ""}}},
      {"CSV with a header, quoted description",
       "# exported list\n\"first_seen\",\"sha256_hash\",\"md5_hash\",\"signature\"\n"
       "\"2024-01-01\",\"" +
           sha256 + "\",\"" + md5 + "\",\"Agent, \"\"Tesla\"\"\"\n",
       {{sha256, 3, "Agent, \"Tesla\""}, {md5, 3, "Agent, \"Tesla\""}}},
      {"semicolon CSV with a name column",
       "Name;SHA-1\nabc.exe;" + sha1 + "\n",
       {{sha1, 2, "abc.exe"}}},
      {"a hash column of mixed kinds",
       "hash\r\n" + md5 + "\r\n" + sha256 + "\r\n",
       {{md5, 2, ""}, {sha256, 3, ""}}},
      {"STIX 2.1 bundle",
       "\xEF\xBB\xBF{\"type\": \"bundle\", \"id\": \"bundle--1\", \"objects\": ["
       "{\"type\": \"identity\", \"name\": \"CERT\"},"
       "{\"type\": \"indicator\", \"id\": \"indicator--a\", \"name\": \"Loader\", "
       "\"pattern\": \"[file:hashes.'SHA-256' = '" +
           Lower(sha256) +
           "' OR "
           "file:hashes.MD5 = '" +
           md5 +
           "']\", \"pattern_type\": \"stix\"},"
           "{\"type\": \"indicator\", \"id\": \"indicator--b\", \"name\": \"Fuzzy\", "
           "\"pattern\": \"[file:hashes.SSDEEP = '3:abc:def']\"},"
           "{\"type\": \"indicator\", \"id\": \"indicator--c\", \"description\": \"Beacon\", "
           "\"pattern\": \"[file:hashes.'SHA-1' = '" +
           sha1 + "']\"}]}",
       {{sha256, 0, "Loader"}, {md5, 0, "Loader"}, {sha1, 0, "Beacon"}}},
      {"an empty list", "", {}},
      {"only comments and blank lines", "# none yet\n\n   \n", {}},
      {"SHA-512 on a line",
       md5 + "\n" + sha512 + "  big\n",
       {},
       2,
       "a SHA-512 digest, which cannot be looked for (only MD5, SHA-1 and SHA-256)"},
      {"SHA-512 as a BSD tag",
       "SHA512 (x) = " + sha512 + "\n",
       {},
       1,
       "a SHA512 digest, which cannot be looked for (only MD5, SHA-1 and SHA-256)"},
      {"SHA-512 in a CSV",
       "sha256,name\n" + sha512 + ",x\n",
       {},
       2,
       "a SHA-512 digest, which cannot be looked for (only MD5, SHA-1 and SHA-256)"},
      {"garbage after digests", md5 + "\nthis is no list\n", {}, 2, "not a digest"},
      // A NUL byte that does not end every record is damage: each line is still one record.
      {"a NUL after a line of junk",
       md5 + "  a\n" + sha1 + "  b\n" + sha256 + "  c\n" + md5 + "  d\njunk" + std::string(1, '\0'),
       {},
       5,
       "a NUL byte in a list whose lines end with line feeds"},
      {"a NUL in a remark at the top",
       "# made by" + std::string(1, '\0') + "a tool\n" + md5 + "  a\n" + sha1 + "  b\n",
       {},
       1,
       "a NUL byte in a list whose lines end with line feeds"},
      {"NUL-ended records after a line end",
       md5 + "  a\n" + sha1 + "  b" + std::string(1, '\0') + sha256 + std::string(1, '\0'),
       {},
       2,
       "a NUL byte in a list whose lines end with line feeds"},
      {"a record without its NUL at the end",
       md5 + std::string(1, '\0') + sha1 + "\n",
       {},
       1,
       "a NUL byte in a list whose lines end with line feeds"},
      {"a CSV row without a digest", "md5,name\n,x\n", {}, 2, "not a digest"},
      {"a BSD tag whose digest is too short", "SHA1 (x) = " + md5 + "\n", {}, 1, "not a digest"},
      {"JSON that is no bundle",
       "{\"type\": \"report\"}",
       {},
       0,
       "not a digest list: a JSON document that is no STIX bundle"},
      {"broken JSON",
       "{\"type\": ",
       {},
       0,
       "not a digest list: a JSON document that cannot be read"},
      {"SHA-512 in a STIX pattern",
       "{\"type\": \"indicator\", \"id\": \"indicator--d\", \"pattern\": "
       "\"[file:hashes.'SHA-512' = '" +
           sha512 + "']\"}",
       {},
       0,
       "indicator indicator--d: SHA-512 digests cannot be looked for (only MD5, SHA-1 and "
       "SHA-256)"},
  };
  for (const FormatCase& c : cases) {
    const DigestListParse parse = ParseDigestList(c.text);
    EXPECT_EQ(parse.badLine, c.badLine) << c.form;
    EXPECT_EQ(parse.problem, c.problem) << c.form;
    if (!c.problem.empty()) continue;
    EXPECT_EQ(parse.list.Size(), c.digests.size()) << c.form;
    EXPECT_EQ(Lookup(parse.list, c.digests), c.digests) << c.form;
  }
}

TEST(DigestList, ADigestListedTwiceKeepsItsFirstEntry) {
  const DigestListParse parse =
      ParseDigestList(std::string(kAbcMd5) + ";first\n" + Lower(kAbcMd5) + ";second\n");
  ASSERT_EQ(parse.list.Size(), 1u);
  const ListIndicator* indicator = parse.list.IndicatorOf(kAbcMd5);
  ASSERT_NE(indicator, nullptr);
  EXPECT_EQ(indicator->line, 1u);
  EXPECT_EQ(indicator->description, "first");
}

TEST(DigestList, AListWithoutADigestIsRefusedByName) {
  TempTree tree;
  tree.File("empty", "\xEF\xBB\xBF\r\n# nothing\r\n");
  const LoadedDigestList empty = LoadDigestList(tree.Path("empty"));
  EXPECT_FALSE(empty.matcher);
  EXPECT_EQ(empty.error, "no digests in " + tree.Path("empty"));
}

}  // namespace
}  // namespace tessaly
