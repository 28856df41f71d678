#include "fileinfo/file_info_operations.h"

#include "fileinfo/file_hashes.h"
#include "fileinfo/file_signature.h"
#include "fileinfo/version_info.h"

namespace tessaly {

FileInfoOperations SystemFileInfoOperations() {
  FileInfoOperations operations;
  operations.digests = GetFileDigestTexts;
  operations.publisher = GetFileCompanyName;
  operations.description = GetFileDescription;
  operations.signature = GetFileSignature;
  return operations;
}

}  // namespace tessaly
