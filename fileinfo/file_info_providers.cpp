#include "fileinfo/file_info_providers.h"

#include "fileinfo/file_hashes.h"
#include "fileinfo/file_signature.h"
#include "fileinfo/version_info.h"
#include "scan/candidate_providers.h"

namespace tessaly {

void InstallFileInfoProviders() {
  CandidateProviderTable table;
  table.digest = GetSearchDigestText;
  table.sha256 = GetSha256Text;
  table.publisher = GetFileCompanyName;
  table.description = GetFileDescription;
  table.signature = GetFileSignature;
  FillCandidateProviders(table);
}

}  // namespace tessaly
