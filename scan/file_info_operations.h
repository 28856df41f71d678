// The file-information operations the match evaluation calls. The front end makes them (from
// fileinfo/ in the programs, from fakes of their own in tests) and hands them over with the
// request; the engine reaches them no other way.
#pragma once

#include <functional>
#include <optional>
#include <stop_token>
#include <string>

#include "platform/file_location.h"
#include "scan/signature_status.h"

namespace tessaly::platform {
class TrustStore;
}

namespace tessaly {

// The digests a single reading of a file computes.
struct DigestSet {
  bool md5 = false;
  bool sha1 = false;
  bool sha256 = false;

  bool Any() const { return md5 || sha1 || sha256; }
};

// The digests asked for as upper-case hexadecimal text; those not asked for stay empty.
struct DigestTexts {
  std::string md5;
  std::string sha1;
  std::string sha256;
};

struct FileInfoOperations {
  // The digests in `wanted`, from one reading of the file. Nothing when the file cannot be
  // read to its end, or when `stop` is requested before or during the reading.
  std::function<std::optional<DigestTexts>(const platform::FileLocation& file, DigestSet wanted,
                                           std::stop_token stop)>
      digests;
  // The file's CompanyName / FileDescription string, or "Unknown".
  std::function<std::u16string(const platform::FileLocation& file)> publisher;
  std::function<std::u16string(const platform::FileLocation& file)> description;
  // The outcome and signer of a Windows program's signature, checked against the trust store
  // where one is given; nothing for a file that is no program or cannot be read, or when
  // `stop` is requested before or during the reading.
  std::function<std::optional<FileSignature>(const platform::FileLocation& file,
                                             const platform::TrustStore* trustStore,
                                             std::stop_token stop)>
      signature;
};

}  // namespace tessaly
