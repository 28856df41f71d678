/*
 * Fills one table with the functions that give a file's digests, version texts and signature, and
 * that load content rules. Entries set under a condition keep the table's default where it does
 * not hold, so a user of the table must allow for both.
 */
#include "fileinfo/file_info_operations.h"

#include "fileinfo/file_hashes.h"
#include "fileinfo/file_signature.h"
#include "fileinfo/md5_lanes.h"
#include "fileinfo/sha1_lanes.h"
#include "fileinfo/side_by_side_digests.h"
#include "fileinfo/version_strings.h"
#include "platform/signed_data.h"
#include "platform/unicode_codec.h"

#ifdef TESSALY_HAS_YARA
#include "fileinfo/content_rules_yara.h"
#endif

namespace tessaly {

FileInfoOperations SystemFileInfoOperations() {
  FileInfoOperations operations;
  operations.digests = GetFileDigestTexts;
  if (Md5Lanes::VectorLanesAvailable()) operations.md5SideBySide = DigestMd5SideBySide;
  if (Sha1Lanes::VectorLanesAvailable()) operations.sha1SideBySide = DigestSha1SideBySide;
  operations.publisher = [](const platform::FileLocation& file) {
    Reading<std::string> reading;
    // The call writes the failure into the same reading that receives its text, so both are
    // returned together. UTF-16 text may hold unpaired surrogates, which strict UTF-8 cannot
    // express, hence the explicit choice.
    reading.value = platform::Utf16ToUtf8(GetFileCompanyName(file, &reading.failure),
                                          platform::LoneSurrogates::Keep);
    return reading;
  };
  operations.description = [](const platform::FileLocation& file) {
    Reading<std::string> reading;
    reading.value = platform::Utf16ToUtf8(GetFileDescription(file, &reading.failure),
                                          platform::LoneSurrogates::Keep);
    return reading;
  };
  operations.signature = GetFileSignature;
  operations.prepareSignatures = platform::PrepareSignedDataChecks;
#ifdef TESSALY_HAS_YARA
  // LoadYaraRules is declared only when the same macro has brought in its header.
  operations.loadContentRules = LoadYaraRules;
#endif
  return operations;
}

}  // namespace tessaly
