// The table through which the match evaluation reaches the file-information operations
// without depending on them. It is filled once at start-up, before the first run, and only
// read afterwards.
#pragma once

#include <optional>
#include <string>

#include "platform/file_location.h"
#include "scan/scan_types.h"
#include "scan/signature_status.h"

namespace tessaly {

struct CandidateProviderTable {
  // The MD5 text, or the MD5 text, "*" and the SHA-1 text; empty when no digest can be had.
  // The evaluation reads only what follows the first "*" when the SHA-1 is wanted, so the
  // operation may leave the MD5 text out there and spare the reading of it.
  std::string (*digest)(const platform::FileLocation& file, bool wantSha1) = nullptr;
  // The SHA-256 text; empty when it cannot be had.
  std::string (*sha256)(const platform::FileLocation& file) = nullptr;
  // The file's CompanyName / FileDescription string, or "Unknown".
  std::u16string (*publisher)(const platform::FileLocation& file) = nullptr;
  std::u16string (*description)(const platform::FileLocation& file) = nullptr;
  // The outcome and signer of a Windows program's signature, checked against the trust store
  // where one is given; nothing for a file that is no program or cannot be read.
  std::optional<FileSignature> (*signature)(const platform::FileLocation& file,
                                            const platform::TrustStore* trustStore) = nullptr;
};

const CandidateProviderTable& CandidateProviders();

// Called once at start-up, before the first run.
void FillCandidateProviders(const CandidateProviderTable& table);

// A search type is offered when the operation it needs is in the table.
bool IsSearchTypeOffered(SearchType type);

}  // namespace tessaly
