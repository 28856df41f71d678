// The command-line front end end to end: the real program on real folders.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../engine/temp_tree.h"
#include "cli/cli_options.h"
#include "cli_runner.h"
#include "tessaly_version.h"

namespace tessaly {
namespace {

using testing::CliRun;
using testing::ReadWholeFile;
using testing::RunCli;
using testing::TempTree;

// Runs the command-line program on temporary folders and compares exit status, standard output and
// standard error with what is expected; the CliOptions tests call cli::ParseCommandLine directly
// instead. A typical test fills a TempTree, passes its root to RunCli as the folder, and builds
// the expected lines with tree.Path. Status 0 stands for something found, 1 for nothing found and
// 2 for an input error. Tests that need outside tools ask HasCommand first and skip without them,
// then read the tools' output through CommandOutputLines. Where sibling folders may come in either
// order, LineSet compares the lines as a multiset.
std::string Upper(std::string text) {
  // The cast to unsigned char is needed because std::toupper is undefined for negative values,
  // which a plain char above 0x7F can have.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Turns the upper-case digest constants into the form the program prints, so that a test can keep
// one constant for both the pattern and the output.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

TEST(Cli, PrintsMatchesInWalkOrderAndExitsZero) {
  TempTree tree;
  tree.File("setup.exe");
  tree.File("readme.txt");
  tree.File("sub/Setup2.EXE");
  // No --mask is given, so the default *.exe applies and drops readme.txt. Setup2.EXE must pass
  // both the mask and the string "setup*", which holds only if both ignore case.
  const CliRun run = RunCli({"--quiet", "--string", "setup*", tree.Root()});
  EXPECT_EQ(run.status, 0);
  // The order is part of the check: the file directly in the root comes before the one in its
  // sub-folder.
  EXPECT_EQ(run.out, tree.Path("setup.exe") + "\n" + tree.Path("sub/Setup2.EXE") + "\n");
  EXPECT_EQ(run.err, "");
}

TEST(Cli, CompletesTheFolderWithTheSeparator) {
  TempTree tree;
  tree.File("a.exe");
  std::string folder = tree.Root();
  // Drops the separator at the end of the root. If the program did not put it back, the printed
  // path would run the folder name and "a.exe" together and differ from tree.Path.
  folder.pop_back();
  EXPECT_EQ(RunCli({folder}).out, tree.Path("a.exe") + "\n");
}

TEST(Cli, NothingFoundExitsOne) {
  TempTree tree;
  tree.File("a.txt");
  // a.txt does not fit the default mask *.exe, so the walk completes without a match. That is
  // status 1, kept apart from the 2 of an input error.
  const CliRun run = RunCli({tree.Root()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
}

TEST(Cli, InputErrorsUseSearchsMessagesInSearchsOrder) {
  TempTree tree;
  // One command line and a part of the message it must cause. The message is looked up inside
  // standard error, so most rows leave out the program name in front; rows that end in a newline
  // also fix where the line stops.
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  // The first row has three mistakes at once, a blank mask, a blank string and a missing folder,
  // and expects the folder's message: that check comes first. The rows with list.txt name a file
  // the test never creates, so the clash of options must be reported before the list is opened.
  const Case cases[] = {
      {{"--mask", " ", "--string", " ", tree.Path("missing")},
       "cannot search " + tree.Path("missing") + ": No such file or directory"},
      {{"--mask", " ", tree.Root()}, "Input a correct file mask, example *.exe or *.doc"},
      {{"--string", "\t", tree.Root()}, "Input a string to search."},
      {{"--string", "[!]", tree.Root()}, "'[!]' is an invalid mask at (3)"},
      {{"--type", "crc", tree.Root()}, "unknown search type"},
      {{"--bogus", tree.Root()}, "unknown option --bogus"},
      {{"--digest-list", tree.Path("missing.txt"), tree.Root()},
       "cannot read the digest list " + tree.Path("missing.txt") + ": "},
      {{"--digest-list", "list.txt", "--type", "md5", tree.Root()},
       "--digest-list does not go with --type or --string"},
      {{"--string", "a*", "--digest-list", "list.txt", tree.Root()},
       "--digest-list does not go with --type or --string"},
      {{"--format", "xml", tree.Root()}, "unknown output format 'xml'"},
      {{"--format", "json", "-0", tree.Root()}, "--null does not go with --format json"},
      {{"--skip-hiden", tree.Root()}, "unknown option --skip-hiden (did you mean --skip-hidden?)"},
      {{"--max-size-mb", "abc", tree.Root()}, "quillmoor-tessaly-cli: invalid size limit 'abc'\n"},
      {{"--max-size-mb", "0", tree.Root()},
       "quillmoor-tessaly-cli: option --max-size-mb takes 1 to 10000000, not '0'\n"},
      {{"--threads", "1000", tree.Root()},
       "quillmoor-tessaly-cli: option --threads takes a whole number from 0 to 8 (0 for one per "
       "core), not '1000'\n"},
      {{"--mask", "*", tree.Root(), tree.Root()}, "only one FOLDER may be given"},
      {{}, "FOLDER is required"},
  };
  for (const Case& c : cases) {
    const CliRun run = RunCli(c.arguments);
    // An input error must give 2, not the 1 of an empty result, and must leave standard output
    // empty so that a script reading it sees no partial list.
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

TEST(Cli, CandidateNullAndFilterOptions) {
  TempTree tree;
  tree.File("a.exe", "12");
  // One byte more than 2 MB: 2 * 1048576 + 1 = 2097153. With --max-size-mb 2 it lies just past the
  // limit, so a limit rounded down to whole megabytes would let it through.
  tree.File("big.exe", std::string(2 * 1048576 + 1, 'x'));
  tree.File(".h.exe");
  tree.File("sub/deep.exe");
  // Each option removes a different file: --no-recursive drops sub/deep.exe, --skip-hidden drops
  // .h.exe and the size limit drops big.exe. For a file name search the candidate printed before
  // the tab is the file's name.
  EXPECT_EQ(
      RunCli({"--candidate", "--no-recursive", "--skip-hidden", "--max-size-mb", "2", tree.Root()})
          .out,
      "a.exe\t" + tree.Path("a.exe") + "\n");
  const CliRun nulls = RunCli({"-0", "--no-recursive", "--mask", "a*", tree.Root()});
  // The NUL replaces the newline as the end of the record. It is built with a count because
  // appending the literal "\0" would add nothing: a C string ends at its first zero byte.
  EXPECT_EQ(nulls.out, tree.Path("a.exe") + std::string(1, '\0'));
  // the size limit's text is read like the filters dialog's field: "$2" is 2
  const CliRun hex =
      RunCli({"--no-recursive", "--skip-hidden", "--max-size-mb", "$2", tree.Root()});
  EXPECT_EQ(hex.out, tree.Path("a.exe") + "\n");
  const CliRun all = RunCli({"--no-size-limit", "--no-recursive", "--skip-hidden", tree.Root()});
  // Looks for the name instead of comparing the whole output, because a.exe is printed as well and
  // the order of two files in one folder is not fixed here.
  EXPECT_NE(all.out.find("big.exe"), std::string::npos);
}

TEST(Cli, ExportAppendsTheListAsTheLogDoes) {
  TempTree tree;
  tree.File("a.exe");
  tree.File("logs/out.log", "before\r\n");
  // The log lies inside the searched tree, but its name does not fit the default mask *.exe, so it
  // does not list itself.
  const CliRun run = RunCli({"--quiet", "--export", tree.Path("logs/out.log"), tree.Root()});
  EXPECT_EQ(run.status, 0);
  // The old line must survive, and the new one ends in \r\n, unlike the lines on standard output,
  // which end in \n alone.
  EXPECT_EQ(ReadWholeFile(tree.Path("logs/out.log")), "before\r\n" + tree.Path("a.exe") + "\r\n");
}

// Gives the raw bytes of a prepared program file. The folder comes from a macro set at build time;
// wrapping it in std::string makes the + signs join text.
std::string Fixture(const std::string& name) {
  return ReadWholeFile(std::string(TESSALY_FIXTURE_DIR) + "/" + name);
}

TEST(Cli, DigestSearchesFindFilesByTheirMd5OrSha1) {
  TempTree tree;
  // "abc" and "abd" differ in one byte, so a search for one digest must leave the other file out.
  // empty.bin covers a file with no bytes at all, which still has a digest.
  tree.File("abc.bin", "abc");
  tree.File("other.bin", "abd");
  tree.File("empty.bin");
  const std::string abcMd5 = "900150983CD24FB0D6963F7D28E17F72";
  const std::string abcSha1 = "A9993E364706816ABA3E25717850C26C9CD0D89D";
  struct Case {
    // An empty found means that no file may match, which the loop turns into empty output and
    // status 1.
    std::string type, pattern, found;
  };
  const Case cases[] = {
      {"md5", abcMd5, "abc.bin"},
      {"md5", " 900150983cd24fb0d6963f7d28e17f72 ", "abc.bin"},  // folded as every pattern is
      {"md5", "D41D8CD98F00B204E9800998ECF8427E", "empty.bin"},  // the digest of empty input
      {"sha1", abcSha1, "abc.bin"},
      {"sha1", "A9993E36*", "abc.bin"},
      {"sha1", abcMd5, ""},  // a SHA1 search compares the SHA-1 text alone
      {"sha256", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", "abc.bin"},
      {"sha256", "E3B0C442*", "empty.bin"},  // the digest of empty input
  };
  for (const Case& c : cases) {
    // The mask "*" is needed because the files end in .bin and the default *.exe would hide them
    // before any digest is taken.
    const CliRun run =
        RunCli({"--quiet", "--mask", "*", "--type", c.type, "--string", c.pattern, tree.Root()});
    EXPECT_EQ(run.out, c.found.empty() ? "" : tree.Path(c.found) + "\n")
        << c.type << " " << c.pattern;
    EXPECT_EQ(run.status, c.found.empty() ? 1 : 0) << c.type << " " << c.pattern;
  }
  // Digests are printed in lower case, as the checksum tools print them.
  EXPECT_EQ(RunCli({"--quiet", "--candidate", "--mask", "abc*", "--type", "sha1", tree.Root()}).out,
            Lower(abcSha1) + "\t" + tree.Path("abc.bin") + "\n");
  // Without --string the pattern is the default "*", so the mask alone picks the file and the run
  // simply reports its digest.
  EXPECT_EQ(RunCli({"--quiet", "--candidate", "--mask", "abc*", "--type", "md5", tree.Root()}).out,
            Lower(abcMd5) + "\t" + tree.Path("abc.bin") + "\n");
  // The pattern gives just the first eight digits and a wildcard, while the candidate column must
  // show the whole digest of 128 digits, split here over two literals.
  EXPECT_EQ(
      RunCli({"--quiet", "--candidate", "--mask", "abc*", "--type", "sha512", "--string",
              "DDAF35A1*", tree.Root()})
          .out,
      "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3"
      "feebbd454d4423643ce80e2a9ac94fa54ca49f\t" +
          tree.Path("abc.bin") + "\n");
  // Workers change nothing in what is printed, nor in its order.
  tree.File("sub/x.bin", std::string(3000000, 'x'));
  // One byte next to the three million of x.bin: with several workers this digest can be ready
  // long before its neighbour's, so output written as results arrive could change the order.
  tree.File("sub/y.bin", "y");
  const std::vector<std::string> all{"--quiet", "--candidate", "--mask", "*", "--type", "md5"};
  // Copies the common arguments for each run and adds the thread count and folder, so two runs
  // differ in nothing but the count.
  auto withThreads = [&](const std::string& count) {
    std::vector<std::string> arguments = all;
    arguments.insert(arguments.end(), {"--threads", count, tree.Root()});
    return RunCli(arguments).out;
  };
  const std::string alone = withThreads("1");
  // Two empty outputs would also be equal, so this first makes sure that the single-threaded run
  // really listed a file from the sub-folder.
  EXPECT_NE(alone.find(tree.Path("sub/y.bin")), std::string::npos);
  EXPECT_EQ(withThreads("3"), alone);
}

// The first word of every line the command prints, upper-cased: the digests of md5sum and
// sha256sum output.
std::vector<std::string> CommandOutputLines(const std::string& command) {
  // Holds whole lines without their newline, in the case the command printed them. Callers cut the
  // digest out themselves, for example with substr(0, 32).
  std::vector<std::string> lines;
  FILE* pipe = popen(command.c_str(), "r");
  // A command that could not be started gives an empty list, which callers notice by checking the
  // number of lines before they index into it.
  if (pipe == nullptr) return lines;
  std::string text;
  // fgets may deliver a line longer than the buffer in several pieces. The pieces are joined in
  // text first and split at newlines later, so the buffer size does not limit a line.
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
  pclose(pipe);
  // Traced on "a\n\nb": the pieces are "a", an empty line and "b". The last has no newline, so
  // find gives npos, substr takes the rest and at jumps to the end. A newline at the very end adds
  // no empty line.
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

bool HasCommand(const char* name) {
  // std::system runs the text through the shell, where "command -v" gives 0 if the name can be
  // run. Its output is discarded so that the test log stays readable.
  return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

// A list as people get one: the checksum tools' output of some system files, with comments,
// a blank line and a line in upper case. Each folder of the tree holds at most one listed
// file and one sub-folder, so the walk order does not depend on the order of a listing.
TEST(Cli, ADigestListFromChecksumToolsFindsExactlyItsFilesInWalkOrder) {
  // GTEST_SKIP returns from the function it stands in, so these checks have to be in the test body
  // itself, ahead of any work.
  for (const char* tool : {"md5sum", "sha256sum"}) {
    if (!HasCommand(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  const std::string bin = "/usr/bin/";
  for (const char* name : {"true", "env", "ls", "cat"}) {
    if (access((bin + name).c_str(), R_OK) != 0) GTEST_SKIP() << bin << name << " is missing";
  }
  TempTree tree;
  // Files are matched by content, so this copy must differ from the three listed programs. It lies
  // beside top-true and shows that an unlisted neighbour is left out.
  tree.File("top-cat", ReadWholeFile(bin + "cat"));  // not listed
  tree.File("top-true", ReadWholeFile(bin + "true"));
  tree.File("a/env", ReadWholeFile(bin + "env"));
  tree.File("a/b/ls", ReadWholeFile(bin + "ls"));
  tree.File("a/b/notes.txt", "not listed");
  // A second copy of the same program under another name: one line of the list must find both
  // files.
  tree.File("a/b/c/true-again", ReadWholeFile(bin + "true"));

  const std::vector<std::string> md5 = CommandOutputLines("md5sum /usr/bin/true /usr/bin/ls");
  const std::vector<std::string> sha256 = CommandOutputLines("sha256sum /usr/bin/env");
  // Asserted, not expected, because the code below indexes these lists; a tool that failed would
  // leave them short.
  ASSERT_EQ(md5.size(), 2u);
  ASSERT_EQ(sha256.size(), 1u);
  // MD5 and SHA-256 lines stand in one list without a heading that the program could rely on.
  // Upper also changes the path on its line, and the listed paths are those in /usr/bin, so the
  // copies in the tree can be found by digest alone.
  tree.File("list.txt", "# known files, from md5sum\n" + md5[0] + "\n" + Upper(md5[1]) +
                            "\n\n# and from sha256sum\n" + sha256[0] + "\n");

  // An MD5 digest is 16 bytes and so 32 hex digits at the start of the line; SHA-256 has 32 bytes
  // and 64 digits. The file name follows after blanks.
  const std::string trueMd5 = md5[0].substr(0, 32);
  const std::string lsMd5 = md5[1].substr(0, 32);
  const std::string envSha256 = sha256[0].substr(0, 64);
  const CliRun run =
      RunCli({"--quiet", "--mask", "*", "--digest-list", tree.Path("list.txt"), tree.Root()});
  EXPECT_EQ(run.status, 0) << run.err;
  // A folder's own file comes first, then its sub-folder, down to a/b/c. notes.txt, top-cat and
  // list.txt itself are read too but have no line in the list.
  EXPECT_EQ(run.out, tree.Path("top-true") + "\n" + tree.Path("a/env") + "\n" +
                         tree.Path("a/b/ls") + "\n" + tree.Path("a/b/c/true-again") + "\n");
  // Read by the walker alone, the files are found in the same order.
  EXPECT_EQ(RunCli({"--quiet", "--threads", "1", "--mask", "*", "--digest-list",
                    tree.Path("list.txt"), tree.Root()})
                .out,
            run.out);
  const CliRun candidates = RunCli({"--quiet", "--candidate", "--mask", "*", "--digest-list",
                                    tree.Path("list.txt"), tree.Root()});
  // The candidate is the digest of the kind that matched: MD5 for true and ls, SHA-256 for env. It
  // is in lower case even for ls, whose line in the list is in upper case.
  EXPECT_EQ(candidates.out, trueMd5 + "\t" + tree.Path("top-true") + "\n" + envSha256 + "\t" +
                                tree.Path("a/env") + "\n" + lsMd5 + "\t" + tree.Path("a/b/ls") +
                                "\n" + trueMd5 + "\t" + tree.Path("a/b/c/true-again") + "\n");
  // The mask and --no-recursive narrow a list search as they narrow any other.
  EXPECT_EQ(
      RunCli({"--quiet", "--mask", "l*", "--digest-list", tree.Path("list.txt"), tree.Root()}).out,
      tree.Path("a/b/ls") + "\n");
  EXPECT_EQ(RunCli({"--quiet", "--mask", "*", "--no-recursive", "--digest-list",
                    tree.Path("list.txt"), tree.Root()})
                .out,
            tree.Path("top-true") + "\n");
}

TEST(Cli, ALineOfTheListThatIsNotADigestStopsBeforeTheWalk) {
  TempTree tree;
  tree.File("abc.exe", "abc");
  tree.File("list.txt",
            "# comment\n900150983cd24fb0d6963f7d28e17f72  abc.exe\n900150983cd24fb0d6963f7d28e17f7"
            "  cut short\n");
  const CliRun run = RunCli({"--quiet", "--digest-list", tree.Path("list.txt"), tree.Root()});
  EXPECT_EQ(run.status, 2);
  // abc.exe would match by the good line, so empty output shows that one bad line stops the whole
  // search instead of being passed over.
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "quillmoor-tessaly-cli: " + tree.Path("list.txt") + ":3: not a digest\n");
}

// JSON Lines read back by the usual tools, names that are not UTF-8 among them, and every
// escaped path decoded to the bytes of a file that exists.
TEST(Cli, JsonLinesReadBackWithEveryNameKept) {
  for (const char* tool : {"python3", "jq"}) {
    if (!HasCommand(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  TempTree tree;
  tree.File("plain.exe", "abc");
  // 0xE9 is é in Latin-1 but starts an unfinished sequence in UTF-8. In the names below, 0xFF and
  // 0xFE can never occur in UTF-8, and ED A0 80 encodes the surrogate U+D800. The names need a
  // file system that stores them as plain bytes.
  tree.File("caf\xE9.exe", "latin-1");
  tree.File("back\\slash \xFF\xFE.exe", "two bad bytes and a backslash");
  tree.File("quote\" and \xC3\xA9.exe", "valid UTF-8 with a quote");
  tree.File("surrogate \xED\xA0\x80.exe", "an encoded surrogate, which UTF-8 does not allow");
  const CliRun run = RunCli({"--quiet", "--format", "json", "--type", "md5", tree.Root()});
  ASSERT_EQ(run.status, 0) << run.err;
  // Written after the run, so the walk cannot meet its own output.
  tree.File("out.jsonl", run.out);
  const std::string out = tree.Path("out.jsonl");

  // Both tools end with an error if a line does not parse, so the exit status alone tells whether
  // the output is valid JSON Lines.
  EXPECT_EQ(std::system(("python3 -m json.tool --json-lines '" + out + "' >/dev/null").c_str()), 0);
  EXPECT_EQ(std::system(("jq -e . '" + out + "' >/dev/null").c_str()), 0);
  // Keeps the records marked as escaped. With -r jq prints the string itself, without JSON
  // quoting, so one level of backslashes is left; sort gives a fixed order to compare with.
  const std::vector<std::string> escaped =
      CommandOutputLines("jq -r 'select(.path_escaped) | .path' '" + out + "' | sort");
  // Three of the five names need escaping. A quote and a valid é do not, since JSON can carry both
  // as they are.
  ASSERT_EQ(escaped.size(), 3u) << run.out;
  // The backslash that belongs to the name is doubled, which keeps it apart from the ones that
  // begin \xFF and \xFE when the path is decoded.
  EXPECT_EQ(escaped[0], tree.Path("back\\\\slash \\xFF\\xFE.exe"));
  EXPECT_EQ(escaped[1], tree.Path("caf\\xE9.exe"));
  EXPECT_EQ(escaped[2], tree.Path("surrogate \\xED\\xA0\\x80.exe"));

  // Each record against the file it names: the bytes of the name, size, time and digest.
  const char* check = R"(
import codecs, datetime, hashlib, json, os, sys
names = set()
for line in open(sys.argv[1], encoding="utf-8"):
    r = json.loads(line)
    path = r["path"].encode("utf-8")
    if r.get("path_escaped"):
        path = codecs.escape_decode(path)[0]
    st = os.stat(path)
    assert r["size"] == st.st_size, r
    assert r["modified"].endswith("Z"), r
    seconds, _, fraction = r["modified"][:-1].partition(".")
    when = datetime.datetime.fromisoformat(seconds + "+00:00").timestamp()
    assert abs(when + float("0." + (fraction or "0")) - st.st_mtime) < 1e-3, r
    assert r["md5"] == hashlib.md5(open(path, "rb").read()).hexdigest(), r
    names.add(os.path.basename(path))
print(b"|".join(sorted(names)).hex())
)";
  // The script prints its one line only after all its asserts have held. A failed assert leaves
  // standard output empty, so the count below catches it. Times may differ by up to a millisecond,
  // as st_mtime is a floating-point number.
  tree.File("check.py", check);
  const std::vector<std::string> names =
      CommandOutputLines("python3 '" + tree.Path("check.py") + "' '" + out + "'");
  ASSERT_EQ(names.size(), 1u);
  std::string expected;
  // Listed in byte order, because the script sorts the names as bytes before joining them; a new
  // name has to go in its sorted place.
  for (const char* name : {"back\\slash \xFF\xFE.exe", "caf\xE9.exe", "plain.exe",
                           "quote\" and \xC3\xA9.exe", "surrogate \xED\xA0\x80.exe"}) {
    expected += (expected.empty() ? "" : "|") + std::string(name);
  }
  std::string expectedHex;
  // The names hold bytes above 0x7F. As signed chars these would shift to negative indexes; as
  // unsigned, 0xE9 gives 14 and 9, written "e9".
  for (const unsigned char c : expected) {
    static constexpr char kDigits[] = "0123456789abcdef";
    expectedHex += kDigits[c >> 4];
    expectedHex += kDigits[c & 15];
  }
  EXPECT_EQ(names[0], expectedHex);
}

// The printed lines as a set, where the order of sibling folders is the file system's own.
std::multiset<std::string> LineSet(const std::string& text) {
  // A multiset keeps duplicates, so a path printed twice does not compare equal to one printed
  // once. Whether the last line ends in a newline is lost here.
  std::multiset<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.insert(line);
  return lines;
}

TEST(Cli, PublisherAndDescriptionSearchesReadVersionStrings) {
  TempTree tree;
  tree.File("a/normal.exe", Fixture("normal.exe"));
  tree.File("b/blank.exe", Fixture("blank_company.exe"));
  tree.File("c/padded.exe", Fixture("padded_value.exe"));
  tree.File("d/text.exe", "no program at all");
  struct Case {
    std::vector<std::string> arguments;
    std::string out;
  };
  // blank.exe has an empty company and text.exe is no program, and both count as UNKNOWN. Trimming
  // affects the match alone: the last row expects the candidate to be printed with its blanks
  // still around it.
  const Case cases[] = {
      {{"--type", "publisher", "--string", "quillmoor*"}, tree.Path("a/normal.exe") + "\n"},
      {{"--type", "publisher", "--string", "UNKNOWN"},
       tree.Path("b/blank.exe") + "\n" + tree.Path("d/text.exe") + "\n"},
      // the blanks around the company are trimmed before the match
      {{"--type", "publisher", "--string", "padded company"}, tree.Path("c/padded.exe") + "\n"},
      {{"--type", "description", "--string", "*fixture*"}, tree.Path("a/normal.exe") + "\n"},
      {{"--type", "description", "--candidate", "--mask", "n*"},
       "Tessaly fixture program\t" + tree.Path("a/normal.exe") + "\n"},
      {{"--type", "publisher", "--candidate", "--mask", "p*"},
       "  Padded Company  \t" + tree.Path("c/padded.exe") + "\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments{"--quiet"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    arguments.push_back(tree.Root());
    const CliRun run = RunCli(arguments);
    // The UNKNOWN row finds files in the sibling folders b and d, whose order is not fixed, hence
    // the comparison without order.
    EXPECT_EQ(LineSet(run.out), LineSet(c.out)) << c.arguments[1] << " " << c.arguments[3];
    // Checked separately because LineSet gives the same result with or without the final newline.
    EXPECT_TRUE(run.out.ends_with('\n'));
    EXPECT_EQ(run.status, 0);
  }
}

TEST(CliOptions, ValuesGoAfterTheOptionOrAfterAnEqualsSign) {
  // Mixes both forms in one command line, so a value joined with "=" must not swallow the argument
  // after it.
  const auto parsed = cli::ParseCommandLine(
      {"--mask=*.dll", "--type", "md5", "--string=ab*", "--max-size-mb=7", "/data"});
  ASSERT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.options.fileMask, "*.dll");
  EXPECT_EQ(parsed.options.type, SearchType::MD5);
  EXPECT_EQ(parsed.options.searchString, "ab*");
  EXPECT_EQ(parsed.options.filters.maxSizeMB, 7);
  EXPECT_EQ(parsed.options.folder, "/data");
  // after "--" a name that begins with a dash is the folder, and nothing is amiss
  const auto dashed = cli::ParseCommandLine({"--mask", "*", "--", "-odd"});
  EXPECT_EQ(dashed.error, "");
  EXPECT_EQ(dashed.options.folder, "-odd");
  EXPECT_EQ(dashed.options.fileMask, "*");
  // After "--" even "--mask" is a plain name. With -odd already taken as the folder it is one too
  // many, and the message quotes it.
  EXPECT_EQ(cli::ParseCommandLine({"--", "-odd", "--mask"}).error,
            "only one FOLDER may be given (unexpected '--mask')");
}

TEST(CliOptions, SizeLimitTakesTheFieldsNumbersAndRefusesAnythingElse) {
  struct Case {
    const char* text;
    std::int32_t limit;  // 0: not a number; -1: outside the bounds
  };
  // "$1A" is hexadecimal, 1 * 16 + 10 = 26, and "0x10" is 16. "2147483648" is one more than a
  // 32-bit signed integer holds and counts as no number, while "20000000" fits the type but
  // exceeds the upper bound, so the two get different messages.
  const Case cases[] = {
      {"25", 25},
      {"+7", 7},
      {"$1A", 26},
      {"0x10", 16},
      {" 3", 3},
      {"1", 1},
      {"10000000", 10000000},
      {"abc", 0},
      {"25MB", 0},
      {"1.5", 0},
      {"1e3", 0},
      {"", 0},
      {"2147483648", 0},
      {"$1G", 0},
      // a number outside the bounds is refused, never moved into them
      {"-5", -1},
      {"0", -1},
      {"20000000", -1},
      {"-7", -1},
  };
  for (const Case& c : cases) {
    const auto parsed = cli::ParseCommandLine({"--max-size-mb", c.text, "/data"});
    // Zero can mark "not a number" because the smallest accepted limit is 1; the text "0" itself
    // is a row with -1.
    if (c.limit == 0) {
      EXPECT_EQ(parsed.error, "invalid size limit '" + std::string(c.text) + "'");
    } else if (c.limit < 0) {
      EXPECT_EQ(parsed.error,
                "option --max-size-mb takes 1 to 10000000, not '" + std::string(c.text) + "'");
    } else {
      EXPECT_EQ(parsed.error, "") << c.text;
      EXPECT_EQ(parsed.options.filters.maxSizeMB, c.limit) << c.text;
    }
  }
}

TEST(CliOptions, HelpIsGroupedAndVersionAnswers) {
  const auto help = cli::ParseCommandLine({"--help"});
  EXPECT_EQ(help.error, "");
  for (const char* part : {"Search:", "Filters:", "Output:", "--max-size-mb", "Exit status"}) {
    // Looks for headings and a few key words, so the wording of the help can change without
    // breaking the test.
    EXPECT_NE(help.answer.find(part), std::string::npos) << part << "\n" << help.answer;
  }
  EXPECT_EQ(cli::ParseCommandLine({"--version"}).answer,
            std::string("quillmoor-tessaly-cli ") + tessaly::kVersion + "\n");
}

TEST(CliOptions, DefaultsAreThoseOfTheWindow) {
  // Gives nothing but the folder, so every value below is a default. Other tests lean on them,
  // above all on the mask *.exe.
  const auto parsed = cli::ParseCommandLine({"/data"});
  ASSERT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.options.fileMask, "*.exe");
  EXPECT_EQ(parsed.options.searchString, "*");
  EXPECT_EQ(parsed.options.type, SearchType::Filename);
  EXPECT_TRUE(parsed.options.filters.recursive);
  EXPECT_TRUE(parsed.options.filters.skipBySize);
  EXPECT_EQ(parsed.options.filters.maxSizeMB, 25);
  EXPECT_EQ(parsed.options.threads, 0);
}

TEST(CliOptions, ThreadsTakesAWholeNumber) {
  struct Case {
    std::string value;
    int threads;  // -1: refused
  };
  // Here 0 is a valid count, so -1 marks a refusal. 8 is the last accepted value and 9 the first
  // refused, and "2x" shows that digits followed by other text are not cut down to a number.
  const Case cases[] = {{"0", 0},    {"1", 1}, {"4", 4},   {"8", 8},  {"-1", -1},
                        {"two", -1}, {"", -1}, {"2x", -1}, {"9", -1}, {"999", -1}};
  for (const Case& c : cases) {
    const auto parsed = cli::ParseCommandLine({"--threads", c.value, "/data"});
    if (c.threads < 0) {
      // The message gives the bound, whatever was wrong with the value.
      EXPECT_EQ(parsed.error,
                "option --threads takes a whole number from 0 to 8 (0 for one per "
                "core), not '" +
                    c.value + "'");
    } else {
      EXPECT_EQ(parsed.error, "") << c.value;
      EXPECT_EQ(parsed.options.threads, c.threads) << c.value;
    }
  }
}

}  // namespace
}  // namespace tessaly
