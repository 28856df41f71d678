// The command-line front end end to end: the real program on real folders.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "../engine/temp_tree.h"
#include "cli/cli_options.h"

namespace tessaly {
namespace {

using testing::ReadWholeFile;
using testing::TempTree;

struct CliRun {
  std::string out, err;
  int status = -1;
};

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(got));
  return text;
}

CliRun RunCli(const std::vector<std::string>& arguments) {
  int out[2], err[2];
  EXPECT_EQ(pipe(out), 0);
  EXPECT_EQ(pipe(err), 0);
  const pid_t child = fork();
  if (child == 0) {
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(out[0]);
    close(err[0]);
    std::vector<char*> argv{const_cast<char*>(TESSALY_CLI_PATH)};
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(TESSALY_CLI_PATH, argv.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  CliRun run;
  // stderr stays small; read stdout to its end first, then stderr.
  run.out = ReadAll(out[0]);
  run.err = ReadAll(err[0]);
  close(out[0]);
  close(err[0]);
  int status = 0;
  waitpid(child, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(Cli, PrintsMatchesInWalkOrderAndExitsZero) {
  TempTree tree;
  tree.File("setup.exe");
  tree.File("readme.txt");
  tree.File("sub/Setup2.EXE");
  const CliRun run = RunCli({"--quiet", "--string", "setup*", tree.Root()});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, tree.Path("setup.exe") + "\n" + tree.Path("sub/Setup2.EXE") + "\n");
  EXPECT_EQ(run.err, "");
}

TEST(Cli, CompletesTheFolderWithTheSeparator) {
  TempTree tree;
  tree.File("a.exe");
  std::string folder = tree.Root();
  folder.pop_back();
  EXPECT_EQ(RunCli({folder}).out, tree.Path("a.exe") + "\n");
}

TEST(Cli, NothingFoundExitsOne) {
  TempTree tree;
  tree.File("a.txt");
  const CliRun run = RunCli({tree.Root()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
}

TEST(Cli, InputErrorsUseSearchsMessagesInSearchsOrder) {
  TempTree tree;
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  const Case cases[] = {
      {{"--mask", " ", "--string", " ", tree.Path("missing")}, "The folder does not exist."},
      {{"--mask", " ", tree.Root()}, "Input a correct file mask, example *.exe or *.doc"},
      {{"--string", "\t", tree.Root()}, "Input a string to search."},
      {{"--string", "[!]", tree.Root()}, "'[!]' is an invalid mask at (3)"},
      {{"--type", "crc", tree.Root()}, "unknown search type"},
      {{"--bogus", tree.Root()}, "unknown option --bogus"},
      {{}, "no FOLDER given"},
  };
  for (const Case& c : cases) {
    const CliRun run = RunCli(c.arguments);
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

TEST(Cli, CandidateNullAndFilterOptions) {
  TempTree tree;
  tree.File("a.exe", "12");
  tree.File("big.exe", std::string(2 * 1048576 + 1, 'x'));
  tree.File(".h.exe");
  tree.File("sub/deep.exe");
  EXPECT_EQ(RunCli({"--candidate", "--no-recursive", "--skip-hidden", "--max-size-mb", "2", tree.Root()}).out,
            "a.exe\t" + tree.Path("a.exe") + "\n");
  const CliRun nulls = RunCli({"-0", "--no-recursive", "--mask", "a*", tree.Root()});
  EXPECT_EQ(nulls.out, tree.Path("a.exe") + std::string(1, '\0'));
  // the size limit's text is read like the filters dialog's field: "$2" is 2
  const CliRun hex = RunCli({"--no-recursive", "--skip-hidden", "--max-size-mb", "$2", tree.Root()});
  EXPECT_EQ(hex.out, tree.Path("a.exe") + "\n");
  const CliRun all = RunCli({"--no-size-limit", "--no-recursive", "--skip-hidden", tree.Root()});
  EXPECT_NE(all.out.find("big.exe"), std::string::npos);
}

TEST(Cli, ExportAppendsTheListAsTheLogDoes) {
  TempTree tree;
  tree.File("a.exe");
  tree.File("logs/out.log", "before\r\n");
  const CliRun run = RunCli({"--quiet", "--export", tree.Path("logs/out.log"), tree.Root()});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ReadWholeFile(tree.Path("logs/out.log")), "before\r\n" + tree.Path("a.exe") + "\r\n");
}

TEST(Cli, InterruptEndsTheWalkAndKeepsWhatWasFound) {
  TempTree tree;
  tree.File("a.exe");
  ASSERT_EQ(mkfifo(tree.Path("fifo").c_str(), 0600), 0);
  // A walk over a large tree, interrupted at once: it must end promptly with what it had.
  for (int i = 0; i < 3000; ++i) tree.File("d" + std::to_string(i % 50) + "/f" + std::to_string(i) + ".exe");
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  const pid_t child = fork();
  if (child == 0) {
    dup2(out[1], 1);
    execl(TESSALY_CLI_PATH, TESSALY_CLI_PATH, "--quiet", tree.Root().c_str(), nullptr);
    _exit(127);
  }
  close(out[1]);
  char first = 0;
  ASSERT_EQ(read(out[0], &first, 1), 1);  // the walk has begun
  kill(child, SIGINT);
  const std::string rest = ReadAll(out[0]);
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ((first + rest).back(), '\n');  // every printed path is whole
}

std::string Fixture(const std::string& name) {
  return ReadWholeFile(std::string(TESSALY_FIXTURE_DIR) + "/" + name);
}

TEST(Cli, DigestSearchesFindFilesByTheirMd5OrSha1) {
  TempTree tree;
  tree.File("abc.bin", "abc");
  tree.File("other.bin", "abd");
  tree.File("empty.bin");
  const std::string abcMd5 = "900150983CD24FB0D6963F7D28E17F72";
  const std::string abcSha1 = "A9993E364706816ABA3E25717850C26C9CD0D89D";
  struct Case {
    std::string type, pattern, found;
  };
  const Case cases[] = {
      {"md5", abcMd5, "abc.bin"},
      {"md5", " 900150983cd24fb0d6963f7d28e17f72 ", "abc.bin"},  // folded as every pattern is
      {"md5", "D41D8CD98F00B204E9800998ECF8427E", "empty.bin"},  // the digest of empty input
      {"sha1", abcSha1, "abc.bin"},
      {"sha1", "A9993E36*", "abc.bin"},
      {"sha1", abcMd5, ""},  // a SHA1 search compares the SHA-1 text alone
  };
  for (const Case& c : cases) {
    const CliRun run =
        RunCli({"--quiet", "--mask", "*", "--type", c.type, "--string", c.pattern, tree.Root()});
    EXPECT_EQ(run.out, c.found.empty() ? "" : tree.Path(c.found) + "\n")
        << c.type << " " << c.pattern;
    EXPECT_EQ(run.status, c.found.empty() ? 1 : 0) << c.type << " " << c.pattern;
  }
  EXPECT_EQ(RunCli({"--quiet", "--candidate", "--mask", "abc*", "--type", "sha1", tree.Root()}).out,
            abcSha1 + "\t" + tree.Path("abc.bin") + "\n");
  EXPECT_EQ(RunCli({"--quiet", "--candidate", "--mask", "abc*", "--type", "md5", tree.Root()}).out,
            abcMd5 + "\t" + tree.Path("abc.bin") + "\n");
  // Workers change nothing in what is printed, nor in its order.
  tree.File("sub/x.bin", std::string(3000000, 'x'));
  tree.File("sub/y.bin", "y");
  const std::vector<std::string> all{"--quiet", "--candidate", "--mask", "*", "--type", "md5"};
  auto withThreads = [&](const std::string& count) {
    std::vector<std::string> arguments = all;
    arguments.insert(arguments.end(), {"--threads", count, tree.Root()});
    return RunCli(arguments).out;
  };
  const std::string alone = withThreads("1");
  EXPECT_NE(alone.find(tree.Path("sub/y.bin")), std::string::npos);
  EXPECT_EQ(withThreads("3"), alone);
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
    EXPECT_EQ(run.out, c.out) << c.arguments[1] << " " << c.arguments[3];
    EXPECT_EQ(run.status, 0);
  }
}

TEST(CliOptions, DefaultsAreThoseOfTheWindow) {
  const auto parsed = cli::ParseCommandLine({"/data"});
  ASSERT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.options.fileMask, "*.exe");
  EXPECT_EQ(parsed.options.searchString, "*");
  EXPECT_EQ(parsed.options.type, SearchType::Filename);
  EXPECT_TRUE(parsed.options.filters.Recursive);
  EXPECT_TRUE(parsed.options.filters.SkipBySize);
  EXPECT_EQ(parsed.options.filters.MaxSizeMB, 25);
  EXPECT_EQ(parsed.options.threads, 0);
}

TEST(CliOptions, ThreadsTakesAWholeNumber) {
  struct Case {
    std::string value;
    int threads;  // -1: refused
  };
  const Case cases[] = {{"0", 0},    {"1", 1}, {"4", 4},  {"-1", -1},
                        {"two", -1}, {"", -1}, {"2x", -1}};
  for (const Case& c : cases) {
    const auto parsed = cli::ParseCommandLine({"--threads", c.value, "/data"});
    if (c.threads < 0) {
      EXPECT_NE(parsed.error, "") << c.value;
    } else {
      EXPECT_EQ(parsed.error, "") << c.value;
      EXPECT_EQ(parsed.options.threads, c.threads) << c.value;
    }
  }
}

}  // namespace
}  // namespace tessaly
