// Sweeps for known files: the defaults a digest list brings, files that cannot be read, the
// closing summary, lists that cannot be used, and the low priority a production host needs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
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
using testing::Sha1Of;
using testing::Sha256Of;
using testing::Sha512Of;
using testing::SpawnCli;
using testing::TempTree;
using testing::UnprivilegedWrapper;

// Runs the program over small temporary trees with digest lists computed from the files
// themselves, then compares its exit status, both streams and the parsed JSON records. The first
// test calls the option parser directly, and the last watches the program while it runs. Lists are
// kept outside the swept folder in nearly every test, so they don't enter the counts. A run ends
// with 0 when something matched, 1 when nothing did and 2 when its list can't be used. The C
// locale keeps system messages such as "Permission denied" in English, since standard error is
// compared whole.
constexpr char kCLocale[] = "LC_ALL=C";

TEST(CliOptions, ADigestListSweepsEveryFileUnlessTheCommandLineNarrowsIt) {
  struct Case {
    std::vector<std::string> arguments;
    std::string mask;
    bool sizeLimit;
    std::int32_t limit;
    bool hiddenFolders;
  };
  // The limit keeps its 25 even where it isn't applied, so the flag before it tells whether it
  // counts. In the third row a size given by hand switches the limit back on for a list sweep.
  const Case cases[] = {
      {{"--digest-list", "l", "/d"}, "*", false, 25, true},
      {{"--digest-list", "l", "--mask", "*.exe", "/d"}, "*.exe", false, 25, true},
      {{"--digest-list", "l", "--max-size-mb", "40", "/d"}, "*", true, 40, true},
      {{"--digest-list", "l", "--skip-hidden", "/d"}, "*", false, 25, false},
      // without a list the window's rules hold, unless asked otherwise
      {{"/d"}, "*.exe", true, 25, false},
      {{"--hidden-folders", "/d"}, "*.exe", true, 25, true},
      {{"--type", "md5", "--hidden-folders", "--no-size-limit", "/d"}, "*.exe", false, 25, true},
  };
  for (const Case& c : cases) {
    const auto parsed = cli::ParseCommandLine(c.arguments);
    std::string shown;
    for (const auto& argument : c.arguments) shown += argument + " ";
    // Stops at a parse error, because the options of a failed parse would only add misleading
    // failures.
    ASSERT_EQ(parsed.error, "") << shown;
    EXPECT_EQ(parsed.options.fileMask, c.mask) << shown;
    EXPECT_EQ(parsed.options.filters.skipBySize, c.sizeLimit) << shown;
    EXPECT_EQ(parsed.options.filters.maxSizeMB, c.limit) << shown;
    EXPECT_EQ(parsed.options.filters.enterHiddenFolders, c.hiddenFolders) << shown;
  }
}

// A hidden folder, a file over the window's size limit and a file the user may not read, all
// three on the list: two are found, the third is told, and the sweep says it was incomplete.
TEST(CliSweep, FindsHiddenAndLargeFilesAndTellsTheUnreadableOne) {
  std::string whyNot;
  const auto wrapper = UnprivilegedWrapper(whyNot);
  if (!wrapper) GTEST_SKIP() << whyNot;
  TempTree tree;
  tree.File("tree/.cache/dropper.bin", "hidden payload");
  // 30 MB is above the default limit of 25, so this file is found only if the list lifts that
  // limit.
  tree.File("tree/data/huge.img", std::string(30 * 1048576, 'x'));
  tree.File("tree/data/secret.bin", "root only");
  tree.File("tree/plain.txt", "not listed");
  // Where the test runs as root, the wrapped program is another user and has to be able to enter
  // the tree's top folder.
  chmod(tree.Root().c_str(), 0755);
  const std::string listed[] = {tree.Path("tree/.cache/dropper.bin"),
                                tree.Path("tree/data/huge.img"), tree.Path("tree/data/secret.bin")};
  tree.File("known.txt", Sha256Of(listed[0]) + "  dropper.bin\n" + Sha256Of(listed[1]) +
                             "  huge.img\n" + Md5Of(listed[2]) + "  secret.bin\n");
  ASSERT_EQ(chmod(listed[2].c_str(), 0600), 0);

  const CliRun run = RunCli(CliCall({"--quiet", "--summary", "--format", "json", "--digest-list",
                                     tree.Path("known.txt"), tree.Path("tree")})
                                .With({kCLocale})
                                .Through(*wrapper));
  EXPECT_EQ(run.status, 0) << run.err;
  // Comparing the whole stream also shows that the file is told only once.
  EXPECT_EQ(run.err,
            "quillmoor-tessaly-cli: cannot read file " + listed[2] + ": Permission denied\n");
  const auto lines = Records(run.out);
  ASSERT_EQ(lines.size(), 3u) << run.out;
  std::set<std::string> found;
  // Leaves out the last record, which is the summary. Writing i + 1 < size avoids the wrap that
  // size - 1 would have on an empty list.
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    const auto match = nlohmann::json::parse(lines[i]);
    EXPECT_EQ(match["type"], "match");
    found.insert(match["path"].get<std::string>());
    EXPECT_TRUE(match["indicator"]["line"] == 1 || match["indicator"]["line"] == 2) << lines[i];
  }
  EXPECT_EQ(found, (std::set<std::string>{listed[0], listed[1]}));
  const auto summary = nlohmann::json::parse(lines.back());
  EXPECT_EQ(summary["type"], "summary");
  EXPECT_EQ(summary["files_unreadable"], 1);
  EXPECT_EQ(summary["folders_unreadable"], 0);
  // The four are dropper.bin, huge.img, secret.bin and plain.txt. All but secret.bin can be read,
  // which gives the 3 below.
  EXPECT_EQ(summary["files_looked_at"], 4);
  EXPECT_EQ(summary["files_read"], 3);
  // The folder named on the command line counts too: tree, tree/.cache and tree/data.
  EXPECT_EQ(summary["folders_entered"], 3);
  EXPECT_EQ(summary["stopped"], false);
  // Not stopped and yet not complete: the walk reached its end, but one file stayed unread.
  EXPECT_EQ(summary["complete"], false);
  // A lower bound, as huge.img alone gives 31457280 bytes and the small files add a few more.
  EXPECT_GE(summary["bytes_read"].get<std::int64_t>(), 30 * 1048576);

  // A digest search lists the unreadable file (its pattern "*" matches anything) with no
  // digest at all, rather than an empty one.
  const CliRun md5 = RunCli(CliCall({"--quiet", "--format", "json", "--type", "md5", "--mask",
                                     "secret.bin", tree.Path("tree")})
                                .With({kCLocale})
                                .Through(*wrapper));
  EXPECT_EQ(md5.err, run.err);
  ASSERT_EQ(Records(md5.out).size(), 1u) << md5.out;
  EXPECT_FALSE(nlohmann::json::parse(Records(md5.out)[0]).contains("md5")) << md5.out;
}

// A file the filters leave out (hidden, or over the size limit) is never opened, whether the
// walker reads each file itself or workers read them: the summary counts only the one read.
TEST(CliSweep, FilesTheFiltersLeaveOutAreNeverRead) {
  TempTree tree;
  tree.File("tree/plain.bin", "abc");
  tree.File("tree/.hidden.bin", "abc");
  // One byte over the limit of 1 MB given below, so this also tests the edge of the size filter.
  tree.File("tree/big.bin", std::string(1048576 + 1, 'x'));
  for (const char* threads : {"1", "2"}) {
    const CliRun run =
        RunCli({"--quiet", "--summary", "--format", "json", "--type", "md5", "--mask", "*",
                "--skip-hidden", "--max-size-mb", "1", "--threads", threads, tree.Path("tree")});
    EXPECT_EQ(run.status, 0) << "threads " << threads << ": " << run.err;
    const auto lines = Records(run.out);
    ASSERT_EQ(lines.size(), 2u) << "threads " << threads << ": " << run.out;
    EXPECT_EQ(nlohmann::json::parse(lines[0])["path"], tree.Path("tree/plain.bin"));
    const auto summary = nlohmann::json::parse(lines[1]);
    EXPECT_EQ(summary["files_looked_at"], 3) << "threads " << threads;
    EXPECT_EQ(summary["files_read"], 1) << "threads " << threads;
    // Just the "abc" of plain.bin. Had the hidden file been read as well, this would be 6.
    EXPECT_EQ(summary["bytes_read"], 3) << "threads " << threads;
  }
}

// A folder the user may list but not enter (read permission without search permission): its
// files cannot be read, so the folder is told and the summary says the sweep is incomplete,
// whether the search asks the files' sizes (a digest search) or reads them straight away (a
// list sweep, which tells each file).
TEST(CliSweep, AFolderThatCanBeListedButNotEnteredIsToldAndLeavesTheSweepIncomplete) {
  std::string whyNot;
  const auto wrapper = UnprivilegedWrapper(whyNot);
  if (!wrapper) GTEST_SKIP() << whyNot;
  TempTree tree;
  tree.File("tree/open/seen.exe", "seen");
  tree.File("tree/listed-only/unseen.exe", "unseen");
  chmod(tree.Root().c_str(), 0755);
  // The digest has to be taken before the folder loses its search permission, after which the file
  // can't be opened by an ordinary user.
  tree.File("known.txt", Md5Of(tree.Path("tree/listed-only/unseen.exe")) + "  unseen.exe\n");
  // 0644 leaves read permission without search permission for the owner too, so the case also
  // holds when the test isn't root and no wrapper is used.
  ASSERT_EQ(chmod(tree.Path("tree/listed-only").c_str(), 0644), 0);
  // The expected messages show the folder with its closing slash, and the file's path is built on
  // the same text.
  const std::string folder = tree.Path("tree/listed-only") + "/";
  struct Case {
    std::vector<std::string> search;
    std::string told;
  };
  // The digest search has the default size limit and so must ask each file's size, which fails for
  // the folder. The list sweep has no limit and fails only on opening the file.
  const Case cases[] = {
      {{"--type", "md5"}, "cannot read folder " + folder + ": Permission denied"},
      {{"--digest-list", tree.Path("known.txt")},
       "cannot read file " + folder + "unseen.exe: Permission denied"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"--quiet", "--summary", "--format", "json"};
    arguments.insert(arguments.end(), c.search.begin(), c.search.end());
    arguments.push_back(tree.Path("tree"));
    const CliRun run = RunCli(CliCall(arguments).With({kCLocale}).Through(*wrapper));
    EXPECT_EQ(run.err, "quillmoor-tessaly-cli: " + c.told + "\n") << c.search[0];
    const auto lines = Records(run.out);
    // back() on an empty vector is undefined, so a run without output has to end the test here.
    ASSERT_FALSE(lines.empty()) << c.search[0];
    const auto summary = nlohmann::json::parse(lines.back());
    EXPECT_EQ(summary["complete"], false) << c.search[0] << " " << lines.back();
  }
  // Gives the search permission back, without which an ordinary user couldn't remove the file
  // inside when the tree is cleaned up.
  chmod(tree.Path("tree/listed-only").c_str(), 0755);
}

// A list's description that is not UTF-8 keeps its bytes in JSON, escaped as a path's are.
TEST(CliSweep, ADescriptionThatIsNotUtf8IsEscapedAsPathsAre) {
  TempTree tree;
  tree.File("tree/dropper.bin", "payload");
  // The description holds the single byte FF, then one backslash and a 2. FF can't occur in UTF-8.
  tree.File("known.txt", Md5Of(tree.Path("tree/dropper.bin")) + ";Stage \xFF\\2\n");
  const CliRun run = RunCli(CliCall({"--quiet", "--format", "json", "--digest-list",
                                     tree.Path("known.txt"), tree.Path("tree")})
                                .With({kCLocale}));
  ASSERT_EQ(run.status, 0) << run.err;
  const auto lines = Records(run.out);
  ASSERT_EQ(lines.size(), 1u) << run.out;
  const auto indicator = nlohmann::json::parse(lines[0]).at("indicator");
  // The byte FF becomes the four characters \xFF and the real backslash is doubled, so the two can
  // be told apart. The flag checked next tells a reader that the text has to be unescaped.
  EXPECT_EQ(indicator.at("description"), "Stage \\xFF\\\\2");
  EXPECT_EQ(indicator.at("description_escaped"), true);
}

// Whatever kinds its list holds, a sweep whose workers read several files side by side (where
// the processor has vector lanes) lists the same files in the same order with the same texts,
// and tells the file it cannot read in the same words, as one that reads one file after
// another: with the vector code turned off, and with the walker reading each file itself.
TEST(CliSweep, FilesReadSideBySideGiveWhatFilesReadOneAfterAnotherGive) {
  std::string whyNot;
  const auto wrapper = UnprivilegedWrapper(whyNot);
  if (!wrapper) GTEST_SKIP() << whyNot;
  TempTree tree;
  // Each file holds its own number, so no two small files share a digest. File 4, for example, is
  // tree/d1/f4 with the content "4".
  for (int i = 0; i < 24; ++i) {
    tree.File("tree/d" + std::to_string(i % 3) + "/f" + std::to_string(i), std::to_string(i));
  }
  // The 17 extra bytes make the length no multiple of the hash functions' block sizes (64 and 128
  // bytes), so the last block is a partial one. The size also sets it far apart from files of one
  // or two bytes read beside it.
  tree.File("tree/d1/large.bin", std::string(3 * 1048576 + 17, 'L'));
  tree.File("tree/d1/secret.bin", "root only");
  chmod(tree.Root().c_str(), 0755);
  const std::string secret = tree.Path("tree/d1/secret.bin");
  const std::string large = tree.Path("tree/d1/large.bin");
  // Must follow the same folder rule as the loop that made the files.
  const auto small = [&](int i) {
    return tree.Path("tree/d" + std::to_string(i % 3) + "/f" + std::to_string(i));
  };
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> listed;  // path, the digest it is listed by
  };
  // Computes the digests here, while secret.bin can still be read; the chmod below has to stay
  // after it. Each case has one small file, the large one and the unreadable one.
  const Case cases[] = {
      {"md5", {{large, Md5Of(large)}, {small(4), Md5Of(small(4))}, {secret, Md5Of(secret)}}},
      {"sha1", {{small(1), Sha1Of(small(1))}, {large, Sha1Of(large)}, {secret, Sha1Of(secret)}}},
      {"md5 and sha1",
       {{small(7), Md5Of(small(7))}, {large, Sha1Of(large)}, {secret, Md5Of(secret)}}},
      {"md5 and sha256",
       {{small(20), Md5Of(small(20))}, {large, Sha256Of(large)}, {secret, Sha256Of(secret)}}},
      {"sha1 and sha512",
       {{small(5), Sha1Of(small(5))}, {large, Sha512Of(large)}, {secret, Sha512Of(secret)}}},
  };
  // Mode 0 shuts out the owner as well, so the file is unreadable even when the test isn't root
  // and the wrapper is empty.
  ASSERT_EQ(chmod(secret.c_str(), 0), 0);
  for (const Case& c : cases) {
    std::string list;
    std::set<std::string> expected;
    for (const auto& [path, digest] : c.listed) {
      list += digest + "  " + path + "\n";
      // The name after the two spaces isn't shown as a description, so a candidate line is just
      // the digest, a tab and the path. The unreadable file is expected on standard error only.
      if (path != secret) expected.insert(digest + "\t" + path);
    }
    tree.File("list.txt", list);
    // Both vectors are taken by value, so adding the folder and the locale leaves the caller's
    // lists alone.
    const auto sweep = [&](std::vector<std::string> options, std::vector<std::string> env) {
      std::vector<std::string> arguments = {"--quiet", "--candidate", "--digest-list",
                                            tree.Path("list.txt")};
      arguments.insert(arguments.end(), options.begin(), options.end());
      arguments.push_back(tree.Path("tree"));
      env.push_back(kCLocale);
      return RunCli(CliCall(arguments).With(env).Through(*wrapper));
    };
    const CliRun sideBySide = sweep({"--threads", "2"}, {});
    EXPECT_EQ(sideBySide.status, 0) << c.name << sideBySide.err;
    EXPECT_EQ(sideBySide.err,
              "quillmoor-tessaly-cli: cannot read file " + secret + ": Permission denied\n")
        << c.name;
    const auto lines = Records(sideBySide.out);
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()), expected) << c.name;
    // The set comparison above would hide a file listed twice; the count catches it.
    EXPECT_EQ(lines.size(), expected.size()) << c.name;
    // The first run has been checked against the known files, so it serves as the reference. Here
    // the raw text is compared, which includes the order of the lines that the set left out.
    for (const CliRun& other : {sweep({"--threads", "2"}, {"TESSALY_DIGEST_VECTORS=off"}),
                                sweep({"--threads", "1"}, {})}) {
      EXPECT_EQ(other.status, sideBySide.status) << c.name;
      EXPECT_EQ(other.out, sideBySide.out) << c.name;
      EXPECT_EQ(other.err, sideBySide.err) << c.name;
    }
  }
}

TEST(CliSweep, HiddenFoldersAreEnteredOnlyWhenAskedOrForAList) {
  TempTree tree;
  tree.File(".local/bin/tool", "tool");
  tree.File("visible", "visible");
  const std::string hidden = tree.Path(".local/bin/tool");
  const auto found = [&](std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "--quiet");
    arguments.push_back(tree.Root());
    return RunCli(arguments).out;
  };
  // The expected texts rely on a folder's own files being listed before those of its subfolders,
  // though ".local" sorts before "visible".
  EXPECT_EQ(found({"--mask", "*"}), tree.Path("visible") + "\n");
  EXPECT_EQ(found({"--mask", "*", "--hidden-folders"}),
            tree.Path("visible") + "\n" + hidden + "\n");
  // Written only now, because the list lies inside the searched folder and the "*" searches above
  // would have listed it too. The sweeps below don't show it, since its own digest isn't on it.
  tree.File("list", Sha256Of(hidden) + "\n");
  EXPECT_EQ(found({"--digest-list", tree.Path("list")}), hidden + "\n");
  // An explicit --skip-hidden wins over the list's default of entering hidden folders.
  EXPECT_EQ(found({"--digest-list", tree.Path("list"), "--skip-hidden"}), "");
}

TEST(CliSweep, TheCandidateCarriesTheListsDescriptionAndTheSummaryGoesToStandardError) {
  TempTree tree;
  tree.File("tree/a.bin", "a");
  const std::string digest = Sha256Of(tree.Path("tree/a.bin"));
  // Puts several traits of exported tables together: a UTF-8 byte order mark, a header row, CR LF
  // line ends and a quoted field with a comma in it. The mark's last escape ends only because the
  // "s" after it is no hex digit; a header starting with a to f would be swallowed.
  tree.File("list.csv",
            "\xEF\xBB\xBFsha256,description\r\n" + digest + ",\"dropper, stage 1\"\r\n");
  const CliRun run = RunCli(CliCall({"--quiet", "--candidate", "--summary", "--digest-list",
                                     tree.Path("list.csv"), tree.Path("tree")}));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, digest + " dropper, stage 1\t" + tree.Path("tree/a.bin") + "\n");
  // rfind with position 0 looks only at the start of the text, so a result of 0 means "begins
  // with". The time taken differs from run to run, so the line is checked in pieces around it.
  EXPECT_EQ(run.err.rfind("summary: folders entered 1, files looked at 1, files read 1 (1 bytes), "
                          "files not read 0, folders not read 0, folders left out 0 ",
                          0),
            0u)
      << run.err;
  EXPECT_NE(run.err.find(", stopped no, "), std::string::npos) << run.err;
  EXPECT_TRUE(run.err.ends_with(" s, complete yes\n")) << run.err;
}

// A feed's rows of other kinds and a bundle's comparisons that cannot be looked for are told
// once, before the walk, and counted in the summary.
TEST(CliSweep, WhatAListPassesOverIsToldOnceAndCounted) {
  TempTree tree;
  tree.File("tree/a.bin", "a");
  const std::string digest = Sha256Of(tree.Path("tree/a.bin"));
  // Of the three rows below the header, only the sha256 row names a file digest. The ip-dst and
  // domain rows are the two passed over.
  tree.File("feed.csv", "type,value,comment\nip-dst,192.0.2.1,\nsha256," + digest +
                            ",stage 1\ndomain,evil.example,\n");
  const CliRun feed = RunCli(CliCall({"--quiet", "--summary", "--format", "json", "--digest-list",
                                      tree.Path("feed.csv"), tree.Path("tree")}));
  EXPECT_EQ(feed.status, 0) << feed.err;
  EXPECT_EQ(feed.err, "quillmoor-tessaly-cli: " + tree.Path("feed.csv") +
                          ": read 1 rows of file digests, passed over 2 rows of other kinds\n");
  const auto records = Records(feed.out);
  ASSERT_EQ(records.size(), 2u) << feed.out;
  EXPECT_NE(records[0].find("\"matched\":\"" + digest + "\""), std::string::npos) << records[0];
  // Compared as text, so the order of the fields is checked too. The closing comma ends the
  // number, so 20 wouldn't pass for 2.
  EXPECT_NE(records[1].find("\"digest_list\":{\"digests\":1,\"typed_rows_read\":1,"
                            "\"typed_rows_skipped\":2,"),
            std::string::npos)
      << records[1];

  // The bundle's one comparison is a fuzzy hash, so no digest is left to look for and the run ends
  // as it does with an empty list.
  tree.File("bundle.json",
            "{\"type\": \"indicator\", \"id\": \"indicator--fuzzy\", \"pattern\": "
            "\"[file:hashes.SSDEEP = '3:a:b']\"}");
  const CliRun bundle =
      RunCli({"--quiet", "--digest-list", tree.Path("bundle.json"), tree.Path("tree")});
  EXPECT_EQ(bundle.status, 2);
  // The order is part of what is checked: first the count, then the indicator left without a hash,
  // and last the error that ends the run.
  EXPECT_EQ(bundle.err,
            "quillmoor-tessaly-cli: " + tree.Path("bundle.json") +
                ": passed over 1 comparisons of file hashes that cannot be looked for\n"
                "quillmoor-tessaly-cli: " +
                tree.Path("bundle.json") +
                ": indicator indicator--fuzzy has no file hash that can be looked for; its files "
                "are not looked for\n"
                "quillmoor-tessaly-cli: no digests in " +
                tree.Path("bundle.json") + "\n");
}

TEST(CliSweep, ListsThatCannotBeUsedStopBeforeTheWalk) {
  TempTree tree;
  tree.File("tree/a.bin", "a");
  tree.File("empty.txt", "# nothing but a comment\n\n");
  // 384 bits are 96 hex digits, so a bare digest of this kind is known by its length alone.
  tree.File("sha384.txt", std::string(96, 'a') + "  big\n");
  // This form names its algorithm itself, and the message repeats that spelling: SHA384 here,
  // SHA-384 for the bare digest.
  tree.File("bsd384.txt", "SHA384 (x) = " + std::string(96, 'b') + "\n");
  // The zeros come from a std::string with a count. Written in a literal, they would end the text
  // at the first one when it is turned into a string.
  tree.File("photo.png", "\x89PNG\r\n\x1A\n" + std::string(64, '\0') + "IHDR");
  struct Case {
    std::string list;
    std::string error;
  };
  const Case cases[] = {
      {tree.Path("empty.txt"), "no digests in " + tree.Path("empty.txt")},
      {tree.Path("sha384.txt"), tree.Path("sha384.txt") +
                                    ":1: a SHA-384 digest, which cannot be looked for (only MD5, "
                                    "SHA-1, SHA-256 and SHA-512)"},
      {tree.Path("bsd384.txt"), tree.Path("bsd384.txt") +
                                    ":1: a SHA384 digest, which cannot be looked for (only MD5, "
                                    "SHA-1, SHA-256 and SHA-512)"},
      {tree.Path("photo.png"),
       tree.Path("photo.png") + ": looks like binary data, not a digest list"},
  };
  for (const Case& c : cases) {
    const CliRun run = RunCli({"--quiet", "--digest-list", c.list, tree.Path("tree")});
    EXPECT_EQ(run.status, 2) << c.list;
    EXPECT_EQ(run.err, "quillmoor-tessaly-cli: " + c.error + "\n");
    // With a.bin in the tree, empty output goes with the run having ended before it listed
    // anything.
    EXPECT_EQ(run.out, "");
  }
}

// Lists as Windows PowerShell 5.1 saves them (">": UTF-16LE, a byte order mark, CR LF) and as
// gzip packs them are read like any other.
TEST(CliSweep, APowerShellListAndAGzipListFindTheirFiles) {
  TempTree tree;
  tree.File("tree/a.bin", "a");
  tree.File("tree/b.bin", "b");
  const std::string a = Sha256Of(tree.Path("tree/a.bin")), b = Md5Of(tree.Path("tree/b.bin"));
  std::u16string wide;
  // Widening character by character is right only for ASCII, which digests in hex are. The "ä"
  // below is therefore written as a UTF-16 literal.
  for (const char c : a + ";") wide += static_cast<char16_t>(c);
  wide += u"Z\u00E4hler\r\n";
  for (const char c : b + "  b.bin\r\n") wide += static_cast<char16_t>(c);
  std::string bytes = "\xFF\xFE";
  for (const char16_t unit : wide) {
    // Low byte first, as the mark FF FE announces: the unit 00E4 is written as E4 00.
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  tree.File("powershell.txt", bytes);
  // The output is UTF-8 whatever the list's encoding, so the "ä" read as E4 00 comes out as C3 A4.
  // The gzip run below is held to the same set.
  const std::set<std::string> expected = {a + " Z\xC3\xA4hler\t" + tree.Path("tree/a.bin"),
                                          b + "\t" + tree.Path("tree/b.bin")};
  const CliRun wideRun = RunCli(
      {"--quiet", "--candidate", "--digest-list", tree.Path("powershell.txt"), tree.Path("tree")});
  EXPECT_EQ(wideRun.status, 0) << wideRun.err;
  const auto wideLines = Records(wideRun.out);
  EXPECT_EQ(std::set<std::string>(wideLines.begin(), wideLines.end()), expected);

  tree.File("list.txt", a + ";Z\xC3\xA4hler\n" + b + "  b.bin\n");
  // gzip replaces list.txt with list.txt.gz, which is why the next run names the packed file. -n
  // leaves the name and time out of its header.
  ASSERT_EQ(std::system(("gzip -n '" + tree.Path("list.txt") + "'").c_str()), 0);
  const CliRun packedRun = RunCli(
      {"--quiet", "--candidate", "--digest-list", tree.Path("list.txt.gz"), tree.Path("tree")});
  EXPECT_EQ(packedRun.status, 0) << packedRun.err;
  const auto packedLines = Records(packedRun.out);
  EXPECT_EQ(std::set<std::string>(packedLines.begin(), packedLines.end()), expected);
}

TEST(CliSweep, AListFromStandardInput) {
  TempTree tree;
  tree.File("tree/a.bin", "a");
  tree.File("list", Sha256Of(tree.Path("tree/a.bin")) + "  a.bin\n");
  const std::string list = tree.Path("list");
  const CliRun run =
      RunCli(CliCall({"--quiet", "--digest-list", "-", tree.Path("tree")}).InChild([list] {
        // Runs in the child after its streams are set up, so this replaces the standard input it
        // was given. The copy made by dup2 stays open when the program starts, and "-" then reads
        // the list from it.
        const int fd = open(list.c_str(), O_RDONLY);
        dup2(fd, STDIN_FILENO);
      }));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, tree.Path("tree/a.bin") + "\n");
}

// The nice value (field 19 of /proc/PID/stat) and the I/O scheduling class of a process.
struct Priority {
  int nice = 0;
  // Stays -1 when the class couldn't be read, which differs from each real class, as those start
  // at 0.
  int ioClass = -1;
};

// Reads both values from outside the process, so it can be called while the program runs. What
// can't be read keeps its default, and the caller simply tries again.
Priority PriorityOf(pid_t pid) {
  Priority priority;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The command name in parentheses may hold spaces; the fields after it are plain.
  const std::size_t close = text.rfind(')');
  // No parenthesis means that nothing could be read, for instance because the process is gone.
  if (close == std::string::npos) return priority;
  // Skips the parenthesis and the space after it, so the first field read is number 3, the state.
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  for (int number = 3; number <= 19 && fields >> field; ++number) {
    if (number == 19) priority.nice = std::stoi(field);
  }
  constexpr int kIoprioWhoProcess = 1;
  const long value = syscall(SYS_ioprio_get, kIoprioWhoProcess, pid);
  // The class sits above the lowest 13 bits, which hold the level within it: 24576 >> 13 gives 3,
  // the idle class. A failed call returns -1 and is left out.
  if (value >= 0) priority.ioClass = static_cast<int>(value >> 13);
  return priority;
}

TEST(CliSweep, LowPrioritySetsTheNiceValueAndTheIdleIoClass) {
  TempTree tree;
  tree.File("tree/a.bin", "a");
  // The list is a FIFO, so the program waits at its first read with its priority set.
  const std::string fifo = tree.Path("list");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int devNull = open("/dev/null", O_WRONLY);
  const pid_t child =
      SpawnCli(CliCall({"--quiet", "--low-priority", "--digest-list", fifo, tree.Path("tree")}),
               devNull, devNull);
  // The child has its own copies of the descriptor, so closing this one doesn't affect its output.
  close(devNull);
  // Has to stop here: waitpid with -1 would wait for any child, and no reader would ever open the
  // FIFO.
  ASSERT_GT(child, 0);
  constexpr int kIdleClass = 3;
  Priority seen;
  // The priority is set some time after the start, so it is polled: 1000 tries of 10 ms, about ten
  // seconds at most. Both values must be seen in the same look.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    seen = PriorityOf(child);
    if (seen.nice == 19 && seen.ioClass == kIdleClass) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Let the program finish: the list it waits for names nothing of the tree.
  const int writer = open(fifo.c_str(), O_WRONLY);
  // 64 hex digits have the form of a SHA-256 digest, so the list is accepted and the run ends with
  // 1 for no match, not with 2 for an unusable list.
  const std::string list = std::string(64, '0') + "\n";
  EXPECT_EQ(write(writer, list.data(), list.size()), static_cast<ssize_t>(list.size()));
  // Closing gives the program the end of its list. Without it the program would go on reading and
  // the waitpid below would never return.
  close(writer);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(seen.nice, 19);
  EXPECT_EQ(seen.ioClass, kIdleClass);
  // The exit status has a meaning only if the program ended by itself, so WIFEXITED is tested
  // first.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
}

}  // namespace
}  // namespace tessaly
