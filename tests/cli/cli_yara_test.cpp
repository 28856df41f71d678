// Content rules on the command line: the same matches as the yara tool gives for the same rules
// and files, the sweep that joins them with a digest list, and the rules and scans that go
// wrong.
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../engine/temp_tree.h"
#include "cli/cli_options.h"
#include "cli_runner.h"
#include "file_digest_text.h"
#include "fileinfo/file_hashes.h"
#include "fileinfo/hex_text.h"

namespace tessaly {
namespace {

using testing::CliCall;
using testing::CliRun;
using testing::Md5Of;
using testing::Records;
using testing::RunCli;
using testing::Sha256Of;
using testing::TempTree;

// Checks searches by YARA rules through the real program: which rules match which files, how
// matches appear as JSON and as text, and what happens with unusable rules, timeouts and Ctrl+C.
// Tests write rules and samples into a TempTree but search just its "tree" folder, which keeps
// rules, lists and helper files out of the results. RulesByPath and SummaryOf turn JSON output
// into values to compare. The largest test runs the installed yara tool on the same files and
// expects equal sets of rules. The last test checks the option parser without starting the
// program.
std::string Md5OfText(TempTree& tree, const std::string& text) {
  tree.File("md5-of.tmp", text);
  return Md5Of(tree.Path("md5-of.tmp"));
}

// The yara tool's path where it is installed, else empty.
std::string YaraTool() {
  // "command -v" is run by the shell that popen starts and prints the full path of the tool, or
  // nothing where it is not installed.
  FILE* pipe = popen("command -v yara", "r");
  if (!pipe) return {};
  char line[4096] = {};
  const bool found = std::fgets(line, sizeof line, pipe) != nullptr;
  pclose(pipe);
  // The path comes with the newline that ended the output. It has to go, because the path is later
  // put between quotes in a shell command.
  std::string path = found ? line : "";
  while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
  return path;
}

std::string UserName() {
  // Uses the effective user, who owns the files the test creates, so the name can be compared with
  // the owner a rule sees. A user id without an account entry is given as its number.
  const passwd* entry = getpwuid(geteuid());
  return entry ? entry->pw_name : std::to_string(geteuid());
}

// Each JSON match's path and the names of the rules it carries.
std::map<std::string, std::set<std::string>> RulesByPath(const std::string& out) {
  std::map<std::string, std::set<std::string>> found;
  for (const std::string& line : Records(out)) {
    const auto record = nlohmann::json::parse(line);
    // A record without a "type" counts as a match; records of another type, such as the summary,
    // are passed over.
    if (record.value("type", "match") != "match") continue;
    // Creates the entry even if the record's list of rules is empty, so a file that was listed
    // without a rule still shows up in the map.
    auto& rules = found[record["path"].get<std::string>()];
    for (const auto& rule : record["yara"]) rules.insert(rule["rule"].get<std::string>());
  }
  return found;
}

nlohmann::json SummaryOf(const std::string& out) {
  const std::vector<std::string> lines = Records(out);
  // Without any output there is no last line to take, so the result is a null JSON value.
  // Otherwise the last line is taken as the summary, which is right only for runs with --summary
  // and --format json.
  if (lines.empty()) return {};
  return nlohmann::json::parse(lines.back());
}

// One file of the agreement tree: its place, its bytes, and the `filetype` the rules should
// see for it, which the yara tool is told the same.
struct MadeFile {
  std::string relative;
  std::string content;
  std::string filetype;
};

// Puts a zero byte after each character, low byte first: "xx" becomes 78 00 78 00. This is UTF-16
// for ASCII text alone; other characters would need a real conversion.
std::string Utf16Le(const std::string& ascii) {
  std::string wide;
  for (const char c : ascii) {
    wide += c;
    wide += '\0';
  }
  return wide;
}

// What the rules and files of the agreement test hold; every rule there has some file that
// matches it and some that does not.
std::string AgreementRules(const std::string& helloMd5, const std::string& owner) {
  // How some rules divide the files: HexJumps needs 00 as the fourth byte, which hexprog.exe has
  // and near.exe does not. Regex needs a word boundary after three digits, so secret-123 fits and
  // secret-1234 does not. AtOffset takes TAIL at offset 8 (tail.bin) or more than two of them
  // (tails.bin has three). ExtOwner also asks for a size of 3, which "abc" in named.txt.bak has.
  return "import \"pe\"\nimport \"hash\"\n"
         "rule Text { strings: $a = \"marker-text\" condition: $a }\n"
         "rule HexJumps { strings: $h = { 4D 5A ?? 00 [2-4] 50 4? 00 } condition: $h }\n"
         "rule Regex { strings: $r = /secret-[0-9]{3}\\b/ condition: $r }\n"
         "rule NocaseWide { strings: $w = \"WideWord\" wide nocase condition: $w }\n"
         "rule SmallAndTyped { condition: filesize < 16 and uint8(0) == 0x7F }\n"
         "rule AtOffset { strings: $t = \"TAIL\" condition: $t at 8 or #t > 2 }\n"
         "rule PeProgram { condition: pe.is_pe and pe.number_of_sections > 0 }\n"
         "rule HashOf { condition: hash.md5(0, filesize) == \"" +
         helloMd5 +
         "\" }\n"
         "rule ExtFilename { condition: filename == \"named.txt\" }\n"
         "rule ExtFilepath { condition: filepath contains \"/deep/\" }\n"
         "rule ExtExtension { condition: extension == \"log\" }\n"
         "rule ExtFiletype { condition: filetype == \"ELF\" }\n"
         "rule ExtOwner { condition: owner == \"" +
         owner +
         "\" and filesize == 3 }\n"
         "private rule PrivatePart { strings: $p = \"private-part\" condition: $p }\n"
         "rule UsesPrivate { condition: PrivatePart }\n"
         "rule Tagged : red blue { meta: author = \"here\" score = 7 live = true strings: "
         "$x = \"tagged\" condition: $x }\n";
}

// A global rule that fails silences the other rules of its namespace. huge.txt has 11 + 1100000
// bytes, more than the 1048576 of 1MB, so HugeOrNot must stay silent there although the marker is
// present. Text, in the other rules file, must still match, which shows that the files do not
// share a namespace.
const char kGlobalRules[] =
    "global rule NotHuge { condition: filesize < 1MB }\n"
    "rule HugeOrNot { strings: $a = \"marker-text\" condition: $a }\n";

TEST(CliYara, MatchesAsTheYaraToolDoesForEveryRuleAndFile) {
  const std::string tool = YaraTool();
  if (tool.empty()) GTEST_SKIP() << "the yara tool is not installed (Debian package yara)";
  TempTree tree;
  const std::string owner = UserName();
  const std::string hello = "hello, rules\n";
  std::string pe;
  {
    std::ifstream in(std::string(TESSALY_FIXTURE_DIR) + "/normal.exe", std::ios::binary);
    // The default-constructed second iterator marks the end of the stream; binary mode keeps the
    // bytes unchanged.
    pe.assign(std::istreambuf_iterator<char>(in), {});
  }
  // A missing fixture would read as empty, and program.exe would then quietly stop being a
  // program.
  ASSERT_FALSE(pe.empty());
  // Contents with zero bytes are given with a length, since a plain literal would be cut at the
  // first zero. "\x7f" and "ELF" are separate literals because E is a hex digit and would
  // otherwise be read as part of the escape.
  const std::vector<MadeFile> files = {
      {"tree/text.txt", "some marker-text here", ""},
      {"tree/hexprog.exe", std::string("MZ\x90\x00\x01\x02PE\x00 rest", 15), "EXE"},
      {"tree/near.exe", std::string("MZ\x90\x01\x01\x02PE\x00 rest", 15), "EXE"},
      {"tree/regex.log", "the secret-123 is out", ""},
      {"tree/regex-no.log", "the secret-1234 is not", ""},
      {"tree/wide.dat", Utf16Le("xx wIdEwOrD xx"), ""},
      {"tree/narrow.dat", "WideWord but narrow", ""},
      {"tree/elf.bin",
       "\x7f"
       "ELF small",
       "ELF"},
      {"tree/elf-big.bin",
       "\x7f"
       "ELF and much more than sixteen bytes",
       "ELF"},
      {"tree/tail.bin", "01234567TAIL", ""},
      {"tree/tails.bin", "TAIL TAIL TAIL", ""},
      {"tree/program.exe", pe, "EXE"},
      {"tree/hello.txt", hello, ""},
      {"tree/deep/named.txt", "in a deep folder", ""},
      {"tree/named.txt.bak", "abc", ""},
      {"tree/private.txt", "a private-part", ""},
      {"tree/tagged.txt", "tagged", ""},
      {"tree/huge.txt", "marker-text" + std::string(1100000, 'h'), ""},
  };
  for (const MadeFile& file : files) tree.File(file.relative, file.content);
  // The hash rule holds the digest of the very text that hello.txt contains, so that file is the
  // one to match it.
  tree.File("rules/agree.yar", AgreementRules(Md5OfText(tree, hello), owner));
  tree.File("rules/global.yar", kGlobalRules);

  // Passing the folder loads both rules files in one run, whereas the yara tool below is called
  // once for each of them.
  const CliRun run = RunCli(
      {"--yara", tree.Path("rules"), "--format", "json", "--threads", "2", tree.Path("tree")});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto ours = RulesByPath(run.out);

  for (const MadeFile& file : files) {
    const std::string path = tree.Path(file.relative);
    const std::string name = path.substr(path.find_last_of('/') + 1);
    // The extension is the text after the last dot, without the dot: regex.log gives "log", which
    // ExtExtension compares with, and named.txt.bak gives "bak".
    const std::size_t dot = name.find_last_of('.');
    const std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
    std::set<std::string> theirs;
    for (const char* rules : {"rules/agree.yar", "rules/global.yar"}) {
      // Each -d defines an external variable that the rules use. The tool does not know these
      // names by itself and would refuse the rules without them, so all five are passed for both
      // files.
      const std::string command = "'" + tool + "' -d filename='" + name + "' -d filepath='" + path +
                                  "' -d extension='" + extension + "' -d filetype='" +
                                  file.filetype + "' -d owner='" + owner + "' '" +
                                  tree.Path(rules) + "' '" + path + "' 2>/dev/null";
      FILE* pipe = popen(command.c_str(), "r");
      ASSERT_NE(pipe, nullptr);
      char line[8192];
      while (std::fgets(line, sizeof line, pipe)) {
        // The tool prints the rule's name and then the path on each line, so the first word is all
        // that is needed.
        std::istringstream words(line);
        std::string rule;
        words >> rule;
        theirs.insert(rule);
      }
      // A tool that failed would print nothing, which looks just like a file without matches.
      // Checking its exit status keeps the two apart.
      ASSERT_EQ(pclose(pipe), 0) << command;
    }
    // A file that matched nothing has no record in the output, so its absence from the map stands
    // for an empty set.
    const auto found = ours.find(path);
    const std::set<std::string> mine =
        found == ours.end() ? std::set<std::string>{} : found->second;
    EXPECT_EQ(mine, theirs) << file.relative;
  }
  // Every rule that should be seen was seen somewhere, so the table shows each of them.
  std::set<std::string> seen;
  // Two empty sets agree as well. Collecting all the rules seen makes sure that the agreement
  // above is not reached by a rule that never matched anywhere.
  for (const auto& [path, rules] : ours) seen.insert(rules.begin(), rules.end());
  for (const char* rule :
       {"Text", "HexJumps", "Regex", "NocaseWide", "SmallAndTyped", "AtOffset", "PeProgram",
        "HashOf", "ExtFilename", "ExtFilepath", "ExtExtension", "ExtFiletype", "ExtOwner",
        "UsesPrivate", "Tagged", "NotHuge", "HugeOrNot"}) {
    EXPECT_TRUE(seen.contains(rule)) << rule;
  }
  // A private rule may decide the result of another, as it does for UsesPrivate, but is itself not
  // reported.
  EXPECT_FALSE(seen.contains("PrivatePart"));
}

TEST(CliYara, JsonNamesTheRuleItsNamespaceTagsAndMetadataInTheirKinds) {
  TempTree tree;
  tree.File("tree/tagged.txt", "tagged");
  // The author passes through two levels of escaping: C++ turns h\\\"ere into h\"ere, and YARA
  // reads that as h"ere. The negative number and both booleans are there to show that values keep
  // their kind and do not become text.
  tree.File("rules/mine.yar",
            "rule Tagged : red blue { meta: author = \"h\\\"ere\" score = -7 live = true "
            "dead = false strings: $x = \"tagged\" condition: $x }\n");
  const CliRun run = RunCli({"--yara", tree.Path("rules"), "--format", "json", tree.Path("tree")});
  ASSERT_EQ(run.status, 0) << run.err;
  // at(0) throws if nothing was printed, so an empty result fails the test instead of reading past
  // the end.
  const auto record = nlohmann::json::parse(Records(run.out).at(0));
  // Compared as JSON values, so spacing and the order of keys do not matter, while the order of
  // the tags does. The namespace "mine" is the name of the rules file without its extension.
  EXPECT_EQ(record["yara"], nlohmann::json::parse(R"([{"rule": "Tagged", "namespace": "mine",
      "tags": ["red", "blue"],
      "meta": {"author": "h\"ere", "score": -7, "live": true, "dead": false}}])"));
  EXPECT_FALSE(record.contains("matched"));
}

TEST(CliYara, TheSearchStringPicksRulesByName) {
  TempTree tree;
  tree.File("tree/both.txt", "alpha beta");
  tree.File("tree/beta.txt", "beta");
  tree.File("rules.yar",
            "rule APT_Alpha { strings: $a = \"alpha\" condition: $a }\n"
            "rule Common_Beta { strings: $b = \"beta\" condition: $b }\n");
  // both.txt matches both rules but is listed with APT_Alpha alone, and beta.txt disappears
  // because its one rule was not picked. The pattern is in lower case, so the names are compared
  // without regard to case.
  const CliRun run = RunCli(
      {"--yara", tree.Path("rules.yar"), "--string", "apt_*", "--candidate", tree.Path("tree")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Records(run.out), std::vector<std::string>{"APT_Alpha\t" + tree.Path("tree/both.txt")});
}

TEST(CliYara, ACombinedSweepListsEachFileOnceWithBothIndicatorsAndReadsItOnce) {
  TempTree tree;
  tree.File("tree/listed.bin", "known bad bytes");
  tree.File("tree/ruled.bin", "carries EVILMARK inside");
  tree.File("tree/both.bin", "known and EVILMARK");
  // Matches nothing, but has to be read: its 3 MB count in the totals below, which would come out
  // too small if the sweep left out hidden folders.
  tree.File("tree/.hidden/clean.bin", std::string(3 * 1048576, 'c'));
  tree.File("tree/clean.txt", "nothing");
  // Larger than a worker reads into memory: its digest fed from the mapping the rules scan.
  tree.File("tree/large/listed.bin", std::string(17 * 1048576, 'L'));
  // The lines take two forms, the digest with a file name as the checksum tools write it, and the
  // digest with a description after a semicolon. Their order gives the line numbers 1, 2 and 3
  // that the records must quote.
  tree.File("list.txt", Sha256Of(tree.Path("tree/listed.bin")) + "  listed.bin\n" +
                            Sha256Of(tree.Path("tree/both.bin")) + ";both of them\n" +
                            Sha256Of(tree.Path("tree/large/listed.bin")) + "  large.bin\n");
  tree.File("rules.yar", "rule Evil : t { strings: $e = \"EVILMARK\" condition: $e }\n");
  std::uint64_t treeBytes = 0;
  for (const char* file : {"tree/listed.bin", "tree/ruled.bin", "tree/both.bin",
                           "tree/.hidden/clean.bin", "tree/clean.txt", "tree/large/listed.bin"}) {
    struct stat status {};
    // The sizes are taken from the file system, so the expected total stays right when a sample's
    // content is changed.
    ASSERT_EQ(stat(tree.Path(file).c_str(), &status), 0);
    treeBytes += static_cast<std::uint64_t>(status.st_size);
  }
  for (const char* threads : {"1", "3"}) {
    const CliRun run =
        RunCli({"--digest-list", tree.Path("list.txt"), "--yara", tree.Path("rules.yar"),
                "--format", "json", "--summary", "--threads", threads, tree.Path("tree")});
    ASSERT_EQ(run.status, 0) << run.err;
    std::map<std::string, nlohmann::json> byPath;
    const std::vector<std::string> lines = Records(run.out);
    // Stops before the last line, which is the summary. Written as i + 1 < size so that empty
    // output does not wrap the unsigned subtraction.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
      const auto record = nlohmann::json::parse(lines[i]);
      // emplace refuses a path that is already in the map, which is how a file listed once for its
      // digest and again for its rule would be noticed.
      EXPECT_TRUE(byPath.emplace(record["path"].get<std::string>(), record).second)
          << "listed twice: " << lines[i];
    }
    // Four of the six files carry an indicator. Asserted because the lookups below throw for a
    // path that is not there.
    ASSERT_EQ(byPath.size(), 4u) << run.out;
    EXPECT_EQ(byPath.at(tree.Path("tree/large/listed.bin"))["indicator"]["line"], 3);
    const auto& listed = byPath.at(tree.Path("tree/listed.bin"));
    EXPECT_EQ(listed["indicator"]["line"], 1);
    // The rules did scan this file, so the key is present with an empty list.
    EXPECT_TRUE(listed["yara"].empty());
    const auto& ruled = byPath.at(tree.Path("tree/ruled.bin"));
    EXPECT_FALSE(ruled.contains("indicator"));
    // The file's digest is not on the list, so the record does not mention it even though the
    // sweep had to compute it.
    EXPECT_FALSE(ruled.contains("sha256"));
    EXPECT_EQ(ruled["yara"][0]["rule"], "Evil");
    const auto& both = byPath.at(tree.Path("tree/both.bin"));
    EXPECT_EQ(both["indicator"]["description"], "both of them");
    EXPECT_EQ(both["yara"][0]["rule"], "Evil");

    const auto summary = SummaryOf(run.out);
    EXPECT_EQ(summary["files_read"], 6) << threads;
    // Digest and rules both need the content, but the totals must equal the size of the tree.
    // Reading a file separately for each would count its bytes twice.
    EXPECT_EQ(summary["bytes_read"], treeBytes) << threads;
    EXPECT_EQ(summary["yara"]["files_scanned"], 6);
    EXPECT_EQ(summary["yara"]["bytes_scanned"], treeBytes);
    EXPECT_EQ(summary["yara"]["rules"], 1);
    EXPECT_EQ(summary["complete"], true);
  }
  // The text output says which indicator matched.
  const CliRun text = RunCli({"--digest-list", tree.Path("list.txt"), "--yara",
                              tree.Path("rules.yar"), "--candidate", tree.Path("tree")});
  ASSERT_EQ(text.status, 0) << text.err;
  const std::vector<std::string> records = Records(text.out);
  const std::set<std::string> lines(records.begin(), records.end());
  // The candidate joins what was found: the digest, the description if the list gives one, then
  // "yara:" and the rule. The file names from the checksum lines are not shown as descriptions. A
  // set is used because the order of sibling folders is not fixed.
  EXPECT_EQ(lines, (std::set<std::string>{
                       Sha256Of(tree.Path("tree/listed.bin")) + "\t" + tree.Path("tree/listed.bin"),
                       "yara:Evil\t" + tree.Path("tree/ruled.bin"),
                       Sha256Of(tree.Path("tree/both.bin")) + " both of them yara:Evil\t" +
                           tree.Path("tree/both.bin"),
                       Sha256Of(tree.Path("tree/large/listed.bin")) + "\t" +
                           tree.Path("tree/large/listed.bin")}));
}

TEST(CliYara, RulesThatCannotBeUsedStopTheRunBeforeTheWalk) {
  TempTree tree;
  tree.File("tree/a.txt", "a");
  tree.File("bad.yar", "rule Fine { condition: true }\nrule Broken { condition: tru }\n");
  tree.Folder("empty");
  tree.File("empty/notes.txt", "not a rules file");
  // A compiled rules file's header with another format version than this libyara's.
  tree.File("old.yarc", std::string("YARA\x01\x02", 6) + std::string(64, '\0'));
  tree.File("good.yar", "rule Fine { condition: true }\n");
  // Each entry of rules becomes its own --yara option, which lets the last row combine a compiled
  // file with a source file.
  struct Case {
    std::vector<std::string> rules;
    std::string message;
  };
  const Case cases[] = {
      {{tree.Path("bad.yar")}, tree.Path("bad.yar") + ":2: undefined identifier \"tru\""},
      {{tree.Path("empty")}, "rules folder " + tree.Path("empty") + " holds no .yar or .yara file"},
      {{tree.Path("old.yarc")}, tree.Path("old.yarc") + ": compiled by another version of YARA"},
      {{tree.Path("missing.yar")}, "cannot read rules " + tree.Path("missing.yar")},
      {{tree.Path("old.yarc"), tree.Path("good.yar")}, "cannot be joined with other rules"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments;
    for (const std::string& rules : c.rules) {
      arguments.push_back("--yara");
      arguments.push_back(rules);
    }
    arguments.push_back(tree.Path("tree"));
    const CliRun run = RunCli(arguments);
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // "Fine" is true for any file, so a walk that had started with the usable rules would have
    // listed tree/a.txt.
    EXPECT_EQ(run.out, "");
  }
}

TEST(CliYara, AnUnreadableRulesFileIsAnError) {
  std::string whyNot;
  // File permissions do not stop root, so the program is started through a wrapper that runs it
  // without privileges. Where that is not possible, whyNot gives the reason for skipping.
  const auto wrapper = testing::UnprivilegedWrapper(whyNot);
  if (!wrapper) GTEST_SKIP() << whyNot;
  TempTree tree;
  tree.File("tree/a.txt", "a");
  tree.File("secret.yar", "rule Fine { condition: true }\n");
  // The other user must be able to enter the folders and read the sample; otherwise the run could
  // fail for a reason that has nothing to do with the rules file.
  chmod(tree.Root().c_str(), 0755);
  chmod(tree.Path("tree").c_str(), 0755);
  chmod(tree.Path("tree/a.txt").c_str(), 0644);
  // Readable by its owner alone. Asserted, because without this mode the error the test waits for
  // would not come.
  ASSERT_EQ(chmod(tree.Path("secret.yar").c_str(), 0600), 0);
  const CliRun run =
      RunCli(CliCall({"--yara", tree.Path("secret.yar"), tree.Path("tree")}).Through(*wrapper));
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_NE(
      run.err.find("cannot read rules file " + tree.Path("secret.yar") + ": Permission denied"),
      std::string::npos)
      << run.err;
}

TEST(CliYara, WarningsAreToldOnceEach) {
  TempTree tree;
  tree.File("tree/a.txt", "a");
  // A string of a single character is enough to make YARA warn, although the rule itself is valid.
  tree.File("rules/one.yar", "rule A { strings: $a = \"a\" condition: $a }\n");
  // The same file is given twice, so its warning arises twice and must be printed once. It also
  // has to appear in spite of --quiet.
  const CliRun run = RunCli({"--yara", tree.Path("rules/one.yar"), "--yara",
                             tree.Path("rules/one.yar"), "--quiet", tree.Path("tree")});
  const std::string warning = tree.Path("rules/one.yar") + ":1: warning: ";
  const std::size_t first = run.err.find(warning);
  ASSERT_NE(first, std::string::npos) << run.err;
  // Searches again from just behind the first hit; npos means that there is no second copy.
  EXPECT_EQ(run.err.find(warning, first + 1), std::string::npos) << run.err;
}

// A regular expression that tries many places over a file of many megabytes.
const char kSlowRule[] = "rule Slow { strings: $re = /a[ab]{0,30}x/ condition: $re }\n";

// Builds 41943040 bytes of "abab..." without an x. Every a is a possible start, and the expression
// reads up to 30 more characters before it fails, which makes the scan slow without ever matching.
std::string SlowContent() {
  std::string content;
  content.reserve(40 * 1048576);
  while (content.size() < 40 * 1048576) content += "ab";
  return content;
}

TEST(CliYara, AScanThatRunsOutOfTimeIsToldAndLeavesTheRunIncomplete) {
  TempTree tree;
  tree.File("tree/slow.bin", SlowContent());
  // "ax" is the shortest text the rule accepts, with no character between the two, so this file
  // matches at once.
  tree.File("tree/quick.txt", "axe");
  tree.File("slow.yar", kSlowRule);
  // One second is far too short for the slow file. With a single thread both files go through the
  // same worker, so the quick one also shows that a timeout does not spoil the next scan or an
  // earlier result.
  const CliRun run = RunCli({"--yara", tree.Path("slow.yar"), "--yara-timeout", "1", "--summary",
                             "--format", "json", "--threads", "1", tree.Path("tree")});
  // The quick file still matches: nothing else is lost.
  EXPECT_EQ(run.status, 0) << run.err;
  const auto ours = RulesByPath(run.out);
  EXPECT_EQ(ours.size(), 1u);
  EXPECT_TRUE(ours.contains(tree.Path("tree/quick.txt")));
  EXPECT_NE(run.err.find("scan of " + tree.Path("tree/slow.bin") + " timed out after 1 s"),
            std::string::npos)
      << run.err;
  const auto summary = SummaryOf(run.out);
  // A scan that timed out is counted under its own heading and again as an unreadable file, and it
  // makes the run incomplete even though the exit status is 0.
  EXPECT_EQ(summary["yara"]["scans_timed_out"], 1);
  EXPECT_EQ(summary["files_unreadable"], 1);
  EXPECT_EQ(summary["complete"], false);
}

TEST(CliYara, CtrlCEndsAScanInProgressWithoutAMatch) {
  TempTree tree;
  // The "ax" at the very end would match if the scan ran to completion, so empty output later
  // proves that it was stopped before that.
  tree.File("tree/slow.bin", SlowContent() + "ax");
  tree.File("slow.yar", kSlowRule);
  int output[2];
  ASSERT_EQ(pipe(output), 0);
  const pid_t child = testing::SpawnCli(
      CliCall({"--yara", tree.Path("slow.yar"), "--quiet", tree.Path("tree")}), output[1], -1);
  // The child has its own copy of the write end. If this one stayed open, ReadAll would wait for
  // an end of file that never comes.
  close(output[1]);
  // Well into the scan, which runs for seconds; however slowly the program starts (under the
  // sanitizers, on a busy machine), not before it handles Ctrl+C.
  ASSERT_TRUE(testing::WaitUntilCatching(child, SIGINT, std::chrono::seconds(30)));
  // Handling the signal begins before the scan does, so this pause lets the program load its rules
  // and get into the file.
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  kill(child, SIGINT);
  const auto status = testing::WaitWithin(child, std::chrono::seconds(10));
  // Reading after the wait cannot block the child: at most one short line is expected, which fits
  // in the pipe's buffer.
  const std::string out = testing::ReadAll(output[0]);
  // Closed before the assertions, which return from the test when they fail and would leave the
  // descriptor open.
  close(output[0]);
  ASSERT_TRUE(status.has_value()) << "the scan did not stop";
  ASSERT_TRUE(WIFEXITED(*status));
  // 130 is 128 plus 2, the number of SIGINT, as shells report it. The program returns this status
  // itself, as WIFEXITED above requires, and is not killed by the signal.
  EXPECT_EQ(WEXITSTATUS(*status), 130);
  EXPECT_EQ(out, "");
}

TEST(CliOptions, YaraOptionsGoTogetherOnlyAsTheyMean) {
  struct Case {
    std::vector<std::string> arguments;
    std::string error;  // empty: accepted
  };
  // The names need not exist, as the parser checks how options combine and opens no rules. A
  // timeout without rules and rules with a search type of another kind are refused, not ignored.
  const Case cases[] = {
      {{"--yara", "r.yar", "/d"}, ""},
      {{"--yara", "r.yar", "--type", "yara", "/d"}, ""},
      {{"--yara", "r.yar", "--yara", "more", "--digest-list", "l", "/d"}, ""},
      {{"--type", "yara", "/d"}, "--type yara needs --yara RULES"},
      {{"--yara", "r.yar", "--type", "md5", "/d"},
       "--yara does not go with --type other than yara"},
      {{"--yara", "r.yar", "--signature", "valid", "/d"}, "--yara does not go with --signature"},
      {{"--yara-timeout", "5", "/d"}, "--yara-timeout goes with --yara"},
      {{"--yara", "r.yar", "--yara-timeout", "0", "/d"}, "1 to 86400 seconds"},
      {{"--yara", "", "/d"}, "needs a rules file name"},
  };
  for (const Case& c : cases) {
    const cli::ParseResult result = cli::ParseCommandLine(c.arguments);
    if (c.error.empty()) {
      EXPECT_EQ(result.error, "") << c.arguments.front();
    } else {
      EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
    }
  }
  // No --type is given: the presence of --yara alone selects the search by rules, and repeated
  // options add to the list in the order given.
  const cli::ParseResult alone = cli::ParseCommandLine({"--yara", "a", "--yara", "b", "/d"});
  EXPECT_EQ(alone.options.type, SearchType::ContentRules);
  EXPECT_EQ(alone.options.rulesFiles, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(alone.options.folder, "/d");
  // A sweep by rules looks at every file as a list's sweep does.
  EXPECT_EQ(alone.options.fileMask, "*");
  // By default files are skipped by size, so --yara has to switch that off, just as it replaces
  // the default mask *.exe; large files would otherwise go unscanned without notice.
  EXPECT_FALSE(alone.options.filters.skipBySize);
  EXPECT_TRUE(alone.options.filters.enterHiddenFolders);
  const cli::ParseResult both = cli::ParseCommandLine({"--yara", "a", "--digest-list", "l", "/d"});
  // With both given, the digest list decides the type, whichever way the rules are added to the
  // sweep.
  EXPECT_EQ(both.options.type, SearchType::DigestList);
}

}  // namespace
}  // namespace tessaly
