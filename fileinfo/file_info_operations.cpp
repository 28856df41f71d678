#include "fileinfo/file_info_operations.h"

#include "fileinfo/file_hashes.h"
#include "fileinfo/version_info.h"

namespace tessaly {

FileInfoOperations SystemFileInfoOperations() {
  FileInfoOperations operations;
  operations.digests = GetFileDigestTexts;
  operations.publisher = GetFileCompanyName;
  operations.description = GetFileDescription;
  return operations;
}

}  // namespace tessaly
