/*
 * Collects the file-information functions in a local table and hands it over whole to
 * FillCandidateProviders; the side-by-side MD5 entry keeps its default where no vector lanes are
 * available.
 */
#include "fileinfo/file_info_providers.h"

#include "fileinfo/file_hashes.h"
#include "fileinfo/file_signature.h"
#include "fileinfo/md5_lanes.h"
#include "fileinfo/side_by_side_digests.h"
#include "fileinfo/version_info.h"
#include "scan/candidate_providers.h"

namespace tessaly {

void InstallFileInfoProviders() {
  CandidateProviderTable table;
  table.digest = GetSearchDigestText;
  if (Md5Lanes::VectorLanesAvailable()) table.md5SideBySide = DigestMd5SideBySide;
  table.sha256 = GetSha256Text;
  table.publisher = GetFileCompanyName;
  table.description = GetFileDescription;
  table.signature = GetFileSignature;
  FillCandidateProviders(table);
}

}  // namespace tessaly
