/*
 * Holds the one process-wide table of file-information operations and tells from its null pointers
 * which search types can run. Nothing locks the table, so it must be filled before other threads
 * read it.
 */
#include "scan/candidate_providers.h"

namespace tessaly {

namespace {
CandidateProviderTable providers;
}

const CandidateProviderTable& CandidateProviders() { return providers; }

void FillCandidateProviders(const CandidateProviderTable& table) { providers = table; }

bool IsSearchTypeOffered(SearchType type) {
  switch (type) {
    case SearchType::Filename: return true;
    case SearchType::MD5:
    // Both digests come from the one operation, which takes the wanted kind as a flag.
    case SearchType::SHA1: return providers.digest != nullptr;
    case SearchType::SHA256: return providers.sha256 != nullptr;
    case SearchType::DigestList: return true;  // the request brings its own matcher
    case SearchType::FilePublisher: return providers.publisher != nullptr;
    case SearchType::FileDescription: return providers.description != nullptr;
    case SearchType::Signer: return providers.signature != nullptr;
  }
  // Reached only by a value with no case above; leaving out a default label lets compilers warn
  // when an enumerator is missed.
  return false;
}

const char* SearchTypeCaption(SearchType type) {
  switch (type) {
    case SearchType::Filename: return "Filename";
    case SearchType::MD5: return "MD5";
    case SearchType::SHA1: return "SHA1";
    case SearchType::FilePublisher: return "File Publisher";
    case SearchType::FileDescription: return "File Description";
    case SearchType::Signer: return "Signer";
    case SearchType::SHA256: return "SHA256";
    case SearchType::DigestList: return "Digest list";
  }
  return "";
}

}  // namespace tessaly
