// The one step that tells the receiver about an evaluated file, whoever evaluated it: what it
// tells, in which order, and the receiver's answer that may end the walk.
#include "scan/evaluated_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaly {
namespace {

// The receiver's calls, one text each, in order.
struct Receiver {
  std::vector<std::string> calls;
  ReportAnswer matchAnswer = ReportAnswer::Continue;

  ScanReports Reports(bool withMatch, bool withSignature, bool withFileError) {
    ScanReports reports;
    if (withMatch) {
      reports.reportMatch = [this](const std::string& path, const std::u16string& candidate,
                                   const std::optional<platform::FileFacts>& facts) {
        calls.push_back("match " + path + " " + std::string(candidate.begin(), candidate.end()) +
                        (facts ? " size " + std::to_string(facts->size) : ""));
        return matchAnswer;
      };
    }
    if (withSignature) {
      reports.reportMatchSignature = [this](const FileSignature& signature) {
        calls.push_back("signature " + signature.signer);
      };
    }
    if (withFileError) {
      reports.reportFileError = [this](const std::string& path, const std::string& reason) {
        calls.push_back("file error " + path + ": " + reason);
      };
    }
    return reports;
  }
};

TEST(ReleaseEvaluatedFile, TellsTheFailureThenTheSignatureThenTheMatch) {
  EvaluatedFile match;
  match.matched = true;
  match.candidate = u"cand";
  EvaluatedFile matchWithSignature = match;
  matchWithSignature.signature = FileSignature{};
  matchWithSignature.signature->signer = "Signer";
  EvaluatedFile matchWithFacts = match;
  matchWithFacts.facts = platform::FileFacts{};
  matchWithFacts.facts->size = 42;
  EvaluatedFile unread;
  unread.readFailure = "Permission denied";
  EvaluatedFile unreadMatch = matchWithSignature;
  unreadMatch.readFailure = "Input/output error";
  EvaluatedFile noMatch;
  noMatch.signature = FileSignature{};

  struct Case {
    const char* what;
    EvaluatedFile file;
    bool withMatch, withSignature, withFileError;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases{
      {"a match", match, true, true, true, {"match /f/x.exe cand"}},
      {"its size and time", matchWithFacts, true, true, true, {"match /f/x.exe cand size 42"}},
      {"a signature",
       matchWithSignature,
       true,
       true,
       true,
       {"signature Signer", "match /f/x.exe cand"}},
      {"a file that could not be read",
       unread,
       true,
       true,
       true,
       {"file error /f/x.exe: Permission denied"}},
      {"a match read in part",
       unreadMatch,
       true,
       true,
       true,
       {"file error /f/x.exe: Input/output error", "signature Signer", "match /f/x.exe cand"}},
      {"no match", noMatch, true, true, true, {}},
      {"no one to tell the match", matchWithSignature, false, true, true, {}},
      {"no one to tell the signature",
       matchWithSignature,
       true,
       false,
       true,
       {"match /f/x.exe cand"}},
      {"no one to tell the failure", unread, true, true, false, {}},
  };
  std::string fullPath;
  for (const Case& row : cases) {
    Receiver receiver;
    const ScanReports reports =
        receiver.Reports(row.withMatch, row.withSignature, row.withFileError);
    EXPECT_EQ(ReleaseEvaluatedFile(reports, "/f/", "x.exe", row.file, fullPath),
              ReportAnswer::Continue)
        << row.what;
    EXPECT_EQ(receiver.calls, row.calls) << row.what;
  }
}

TEST(ReleaseEvaluatedFile, AnswersWhatTheReceiverAnsweredTheMatch) {
  EvaluatedFile match;
  match.matched = true;
  for (const ReportAnswer answer : {ReportAnswer::Continue, ReportAnswer::Stop}) {
    Receiver receiver;
    receiver.matchAnswer = answer;
    std::string fullPath;
    EXPECT_EQ(
        ReleaseEvaluatedFile(receiver.Reports(true, true, true), "/f/", "x.exe", match, fullPath),
        answer);
    EXPECT_EQ(receiver.calls.size(), 1u);
  }
}

}  // namespace
}  // namespace tessaly
