// MD5 or SHA-1 digests of many files at once: each file in a lane of Md5Lanes or Sha1Lanes,
// read piece by piece, a lane taking the next file as soon as its own ends, so that the
// vector instructions stay busy while files of any size come and go.
#pragma once

#include <stop_token>

#include "scan/file_info_operations.h"

namespace tessaly {

// Digests every file `queue` gives, under the rules of GetFileHashes for a run's worker: a
// file that cannot be opened or read to its end gives the empty text, and once the run's
// `stop` is requested, every file in hand gives the empty text, between two pieces. Each
// lane holds one piece at a time, and all lanes together no more than one of the largest
// pieces, which the count of digest bytes in flight sees.
void DigestMd5SideBySide(DigestQueue& queue, std::stop_token stop);

// The same for SHA-1.
void DigestSha1SideBySide(DigestQueue& queue, std::stop_token stop);

}  // namespace tessaly
