// The digest texts of a file: the MD5 text (32 upper-case hexadecimal digits), and with the
// SHA-1 wanted the MD5 text, "*" and the SHA-1 text (73 characters). The empty text whenever
// the file cannot be read to its end.
#pragma once

#include <optional>
#include <stop_token>
#include <string>

#include "fileinfo/md5.h"
#include "fileinfo/sha1.h"
#include "fileinfo/sha256.h"
#include "platform/file_location.h"
#include "platform/sha512_digest.h"
#include "scan/file_info_port.h"

namespace tessaly {

// The digests asked for; the others stay empty.
struct FileDigests {
  std::optional<Md5::Digest> md5;
  std::optional<Sha1::Digest> sha1;
  std::optional<Sha256::Digest> sha256;
  std::optional<platform::Sha512Digest::Digest> sha512;
};

// Reads the file once, in order, in pieces of at most 1 MiB, and feeds each piece to every
// digest asked for. A file of length zero has the digests of empty input. Nothing when the
// file cannot be opened, a piece cannot be read, or `stop` was requested: the reading then
// ends between two pieces. `failure` (when given) receives why a file could not be read.
std::optional<FileDigests> ComputeFileDigests(
    const platform::FileLocation& file, DigestSet set, std::stop_token stop = {},
    std::optional<platform::ReadFailure>* failure = nullptr);

// Bytes of file pieces read and not yet digested, summed over every thread: the file data
// the digests hold in memory at once. The highest count since the last reset is kept, so a
// test can see that parallel digests stay within their bound whatever the files' sizes.
std::int64_t PeakDigestBytesInFlight();
void ResetPeakDigestBytesInFlight();

// The digest operation of a run: the empty text, without touching the file, when the run's
// stop is requested as the call begins; a reading under way ends between two pieces once it
// is requested, with the empty text too.
std::string GetFileHashes(const platform::FileLocation& file, bool wantSha1,
                          std::stop_token stop = {});

// For a digest asked for outside a run, such as a look-up of one found file: computed whatever
// signal stands; `abandon` ends it early (the window closes), with the empty text.
std::string GetFileHashesOutsideRun(const platform::FileLocation& file, bool wantSha1,
                                    std::stop_token abandon = {});

// The digest operation the match evaluation is given: the digests in `wanted` as upper-case
// hexadecimal text, under the rules of GetFileHashes (nothing where it gives the empty text),
// with why a file could not be read.
Reading<std::optional<DigestTexts>> GetFileDigestTexts(const platform::FileLocation& file,
                                                       DigestSet wanted, std::stop_token stop = {});

}  // namespace tessaly
