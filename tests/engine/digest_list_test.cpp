// Digest lists: which lines are digests, comments or faults, and the look-up of a file's
// digests in a list that mixes the kinds.
#include "fileinfo/digest_list.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "fileinfo/digest_list_decoding.h"
#include "fileinfo/digest_list_matcher.h"
#include "fileinfo/hex_text.h"
#include "platform/unicode_codec.h"
#include "scan/stop_signals.h"
#include "temp_tree.h"

namespace tessaly {
namespace {

using testing::TempTree;

// All three constants are digests of the same three bytes, "abc", so a temporary file holding that
// text must match whichever of them a list names. They are written in upper case because that is
// how the look-ups are expected to return a digest, whatever case the list used.
constexpr char kAbcMd5[] = "900150983CD24FB0D6963F7D28E17F72";
constexpr char kAbcSha1[] = "A9993E364706816ABA3E25717850C26C9CD0D89D";
constexpr char kAbcSha256[] = "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD";

// Takes its text by value, so a caller's constant stays as it is. The cast to unsigned char is
// needed because std::tolower is undefined for a negative char, which a byte above 0x7F can be.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// None and Refused both leave the list empty. They differ only in what AddLine returns: true for a
// line that may be skipped, false for a faulty one.
enum class Kind { None, Md5, Sha1, Sha256, Refused };

struct LineCase {
  std::string line;
  Kind kind;  // the kind it adds; None: skipped
};

// The kind follows from the number of hexadecimal digits: 32, 40 or 64. The cases sit close to
// those lengths on purpose: 31 and 33 digits are refused, as are 32 digits with an "x" straight
// after them, while a space, a tab or the end of the line closes a digest properly.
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
    // A new list for each line keeps the cases apart: the kinds present and the size then speak of
    // this line alone, and the size can only be 0 or 1.
    DigestList list;
    const bool accepted = list.AddLine(c.line);
    EXPECT_EQ(accepted, c.kind != Kind::Refused) << "'" << c.line << "'";
    // All three flags are compared, not just the expected one, so a digest filed under a second
    // kind as well would fail here.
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
    // Only the line number is checked here; the wording of the problem is compared in the tests
    // that go through ExpectYield.
    EXPECT_EQ(ParseDigestList(c.text).badLine, c.badLine) << c.text;
  }
}

TEST(DigestList, AFileIsFoundByAnyOfItsDigestsOnTheList) {
  // Each emplace creates the digest's storage and hands ParseHex a reference to fill. ASSERT is
  // used because the look-ups below mean nothing if one of the three was not parsed.
  FileDigests abc;
  ASSERT_TRUE(ParseHex(kAbcMd5, abc.md5.emplace()));
  ASSERT_TRUE(ParseHex(kAbcSha1, abc.sha1.emplace()));
  ASSERT_TRUE(ParseHex(kAbcSha256, abc.sha256.emplace()));

  // The list is in lower case and the expected match in upper case, so this also checks that the
  // comparison is of values, not of spelling.
  DigestListParse onlyMd5 = ParseDigestList(Lower(kAbcMd5) + "  abc\n");
  EXPECT_EQ(onlyMd5.badLine, 0u);
  EXPECT_EQ(onlyMd5.list.MatchedDigest(abc), kAbcMd5);
  // The last digest has no line end after it and must still be counted, hence the size of 3 below.
  DigestListParse all = ParseDigestList(std::string(kAbcMd5) + "\n" + kAbcSha1 + "\n" + kAbcSha256);
  EXPECT_EQ(all.badLine, 0u);
  EXPECT_EQ(all.list.Size(), 3u);
  EXPECT_EQ(all.list.MatchedDigest(abc), kAbcSha256);  // the strongest kind first
  // A digest that was not computed cannot match, whatever the list holds.
  FileDigests md5Only;
  // The list still holds all three digests, but only the MD5 is known for this file. The look-up
  // has to pass over the missing SHA-256 and SHA-1 and go on to the MD5 instead of giving up.
  md5Only.md5 = abc.md5;
  EXPECT_EQ(all.list.MatchedDigest(md5Only), kAbcMd5);
  // Both lines are well formed, 64 digits for a SHA-256 and 32 for an MD5, so the list has entries
  // of two kinds the file also has. The empty result therefore comes from comparing values, not
  // from a lack of candidates.
  DigestListParse other = ParseDigestList(std::string(64, '0') + "\n" + std::string(32, 'f'));
  EXPECT_EQ(other.badLine, 0u);
  EXPECT_EQ(other.list.MatchedDigest(abc), "");
}

// A match carries its entry, so that no front end looks the digest up again or guesses its
// kind from its length.
TEST(DigestList, AMatchedDigestsEntryTellsItsKindLineAndDescription) {
  // The text after the semicolon becomes the description. The third line has no semicolon, so its
  // description is expected to be empty.
  const DigestListParse parse = ParseDigestList(Lower(kAbcMd5) + ";the md5 one\n" + kAbcSha1 +
                                                ";the sha1 one\n" + kAbcSha256 + "\n");
  ASSERT_FALSE(parse.Failed()) << parse.problem;
  struct Case {
    std::string digest;
    SearchType kind;
    std::size_t line;
    const char* description;
  };
  // The type is spelled out for each element because a range-for cannot deduce one from bare
  // nested braces. The list lives until the loop ends, so binding by reference is valid.
  for (const Case& c : {Case{kAbcMd5, SearchType::MD5, 1, "the md5 one"},
                        Case{kAbcSha1, SearchType::SHA1, 2, "the sha1 one"},
                        Case{kAbcSha256, SearchType::SHA256, 3, ""}}) {
    const std::optional<ListEntry> entry = parse.list.EntryOf(c.digest);
    // ASSERT ends the test here when the entry is missing; the lines below dereference the
    // optional and may not run on an empty one.
    ASSERT_TRUE(entry) << c.digest;
    EXPECT_EQ(entry->digest, c.digest);
    EXPECT_EQ(entry->kind, c.kind) << c.digest;
    EXPECT_EQ(entry->line, c.line) << c.digest;
    EXPECT_EQ(entry->description, c.description) << c.digest;
  }
  // 32 digits make this a well-formed MD5 that the list lacks, so the optional must come back
  // empty.
  EXPECT_FALSE(parse.list.EntryOf(std::string(32, 'F')));
}

TEST(DigestList, TheMatcherReadsFilesForTheKindsOnTheListOnly) {
  TempTree tree;
  tree.File("abc", "abc");
  tree.File("other", "other");
  // An empty file still has a digest: the list below names the SHA-256 of zero bytes, so "empty"
  // must match like a file with content.
  tree.File("empty");
  // The list holds a SHA-1 and a SHA-256 but no MD5. "abc" can match only through the first and
  // "empty" only through the second, so the matcher has to compute both kinds.
  tree.File("list", std::string("# known files\n") + kAbcSha1 +
                        "  abc\ne3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855  "
                        "empty\n");
  const LoadedDigestList loaded = LoadDigestList(tree.Path("list"));
  ASSERT_TRUE(loaded.matcher) << loaded.error;
  EXPECT_EQ(loaded.matcher->MatchedDigest(tree.Path("abc"), {}).value, kAbcSha1);
  EXPECT_EQ(loaded.matcher->MatchedDigest(tree.Path("empty"), {}).value,
            "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855");
  EXPECT_EQ(loaded.matcher->MatchedDigest(tree.Path("other"), {}).value, "");
  // A file that cannot be opened gives the same empty value as one that is not on the list; a
  // caller cannot tell the two apart by the value.
  EXPECT_EQ(loaded.matcher->MatchedDigest(tree.Path("missing"), {}).value, "");
  // As every digest of a run, none is begun once the run's stop is requested.
  std::stop_source stop;
  // The stop is requested before the call, and "abc" did match above with a default token. The
  // empty value below can therefore only come from the stop.
  stop.request_stop();
  EXPECT_EQ(loaded.matcher->MatchedDigest(tree.Path("abc"), stop.get_token()).value, "");
}

TEST(DigestList, LoadingSaysWhichLineIsNotADigestOrWhyTheFileCannotBeRead) {
  TempTree tree;
  tree.File("list", std::string(kAbcMd5) + "\n\n# fine so far\nd41d8cd98f00b204e9800998ecf8427\n");
  const LoadedDigestList bad = LoadDigestList(tree.Path("list"));
  EXPECT_FALSE(bad.matcher);
  EXPECT_EQ(bad.error, tree.Path("list") + ":4: not a digest");

  const LoadedDigestList missing = LoadDigestList(tree.Path("missing"));
  EXPECT_FALSE(missing.matcher);
  // rfind with position 0 finds the text only at the start, so this tests for a prefix. What
  // follows the colon is the reason the file could not be read, and its wording is left open here.
  EXPECT_EQ(missing.error.rfind("cannot read the digest list " + tree.Path("missing") + ": ", 0),
            0u)
      << missing.error;

  // A list larger than the memory it may take is refused as soon as that shows: a stream
  // without end among them.
  tree.File("large", std::string(kAbcMd5) + "\n" + std::string(kAbcSha1) + "\n");
  // The file is 32 + 1 + 40 + 1 = 74 bytes long. A bound of 74 is accepted and 73 is refused
  // below, which pins the bound as inclusive.
  EXPECT_TRUE(LoadDigestList(tree.Path("large"), 74).matcher);
  for (const std::string& path : {tree.Path("large"), std::string("/dev/zero")}) {
    // The device does not exist on every platform, so its case is skipped where it is missing.
    // Where it exists it never ends, and the loader must stop at the bound instead of reading on
    // for an end of file.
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
  // Counted from 1; 0 stands for an entry from a JSON document, where the tests expect no line
  // number.
  std::size_t line;
  std::string description;
  bool operator==(const Yield&) const = default;
};

// Lets a failed comparison print readable entries such as DIGEST@2[Loader] in place of raw bytes.
// It has to stay in the namespace of Yield for the test library to find it.
std::ostream& operator<<(std::ostream& out, const Yield& yield) {
  return out << yield.digest << "@" << yield.line << "[" << yield.description << "]";
}

struct FormatCase {
  // The last two arguments describe a fault and default to none, so a case that reads well can
  // stop after its digests. A case that expects a fault gives an empty list of digests, since
  // ExpectYield does not look at them then.
  FormatCase(const char* form, std::string text, std::vector<Yield> digests,
             std::size_t badLine = 0, std::string problem = {})
      : form(form),
        text(std::move(text)),
        digests(std::move(digests)),
        badLine(badLine),
        problem(std::move(problem)) {}
  const char* form;
  std::string text;
  // The order matters for the comparison, because Lookup builds its result in this order. It need
  // not be the order in the list.
  std::vector<Yield> digests;  // in the order they are asked for below
  std::size_t badLine = 0;
  std::string problem;
};

// Asks the list for each expected digest and collects what it stores for it. A missing digest is
// left out, which makes the result shorter than the expected vector and so unequal to it. A digest
// that the list holds beyond the expected ones goes unnoticed here; the caller has to compare the
// sizes too.
std::vector<Yield> Lookup(const DigestList& list, const std::vector<Yield>& expected) {
  std::vector<Yield> found;
  for (const Yield& wanted : expected) {
    if (const ListIndicator* indicator = list.IndicatorOf(wanted.digest)) {
      found.push_back({wanted.digest, indicator->line, indicator->description});
    }
  }
  return found;
}

// Checks a list's outcome: its fault, or else exactly its digests with their lines and
// descriptions. True when the list was read without a fault.
bool ExpectYield(const DigestListParse& parse, const char* form, const std::vector<Yield>& digests,
                 std::size_t badLine, const std::string& problem) {
  EXPECT_EQ(parse.badLine, badLine) << form;
  EXPECT_EQ(parse.problem, problem) << form;
  // The expected problem decides, not the parsed one: a case that expects a fault is finished once
  // line and wording agree, and its list is not examined.
  if (!problem.empty()) return false;
  // The size finds entries that should not be there and Lookup finds those that are missing or
  // carry the wrong line or description. Only together do they show that the list holds exactly
  // these digests.
  EXPECT_EQ(parse.list.Size(), digests.size()) << form;
  EXPECT_EQ(Lookup(parse.list, digests), digests) << form;
  return true;
}

TEST(DigestList, EveryFormAResponderHoldsYieldsItsDigestsAndDescriptions) {
  const std::string md5(kAbcMd5), sha1(kAbcSha1), sha256(kAbcSha256);
  // Not digests of real data, just text of the right length and alphabet: 128 hexadecimal digits
  // are read as a SHA-512. The two letters keep the entries distinct.
  const std::string sha512(128, 'C'), sha512b(128, 'D');
  const FormatCase cases[] = {
      {"checksum tools, text and binary mode",
       Lower(sha256) + "  /usr/bin/abc\n" + md5 + " *abc.bin\n",
       {{sha256, 1, ""}, {md5, 2, ""}}},
      {"an escaped name", "\\" + md5 + "  a\\nname\\\\x\n", {{md5, 1, ""}}},
      {"NUL-separated, names with line ends",
       md5 + "  b" + std::string(1, '\0') + sha1 + "  two\nlines" + std::string(1, '\0'),
       {{md5, 1, ""}, {sha1, 2, ""}}},
      // `md5sum -z ... > list; echo >> list`: a line end after the last record.
      {"NUL-separated, a line end after the last record",
       md5 + "  a" + std::string(1, '\0') + sha1 + "  b" + std::string(1, '\0') + "\n",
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
      {"hashdeep, a name with a comma and a name that opens with a double quote",
       "%%%% HASHDEEP-1.0\n%%%% size,md5,filename\n3," + Lower(md5) + ",/srv/a, b.txt\n5," +
           std::string(32, 'e') + ",\"quoted name.txt\n",
       {{md5, 3, ""}, {std::string(32, 'E'), 4, ""}}},
      {"CSV with a header, quoted description",
       "# exported list\n\"first_seen\",\"sha256_hash\",\"md5_hash\",\"signature\"\n"
       "\"2024-01-01\",\"" +
           sha256 + "\",\"" + md5 + "\",\"Agent, \"\"Tesla\"\"\"\n",
       {{sha256, 3, "Agent, \"Tesla\""}, {md5, 3, "Agent, \"Tesla\""}}},
      {"CSV with name columns on both sides of the description",
       "file_name,sha256_hash,signature,path\nabc.exe," + sha256 + ",Loader,/tmp/abc.exe\n",
       {{sha256, 2, "Loader"}}},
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
      {"SHA-512 on a line, in a BSD tag and in a CSV column",
       md5 + "\n" + sha512 + "  big\nSHA512 (x) = " + Lower(sha512b) + "\n",
       {{md5, 1, ""}, {sha512, 2, ""}, {sha512b, 3, ""}}},
      {"SHA-512 in a CSV", "sha-512,name\n" + sha512 + ",x\n", {{sha512, 2, "x"}}},
      {"SHA-384 on a line",
       md5 + "\n" + std::string(96, 'e') + "  big\n",
       {},
       2,
       "a SHA-384 digest, which cannot be looked for (only MD5, SHA-1, SHA-256 and SHA-512)"},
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
       {{sha512, 0, ""}}},
  };
  for (const FormatCase& c : cases) {
    // The result is not needed here, as nothing further is checked for a case that was read.
    ExpectYield(ParseDigestList(c.text), c.form, c.digests, c.badLine, c.problem);
  }
}

// What a reading passed over on purpose.
struct Passed {
  // The counts start at 0, so a case names only those it expects to differ. typedRowsRead is the
  // one that counts rows that were used. The last member holds only a number, whereas the parser's
  // own counts keep the identifiers of those indicators.
  std::size_t typedRowsRead = 0, typedRowsSkipped = 0, termsSkipped = 0, indicatorsSkipped = 0,
              indicatorsWithoutTerm = 0;
  bool operator==(const Passed&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Passed& p) {
  return out << "rows read " << p.typedRowsRead << ", rows passed over " << p.typedRowsSkipped
             << ", comparisons passed over " << p.termsSkipped << ", indicators passed over "
             << p.indicatorsSkipped << ", indicators without a digest " << p.indicatorsWithoutTerm;
}

// Like FormatCase, with the expected counts placed before the optional fault.
struct FeedCase {
  FeedCase(const char* form, std::string text, std::vector<Yield> digests, Passed passed,
           std::size_t badLine = 0, std::string problem = {})
      : form(form),
        text(std::move(text)),
        digests(std::move(digests)),
        passed(passed),
        badLine(badLine),
        problem(std::move(problem)) {}
  const char* form;
  std::string text;
  std::vector<Yield> digests;
  Passed passed;
  std::size_t badLine = 0;
  std::string problem;
};

// Lists laid out as public feeds and sharing platforms publish them (written here after their
// documented layouts): each yields exactly its file digests, with their descriptions, and
// counts what it passes over.
TEST(DigestList, FeedsAndBundlesAreReadAsTheirPublishersWriteThem) {
  const std::string md5(kAbcMd5), sha1(kAbcSha1), sha256(kAbcSha256);
  // md5b also fills the imphash column of the first feed. It has the 32 digits of an MD5 but must
  // not become an entry, so that case expects exactly three digests.
  const std::string md5b(32, 'B'), sha512(128, 'E');
  // Opens the bundle and its array of objects; a case that uses it has to append the indicators
  // and then "]}" to close both.
  const std::string bundleHead = "{\"type\": \"bundle\", \"id\": \"bundle--2\", \"objects\": [";
  // The name is the same as the identifier, so the description of a yielded digest tells which
  // indicator it came from. The pattern goes into the JSON unescaped and may therefore hold single
  // quotes but no double quote or backslash.
  const auto indicator = [](const char* id, const std::string& pattern) {
    return "{\"type\": \"indicator\", \"id\": \"" + std::string(id) + "\", \"name\": \"" + id +
           "\", \"pattern_type\": \"stix\", \"pattern\": \"" + pattern + "\"}";
  };
  // The counts follow from the rows. In the uuid feed the md5, filename|sha256 and sha512 rows are
  // read and ip-dst and filename|ssdeep are passed over: 3 and 2. In the STIX case five
  // comparisons are skipped: !=, SSDEEP, SHA3-256, LIKE and NOT =. The fuzzy and LIKE indicators
  // are left without a digest, and the address one names no file hash. The last indicator still
  // yields its SHA-512 through the second comparison.
  const FeedCase cases[] = {
      {"a sample feed's dump: header on a remark line, fields quoted and separated by \", \"",
       "################################################################\n"
       "# Sample feed: full data dump (CSV)\n"
       "# Terms of use: free to share, with credit\n"
       "################################################################\n"
       "#\n"
       "# \"first_seen_utc\",\"sha256_hash\",\"md5_hash\",\"sha1_hash\",\"reporter\","
       "\"file_name\",\"file_type_guess\",\"signature\",\"imphash\",\"ssdeep\"\n"
       "\"2026-11-30 10:00:00\", \"" +
           Lower(sha256) + "\", \"" + Lower(md5) + "\", \"" + Lower(sha1) +
           "\", \"someone\", \"invoice.exe\", \"exe\", \"AgentTesla\", \"" + Lower(md5b) +
           "\", \"24:abc:def\"\n"
           "# Number of entries: 1\n",
       {{sha256, 7, "AgentTesla"}, {md5, 7, "AgentTesla"}, {sha1, 7, "AgentTesla"}},
       {}},
      {"typed rows, ioc_value and ioc_type, among addresses and addresses of pages",
       "# \"first_seen_utc\",\"ioc_id\",\"ioc_value\",\"ioc_type\",\"threat_type\","
       "\"malware_printable\",\"confidence_level\"\n"
       "\"2026-11-01 00:00:00\", \"1\", \"192.0.2.7:443\", \"ip:port\", \"botnet_cc\", "
       "\"Agent Tesla\", \"75\"\n"
       "\"2026-11-01 00:00:00\", \"2\", \"" +
           Lower(sha256) +
           "\", \"sha256_hash\", \"payload\", \"Agent Tesla\", \"100\"\n"
           "\"2026-11-01 00:00:00\", \"3\", \"https://example.org/a\", \"url\", "
           "\"payload_delivery\", \"Agent Tesla\", \"50\"\n"
           "\"2026-11-01 00:00:00\", \"4\", \"" +
           md5 + "\", \"md5_hash\", \"payload\", \"Loader\", \"100\"\n",
       {{sha256, 3, "Agent Tesla"}, {md5, 5, "Loader"}},
       {.typedRowsRead = 2, .typedRowsSkipped = 2}},
      {"typed rows, type and value, with file names joined to digests",
       "uuid,event_id,category,type,value,comment,to_ids,date\n"
       "\"u1\",1,\"Payload delivery\",\"md5\",\"" +
           md5 +
           "\",\"dropper\",1,1700000000\n"
           "\"u2\",1,\"Network activity\",\"ip-dst\",\"192.0.2.8\",\"\",1,1700000000\n"
           "\"u3\",1,\"Payload delivery\",\"filename|sha256\",\"invoice.exe|" +
           sha256 +
           "\",\"\",1,1700000000\n"
           "\"u4\",1,\"Payload delivery\",\"filename|ssdeep\",\"a.exe|24:abc:def\",\"\",1,"
           "1700000000\n"
           "\"u5\",1,\"Payload delivery\",\"sha512\",\"" +
           sha512 + "\",\"\",1,1700000000\n",
       {{md5, 2, "dropper"}, {sha256, 4, "invoice.exe"}, {sha512, 6, ""}},
       {.typedRowsRead = 3, .typedRowsSkipped = 2}},
      {"typed rows, Indicator type and Indicator",
       "Indicator type,Indicator,Description\r\nFileHash-SHA1," + sha1 +
           ",Loader\r\ndomain,evil.example,\r\nFileHash-MD5," + Lower(md5b) + ",\r\n",
       {{sha1, 2, "Loader"}, {md5b, 4, ""}},
       {.typedRowsRead = 2, .typedRowsSkipped = 1}},
      {"a typed row whose value is no digest of its kind",
       "type,value\nsha256," + md5 + "\n",
       {},
       {},
       2,
       "a sha256 row whose value '" + md5 + "' is not a SHA-256 digest"},
      {"a remark that names digest columns above a checksum list",
       "# md5, sha1 of the samples\n" + md5 + "  a.exe\n",
       {{md5, 2, ""}},
       {}},
      {"--tag output of a name that had to be escaped",
       "\\SHA256 (back\\\\slash.bin) = " + Lower(sha256) + "\nMD5 (plain) = " + md5 + "\n",
       {{sha256, 1, ""}, {md5, 2, ""}},
       {}},
      {"STIX: IN lists, both quoting styles, and comparisons that cannot be looked for",
       bundleHead +
           indicator("indicator--in", "[file:hashes.MD5 IN ('" + md5 + "', '" + md5b + "')]") +
           "," +
           indicator("indicator--or", "[file:hashes.SHA256 = '" + sha256 +
                                          "'] OR [file:hashes.'SHA-1' != '" + sha1 + "']") +
           "," +
           indicator("indicator--fuzzy",
                     "[file:hashes.SSDEEP = '3:a:b' AND file:hashes.'SHA3-256' = '" +
                         std::string(64, 'a') + "']") +
           "," + indicator("indicator--address", "[ipv4-addr:value = '192.0.2.9']") + "," +
           indicator("indicator--like", "[file:hashes.'SHA-512' LIKE 'ab%']") + "," +
           indicator("indicator--not", "[file:hashes.'SHA-512' NOT = '" + sha512 +
                                           "' OR file:hashes.'SHA-512' = '" + sha512 + "']") +
           "]}",
       {{md5, 0, "indicator--in"},
        {md5b, 0, "indicator--in"},
        {sha256, 0, "indicator--or"},
        {sha512, 0, "indicator--not"}},
       {.termsSkipped = 5, .indicatorsSkipped = 1, .indicatorsWithoutTerm = 2}},
      {"STIX: a value that claims a kind and is none",
       bundleHead + indicator("indicator--bad", "[file:hashes.'SHA-256' = 'xyz']") + "]}",
       {},
       {},
       0,
       "indicator indicator--bad: 'xyz' is not a SHA-256 digest"},
  };
  for (const FeedCase& c : cases) {
    const DigestListParse parse = ParseDigestList(c.text);
    // The counts are compared only for lists that are expected to be read; for a faulty one the
    // empty Passed in its case is a placeholder.
    if (!ExpectYield(parse, c.form, c.digests, c.badLine, c.problem)) continue;
    const ListReadingCounts& counts = parse.counts;
    // The extra parentheses keep the macro from taking the commas between the braces as separators
    // of its own arguments.
    EXPECT_EQ((Passed{counts.typedRowsRead, counts.typedRowsSkipped, counts.termsSkipped,
                      counts.indicatorsSkipped, counts.indicatorsWithoutTerm.size()}),
              c.passed)
        << c.form;
  }
}

// Patterns of any length are read in one pass, without recursion, and a message repeats at
// most 80 bytes of a value.
TEST(DigestList, HostileStixPatternsEndInAMessageNotACrash) {
  // Despite its name it builds a single indicator with no bundle around it, which the parser
  // accepts as a document of its own.
  const auto bundle = [](const std::string& pattern) {
    return "{\"type\": \"indicator\", \"id\": \"indicator--x\", \"pattern\": \"" + pattern + "\"}";
  };
  // The value consists of valid hexadecimal digits and fails by length alone. The message must
  // give the first 80 bytes and the full length, not all 30000.
  const DigestListParse longValue =
      ParseDigestList(bundle("[file:hashes.MD5 = '" + std::string(30000, 'a') + "']"));
  EXPECT_EQ(longValue.problem, "indicator indicator--x: '" + std::string(80, 'a') +
                                   "... (30000 bytes)' is not a MD5 digest");
  // The path never reaches an operator or a closing bracket. That is not a fault: it counts as one
  // comparison passed over, and the indicator is recorded by its identifier as one without a
  // digest.
  const DigestListParse longPath =
      ParseDigestList(bundle("[file:hashes." + std::string(200000, 'q')));
  EXPECT_EQ(longPath.problem, "");
  EXPECT_EQ(longPath.counts.termsSkipped, 1u);
  EXPECT_EQ(longPath.counts.indicatorsWithoutTerm, std::vector<std::string>{"indicator--x"});
  // The quoted value is never closed, and its parentheses would nest 100000 deep for a reader that
  // took them as grouping. Only the start of the message and a limit on its length are checked, so
  // the exact wording may change.
  const DigestListParse unclosed =
      ParseDigestList(bundle("[file:hashes.MD5 IN ('" + std::string(100000, '(')));
  EXPECT_EQ(unclosed.problem.rfind("indicator indicator--x: '((", 0), 0u) << unclosed.problem;
  EXPECT_LT(unclosed.problem.size(), 200u);
}

std::string Gzip(std::string_view text) {
  // The zero initialisation matters: zlib reads the allocator fields in deflateInit2, and null
  // there selects its default allocator.
  z_stream stream{};
  // Adding 16 to the window bits makes zlib write a gzip header and trailer in place of its own
  // format, which is what the decoder has to recognise.
  EXPECT_EQ(
      deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY),
      Z_OK);
  // deflateBound gives the largest size the output can have with these settings, so it must come
  // after the initialisation. With that much room a single deflate call with Z_FINISH completes
  // the stream, and Z_STREAM_END is the only right answer below.
  std::string packed(deflateBound(&stream, static_cast<uLong>(text.size())), '\0');
  // The cast is there because zlib declares next_in without const; deflate only reads from it.
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(packed.data());
  stream.avail_out = static_cast<uInt>(packed.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  // The buffer was sized for the worst case. Without this cut the unused zero bytes would follow
  // the stream and the result would no longer be a plain gzip file.
  packed.resize(stream.total_out);
  deflateEnd(&stream);
  return packed;
}

// UTF-8 text as UTF-16 bytes, with or without the byte order mark.
std::string Utf16(std::string_view text, bool bigEndian, bool byteOrderMark) {
  std::u16string units = platform::Utf8ToUtf16(text, platform::LoneSurrogates::Replace);
  // The mark is added as a unit before the bytes are laid out, so it takes the chosen order like
  // the rest: FF FE for little endian, FE FF for big endian.
  if (byteOrderMark) units.insert(units.begin(), u'\xFEFF');
  std::string bytes;
  for (const char16_t unit : units) {
    // Splitting by shift and mask gives the same bytes on any host. The letter "a", 0x0061,
    // becomes 61 00 in little endian and 00 61 in big endian.
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  }
  return bytes;
}

struct EncodedCase {
  const char* form;
  std::string bytes;
  std::vector<Yield> digests;
  std::string problem;  // from the decoding; empty: read
  // Two cases replace the default: one with a bound the text exceeds, one with a bound equal to
  // the size of the text.
  std::uint64_t mostDecompressed = kMostDecompressedListBytes;
};

// However a list was saved or packed, it yields what its text would; a file that is no text
// is refused by what it is, never by a line number into it.
TEST(DigestList, ListsInUtf16OrCompressedAreReadAndBinaryDataIsRefused) {
  const std::string md5(kAbcMd5), sha1(kAbcSha1), sha256(kAbcSha256);
  const std::string plain = Lower(md5) + ";Dropper\n" + sha256 + "  b.exe\n";
  // Shared by the plain, UTF-16 and gzip cases, so the way a list was stored can change neither
  // line numbers nor descriptions.
  const std::vector<Yield> plainYield = {{md5, 1, "Dropper"}, {sha256, 2, ""}};
  // What Windows PowerShell 5.1's ">" writes: UTF-16LE, a byte order mark, CR LF.
  const std::string powerShell = Utf16(md5 + ";Zähler 😀\r\n" + sha1 + "\r\n", false, true);
  const std::vector<Yield> powerShellYield = {{md5, 1, "Zähler 😀"}, {sha1, 2, ""}};
  // Unmarked UTF-16 also contains NUL bytes, so the decoder has to tell the two apart and leave
  // this text as it is.
  const std::string nulSeparated =
      md5 + "  a" + std::string(1, '\0') + sha1 + "  b" + std::string(1, '\0');
  // The literal is split after \x7F because the E would otherwise be read as a further hexadecimal
  // digit; the xz case below splits before its 7 for the same reason. The NULs fill the head up to
  // 64 bytes, and a valid list follows, so the file must be refused although it contains good
  // digest lines.
  std::string elf =
      "\x7F"
      "ELF\x02\x01\x01" +
      std::string(57, '\0') + plain;
  std::string noise;
  // A fixed linear congruential sequence gives the same 4096 bytes on each run, so a failure can
  // be repeated. Unsigned arithmetic wraps by definition, and bits 16 to 23 are taken because the
  // lowest bits of such a sequence repeat after a few steps.
  for (unsigned value = 1; noise.size() < 4096; value = value * 1103515245 + 12345) {
    noise += static_cast<char>(value >> 16);
  }
  // Kept as a variable because the damaged streams are cut from it. Its first 10 bytes are the
  // gzip header; the 0xFF bytes put after them in one case set both block type bits, a value
  // deflate reserves, hence "invalid block type".
  const std::string packed = Gzip(plain);
  // The bound on decompressed size is inclusive: 5000 line feeds exceed 4096 and are refused,
  // while the list passes with a bound of exactly its own size. The extra "x" after UTF-16 text
  // leaves an odd number of bytes, which is half a unit.
  const EncodedCase cases[] = {
      {"UTF-8", plain, plainYield, ""},
      {"UTF-16LE, byte order mark, CR LF", powerShell, powerShellYield, ""},
      {"UTF-16LE without a byte order mark", Utf16(plain, false, false), plainYield, ""},
      {"UTF-16BE, byte order mark", Utf16(plain, true, true), plainYield, ""},
      {"UTF-16BE without a byte order mark", Utf16(plain, true, false), plainYield, ""},
      {"UTF-16 STIX bundle",
       Utf16("{\"type\": \"indicator\", \"id\": \"indicator--u\", \"name\": \"Wide\", "
             "\"pattern\": \"[file:hashes.MD5 = '" +
                 md5 + "']\"}",
             false, true),
       {{md5, 0, "Wide"}},
       ""},
      {"gzip", packed, plainYield, ""},
      {"gzip of UTF-16LE", Gzip(powerShell), powerShellYield, ""},
      {"two gzip members, as cat joins them",
       Gzip(Lower(md5) + ";Dropper\n") + Gzip(sha256 + "  b.exe\n"), plainYield, ""},
      {"NUL-separated records stay text", nulSeparated, {{md5, 1, ""}, {sha1, 2, ""}}, ""},
      {"an 8-bit code page stays as it is", md5 + ";Z\xE4hler\n", {{md5, 1, "Z\xE4hler"}}, ""},
      {"a program", elf, {}, "looks like binary data, not a digest list"},
      {"noise", noise, {}, "looks like binary data, not a digest list"},
      {"a long text with binary data after it",
       "# " + std::string(100000, '-') + "\n" + plain + std::string(5000, '\x01'),
       {},
       "looks like binary data, not a digest list"},
      {"a gzip stream of binary data",
       Gzip(noise),
       {},
       "looks like binary data, not a digest list"},
      {"a zip archive",
       "PK\x03\x04" + plain,
       {},
       "looks like a zip archive, not a digest list (of compressed lists, only gzip ones are "
       "read)"},
      {"an xz stream",
       std::string("\xFD"
                   "7zXZ\0",
                   6) +
           noise,
       {},
       "looks like an xz stream, not a digest list (of compressed lists, only gzip ones are "
       "read)"},
      {"a gzip stream cut short",
       packed.substr(0, packed.size() / 2),
       {},
       "a gzip stream that ends early"},
      {"a gzip stream with bad data",
       packed.substr(0, 10) + std::string(20, '\xFF'),
       {},
       "a gzip stream that cannot be decompressed (invalid block type)"},
      {"a gzip stream and more",
       packed + "tail",
       {},
       "a gzip stream followed by data that is not one"},
      {"UTF-16 cut in a character",
       Utf16(plain, false, true) + "x",
       {},
       "UTF-16 text that ends in the middle of a character"},
      {"a gzip stream past the bound",
       Gzip(std::string(5000, '\n')),
       {},
       "decompresses to more than 4096 bytes, more than a digest list is read to",
       4096},
      {"a gzip stream at the bound", Gzip(plain), plainYield, "", plain.size()},
  };
  for (const EncodedCase& c : cases) {
    // The decoder replaces the content in place with the text it found, so it needs a copy of the
    // constant case.
    std::string content = c.bytes;
    std::string problem;
    const bool decoded = DecodeDigestList(content, problem, c.mostDecompressed);
    EXPECT_EQ(problem, c.problem) << c.form;
    // The return value and the message must agree: true with an empty problem, false with a
    // reason.
    EXPECT_EQ(decoded, c.problem.empty()) << c.form;
    // After a refusal the content is not a text to parse, and the case expects no digests.
    if (!decoded) continue;
    const DigestListParse parse = ParseDigestList(content);
    EXPECT_EQ(parse.problem, "") << c.form;
    EXPECT_EQ(parse.list.Size(), c.digests.size()) << c.form;
    EXPECT_EQ(Lookup(parse.list, c.digests), c.digests) << c.form;
  }
}

TEST(DigestList, LoadingRefusesBinaryDataByNameAndReadsAGzipList) {
  TempTree tree;
  tree.File("photo.jpg", "\xFF\xD8\xFF\xE0" + std::string(200, '\0'));
  const LoadedDigestList photo = LoadDigestList(tree.Path("photo.jpg"));
  EXPECT_FALSE(photo.matcher);
  // The message has the path but no line number, unlike the one for a faulty line, since a line
  // means nothing in binary data.
  EXPECT_EQ(photo.error, tree.Path("photo.jpg") + ": looks like binary data, not a digest list");
  // Here the packed list goes through the loader from a file, which shows that loading includes
  // the decoding step tested on its own above.
  tree.File("list.gz", Gzip(std::string(kAbcSha1) + "  abc\n"));
  tree.File("abc", "abc");
  const LoadedDigestList packed = LoadDigestList(tree.Path("list.gz"));
  ASSERT_TRUE(packed.matcher) << packed.error;
  EXPECT_EQ(packed.matcher->MatchedDigest(tree.Path("abc"), {}).value, kAbcSha1);
}

TEST(DigestList, ADigestListedTwiceKeepsItsFirstEntry) {
  const DigestListParse parse =
      ParseDigestList(std::string(kAbcMd5) + ";first\n" + Lower(kAbcMd5) + ";second\n");
  ASSERT_EQ(parse.list.Size(), 1u);
  const ListIndicator* indicator = parse.list.IndicatorOf(kAbcMd5);
  // ASSERT guards the two lines below, which dereference the pointer. It points to what the list
  // holds, so the parse result must outlive it.
  ASSERT_NE(indicator, nullptr);
  EXPECT_EQ(indicator->line, 1u);
  EXPECT_EQ(indicator->description, "first");
}

TEST(DigestList, AListWithoutADigestIsRefusedByName) {
  TempTree tree;
  // A byte order mark, a blank line and a remark hold no fault, and ParseDigestList accepts such a
  // text as an empty list. The refusal comes from loading, which returns no matcher when there is
  // nothing to look for.
  tree.File("empty", "\xEF\xBB\xBF\r\n# nothing\r\n");
  const LoadedDigestList empty = LoadDigestList(tree.Path("empty"));
  EXPECT_FALSE(empty.matcher);
  EXPECT_EQ(empty.error, "no digests in " + tree.Path("empty"));
}

}  // namespace
}  // namespace tessaly
