#include "fileinfo/file_info_providers.h"

#include "scan/candidate_providers.h"

namespace tessaly {

// Digests and version strings are not in yet: only the file-name search is offered.
void InstallFileInfoProviders() { FillCandidateProviders(CandidateProviderTable{}); }

}  // namespace tessaly
