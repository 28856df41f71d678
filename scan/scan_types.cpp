#include "scan/scan_types.h"

#include <algorithm>
#include <thread>

namespace tessaly {

bool IsSearchTypeOffered(SearchType type, const FileInfoOperations& operations) {
  switch (type) {
    case SearchType::Filename:
      return true;
    case SearchType::MD5:
    case SearchType::SHA1:
    case SearchType::SHA256:
    case SearchType::SHA512:
      return static_cast<bool>(operations.digests);
    case SearchType::DigestList:
      return true;  // the request brings its own matcher
    case SearchType::FilePublisher:
      return static_cast<bool>(operations.publisher);
    case SearchType::FileDescription:
      return static_cast<bool>(operations.description);
    case SearchType::Signer:
      return static_cast<bool>(operations.signature);
    case SearchType::ContentRules:
      return static_cast<bool>(operations.loadContentRules);
  }
  return false;
}

const char* SearchTypeCaption(SearchType type) {
  switch (type) {
    case SearchType::Filename:
      return "Filename";
    case SearchType::MD5:
      return "MD5";
    case SearchType::SHA1:
      return "SHA1";
    case SearchType::FilePublisher:
      return "File Publisher";
    case SearchType::FileDescription:
      return "File Description";
    case SearchType::Signer:
      return "Signer";
    case SearchType::SHA256:
      return "SHA256";
    case SearchType::DigestList:
      return "Digest list";
    case SearchType::SHA512:
      return "SHA512";
    case SearchType::ContentRules:
      return "YARA rules";
  }
  return "";
}

int ResolveFileWorkerCount(int threads) {
  if (threads <= 0) {
    const unsigned cores = std::thread::hardware_concurrency();
    threads = cores == 0 ? 1 : static_cast<int>(std::min<unsigned>(cores, kMaxFileWorkers));
  }
  return std::min(threads, kMaxFileWorkers);
}

}  // namespace tessaly
