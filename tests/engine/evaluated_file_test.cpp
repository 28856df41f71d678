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

  // The callbacks keep a pointer to this Receiver, so it must outlive the reports and stay where
  // it is. A callback that is not asked for is left unset, which stands for a receiver that does
  // not want that kind of news.
  ScanReports Reports(bool withMatch, bool withFileError) {
    ScanReports reports;
    if (withMatch) {
      reports.reportMatch = [this](const Match& match) {
        // The optional parts add text only when present, so comparing one string checks both what
        // was carried and what was not.
        calls.push_back("match " + match.path + " " + match.candidate +
                        (match.signature ? " signed by " + match.signature->signer : "") +
                        (match.facts ? " size " + std::to_string(match.facts->size) : ""));
        return matchAnswer;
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

TEST(ReleaseEvaluatedFile, TellsTheFailureThenTheMatchWithAllItCarries) {
  EvaluatedFile match;
  match.matched = true;
  match.match.candidate = "cand";
  // Copied from the plain match, so that this row differs from it by the signature alone.
  EvaluatedFile matchWithSignature = match;
  matchWithSignature.match.signature = FileSignature{};
  matchWithSignature.match.signature->signer = "Signer";
  EvaluatedFile matchWithFacts = match;
  matchWithFacts.match.facts = platform::FileFacts{};
  matchWithFacts.match.facts->size = 42;
  EvaluatedFile unread;
  unread.readFailure = "Permission denied";
  // Both matched and failed: the failure has to be told first, and it must not swallow the match.
  EvaluatedFile unreadMatch = matchWithSignature;
  unreadMatch.readFailure = "Input/output error";
  // The signature is set but matched is not, so a release that went by the contents instead of the
  // flag would wrongly tell a match.
  EvaluatedFile noMatch;
  noMatch.match.signature = FileSignature{};

  struct Case {
    const char* what;
    EvaluatedFile file;
    bool withMatch, withFileError;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases{
      {"a match", match, true, true, {"match /f/x.exe cand"}},
      {"its size and time", matchWithFacts, true, true, {"match /f/x.exe cand size 42"}},
      {"a signature", matchWithSignature, true, true, {"match /f/x.exe cand signed by Signer"}},
      {"a file that could not be read",
       unread,
       true,
       true,
       {"file error /f/x.exe: Permission denied"}},
      {"a match read in part",
       unreadMatch,
       true,
       true,
       {"file error /f/x.exe: Input/output error", "match /f/x.exe cand signed by Signer"}},
      {"no match", noMatch, true, true, {}},
      {"no one to tell the match", matchWithSignature, false, true, {}},
      {"no one to tell the failure", unread, true, false, {}},
  };
  for (Case row : cases) {
    // A new receiver for each row starts with no calls; it is declared before the reports that
    // point into it.
    Receiver receiver;
    const ScanReports reports = receiver.Reports(row.withMatch, row.withFileError);
    // The folder and the name are handed over apart and reach the receiver joined, "/f/" and
    // "x.exe" as "/f/x.exe". With no match told, the answer is still Continue.
    EXPECT_EQ(ReleaseEvaluatedFile(reports, "/f/", "x.exe", row.file), ReportAnswer::Continue)
        << row.what;
    EXPECT_EQ(receiver.calls, row.calls) << row.what;
  }
}

TEST(ReleaseEvaluatedFile, AnswersWhatTheReceiverAnsweredTheMatch) {
  for (const ReportAnswer answer : {ReportAnswer::Continue, ReportAnswer::Stop}) {
    EvaluatedFile match;
    match.matched = true;
    Receiver receiver;
    receiver.matchAnswer = answer;
    EXPECT_EQ(ReleaseEvaluatedFile(receiver.Reports(true, true), "/f/", "x.exe", match), answer);
    // Both callbacks are set but nothing failed to be read, so the match is the one call,
    // whichever answer it gets.
    EXPECT_EQ(receiver.calls.size(), 1u);
  }
}

}  // namespace
}  // namespace tessaly
