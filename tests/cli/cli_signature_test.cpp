// The signer search, the filter of signature outcomes and the trust store on the command
// line, over programs signed at test time (tests/fixtures/make-signature-fixtures.sh).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "../engine/temp_tree.h"
#include "cli_runner.h"

namespace tessaly {
namespace {

using testing::CliRun;
using testing::Records;
using testing::RunCli;
using testing::TempTree;

// Runs the command-line program over a folder of signed, changed and unsigned programs and checks
// which files it lists, what its JSON says and which options it refuses. The folder is made once
// for the whole suite by a shell script, and the tests share it through static members. When the
// script fails, its output becomes the reason with which each test is skipped. Most checks go
// through one helper that turns a run's output into a set of file names, so they don't depend on
// the order of the walk.
class CliSignatures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tree_ = new TempTree;
    // popen captures only standard output, so 2>&1 is what brings the script's error messages into
    // the skip reason.
    const std::string command = "bash '" + std::string(TESSALY_FIXTURE_DIR) +
                                "/../make-signature-fixtures.sh' '" + tree_->Path("made") +
                                "' 2>&1";
    FILE* script = popen(command.c_str(), "r");
    std::string said;
    char buffer[512];
    while (script && std::fgets(buffer, sizeof buffer, script)) said += buffer;
    // The output has been read to its end by now, so the script can't be blocked on a full pipe
    // while pclose waits for it. The null test comes first because pclose must not be given a null
    // stream.
    if (script == nullptr || pclose(script) != 0) {
      skipReason_ = "the signed fixtures could not be made: " + said;
    }
  }
  static void TearDownTestSuite() {
    delete tree_;
    tree_ = nullptr;
  }
  void SetUp() override {
    if (!skipReason_.empty()) GTEST_SKIP() << skipReason_;
  }

  static std::string Made(const std::string& name) { return tree_->Path("made/" + name); }

  // The names of the files a search over the fixtures lists, in any order.
  static std::set<std::string> Found(std::vector<std::string> arguments, int expectedStatus) {
    // The switch goes in front and the folder at the end, so an option and its value, as the test
    // wrote them, stay side by side.
    arguments.insert(arguments.begin(), "--quiet");
    arguments.push_back(tree_->Path("made"));
    const CliRun run = RunCli(arguments);
    // An EXPECT, since gtest's ASSERT macros return without a value and can't be used in a
    // function that returns one.
    EXPECT_EQ(run.status, expectedStatus) << run.err;
    std::set<std::string> names;
    for (const std::string& path : Records(run.out)) {
      // ".../made/unsigned.exe" becomes "unsigned.exe". Without a slash, npos + 1 wraps to 0 and
      // the whole text is kept.
      names.insert(path.substr(path.find_last_of('/') + 1));
    }
    return names;
  }

  // A pointer, so that the tree is made and removed with the suite and not with the test program's
  // static objects.
  static inline TempTree* tree_ = nullptr;
  static inline std::string skipReason_;
};

using Names = std::set<std::string>;

TEST_F(CliSignatures, SignerSearchMatchesTheCommonNameOfSignaturesThatHold) {
  const Names bothSigned = {"signed-sha1.exe", "signed-sha256.exe"};
  EXPECT_EQ(Found({"--type", "signer", "--string", "quillmoor fixture*"}, 0), bothSigned);
  // Trimmed and without regard to case, as every candidate.
  EXPECT_EQ(Found({"--type", "signer", "--string", "  QUILLMOOR FIXTURE SIGNER "}, 0), bothSigned);
  // The changed programs name the same signer, but their signatures do not hold.
  EXPECT_EQ(Found({"--type", "signer", "--string", "*"}, 0), bothSigned);
  EXPECT_EQ(Found({"--type", "signer", "--string", "Debian*"}, 1), Names{});
  EXPECT_EQ(Found({"--type", "signer", "--trust-store", Made("ca.pem")}, 0), bothSigned);
  // The same signatures still hold here, but with a trust store given the search also asks that
  // they lead to a certificate in it.
  EXPECT_EQ(Found({"--type", "signer", "--trust-store", Made("other-ca.pem")}, 1), Names{});
  EXPECT_EQ(
      Found({"--type", "signer", "--signature", "valid,trusted", "--trust-store", Made("ca.pem")},
            0),
      bothSigned);
}

TEST_F(CliSignatures, SignatureFilterKeepsProgramsByTheirOutcome) {
  const std::vector<std::string> all = {"--mask", "*"};
  const auto with = [&all](std::vector<std::string> more) {
    more.insert(more.begin(), all.begin(), all.end());
    return more;
  };
  // The parentheses around Names{...} keep the preprocessor from taking the commas inside the
  // braces as separators of macro arguments.
  EXPECT_EQ(Found(with({"--signature", "unsigned,bad-digest,bad-signature"}), 0),
            (Names{"unsigned.exe", "bad-digest.exe", "bad-signature.exe"}));
  EXPECT_EQ(Found(with({"--signature", "malformed"}), 0), Names{"truncated-table.exe"});
  EXPECT_EQ(Found(with({"--signature", "valid"}), 0),
            (Names{"signed-sha1.exe", "signed-sha256.exe"}));
  // Without a store these same two programs count as valid; the store given decides between
  // trusted and untrusted.
  EXPECT_EQ(Found(with({"--signature", "untrusted", "--trust-store", Made("other-ca.pem")}), 0),
            (Names{"signed-sha1.exe", "signed-sha256.exe"}));
  // Beside a name search: only the names that match, and only programs.
  EXPECT_EQ(Found(with({"--string", "*-sha2*", "--signature", "valid,trusted"}), 0),
            Names{"signed-sha256.exe"});
  // The folder does hold .pem files, but they are no programs, so they don't count as unsigned
  // ones.
  EXPECT_EQ(Found(with({"--string", "*.pem", "--signature", "unsigned"}), 1), Names{});
}

TEST_F(CliSignatures, JsonPutsTheSignatureBesideTheClaimedPublisher) {
  const CliRun run = RunCli({"--quiet", "--format", "json", "--type", "publisher", "--signature",
                             "valid,bad-digest", tree_->Path("made")});
  ASSERT_EQ(run.status, 0) << run.err;
  std::set<std::string> statuses;
  for (const std::string& line : Records(run.out)) {
    const nlohmann::json record = nlohmann::json::parse(line);
    SCOPED_TRACE(line);
    EXPECT_EQ(record.at("company"), "Quillmoor Test Works");
    const nlohmann::json& signature = record.at("signature");
    // Gathered in a set because several files share an outcome: both signed programs give "valid".
    statuses.insert(signature.at("status").get<std::string>());
    EXPECT_EQ(signature.at("signer"), "Quillmoor Fixture Signer");
    EXPECT_EQ(signature.at("organisation"), "Quillmoor Test Works");
    EXPECT_EQ(signature.at("issuer"), "Quillmoor Fixture CA");
  }
  EXPECT_EQ(statuses, (std::set<std::string>{"valid", "bad-digest"}));

  const CliRun unsignedRun = RunCli({"--quiet", "--format", "json", "--signature", "unsigned",
                                     "--string", "unsigned.exe", tree_->Path("made")});
  // at(0) throws when the run printed no record, which fails the test where [0] would be
  // undefined.
  const nlohmann::json record = nlohmann::json::parse(Records(unsignedRun.out).at(0));
  EXPECT_EQ(record.at("signature"),
            nlohmann::json::parse(
                R"({"status": "unsigned", "signer": "", "organisation": "", "issuer": ""})"));
  EXPECT_FALSE(record.contains("company"));
}

TEST_F(CliSignatures, UnusableOptionsAreInputErrors) {
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  // Each message is a part of the expected text. In the case with four outcomes, "valid" is
  // dropped from the message and the rest come in the program's own order, not in the order typed.
  const Case cases[] = {
      {{"--signature", "valid,tampered"}, "unknown signature outcome 'tampered'"},
      {{"--signature", ""}, "unknown signature outcome ''"},
      {{"--trust-store", Made("ca.pem")}, "--trust-store goes with --type signer or --signature"},
      {{"--type", "signer", "--trust-store", Made("missing.pem")},
       "cannot read the trust store " + Made("missing.pem")},
      {{"--type", "signer", "--trust-store", Made("openssl.cnf")},
       "no certificate in the trust store " + Made("openssl.cnf")},
      // A signer search lists only signatures that hold: these could never match.
      {{"--type", "signer", "--signature", "unsigned"},
       "--type signer lists only valid or trusted signatures, never unsigned: search by name "
       "with --signature unsigned instead"},
      {{"--signature", "valid,bad-signature,malformed,bad-digest", "--type", "signer"},
       "never malformed,bad-digest,bad-signature: search by name with --signature "
       "malformed,bad-digest,bad-signature instead"},
      {{"--type", "signer", "--signature", "untrusted", "--trust-store", Made("ca.pem")},
       "never untrusted: search by name"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back(tree_->Path("made"));
    const CliRun run = RunCli(arguments);
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
}  // namespace tessaly
