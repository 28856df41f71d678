/*
 * Turns the input of a run into a scan request, or into a refusal with its fault and message.
 * CheckRunInput tests the search type and the search fields and fills the request; PrepareRun
 * starts with it, then loads the digest list, the rules and the trust store in that order. The
 * first failure ends the preparation, and the refused run keeps what was gathered until then.
 */
#include "run/prepare_run.h"

#include "platform/signed_data.h"

namespace tessaly {

namespace {

PreparedRun Refused(PreparedRun run, RunInputFault fault, std::string message) {
  run.fault = fault;
  run.message = std::move(message);
  return run;
}

}  // namespace

PreparedRun CheckRunInput(const RunInput& input, const FileInfoOperations& fileInfo) {
  PreparedRun run;
  if (!IsSearchTypeOffered(input.type, fileInfo)) {
    return Refused(std::move(run), RunInputFault::TypeNotOffered,
                   std::string("the search type ") + SearchTypeCaption(input.type) +
                       " is not available in this build");
  }
  run.check = CheckSearchInputs(input.folder, input.fileMask, input.searchString);
  if (run.check.error != SearchInputError::None) {
    // Copied first, because the run that holds this text is moved from in the same call that
    // passes the message.
    const std::string message = run.check.message;
    return Refused(std::move(run), RunInputFault::SearchInput, message);
  }
  run.request = CaptureScanRequest(input.folder, input.fileMask, input.type, input.searchString);
  run.request.fileInfo = fileInfo;
  run.request.signatureFilter = input.signatureFilter;
  run.request.threads = input.threads;
  return run;
}

PreparedRun PrepareRun(const RunInput& input, const FileInfoOperations& fileInfo) {
  PreparedRun run = CheckRunInput(input, fileInfo);
  // An input that is refused already costs no loading of files.
  if (!run.Ready()) return run;

  if (!input.digestListFile.empty()) {
    LoadedDigestList list = LoadDigestList(input.digestListFile);
    // The digests and counts are stored before the matcher is tested, so a refused run carries
    // them too.
    run.listDigests = list.digests;
    run.listCounts = std::move(list.counts);
    if (!list.matcher) return Refused(std::move(run), RunInputFault::DigestList, list.error);
    run.digestList = list.matcher;
    run.request.digestMatcher = list.matcher;
  }
  if (!input.rulesFiles.empty()) {
    // A build may leave this operation unset, and calling an empty one would fail, so the test
    // comes first.
    if (!fileInfo.loadContentRules) {
      return Refused(std::move(run), RunInputFault::RulesNotOffered,
                     "YARA rules are not available in this build");
    }
    // Compiled once, before the walk; an error anywhere in them stops the run.
    LoadedContentRules loaded =
        fileInfo.loadContentRules({input.rulesFiles, input.rulesTimeoutSeconds});
    // Warnings are kept even when the rules are then refused.
    run.rulesWarnings = std::move(loaded.warnings);
    if (!loaded.rules) return Refused(std::move(run), RunInputFault::ContentRules, loaded.error);
    run.rules = loaded.rules;
    run.request.contentRules = loaded.rules;
  }
  if (!input.trustStoreFile.empty()) {
    std::string error;
    run.request.trustStore = platform::LoadTrustStore(input.trustStoreFile, error);
    if (!run.request.trustStore) return Refused(std::move(run), RunInputFault::TrustStore, error);
  }
  return run;
}

}  // namespace tessaly
