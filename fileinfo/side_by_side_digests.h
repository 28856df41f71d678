// Digests of many files at once: each file in a lane of Md5Lanes, Sha1Lanes or
// ListDigestLanes, read piece by piece by a LaneReader (see lane_reader.h).
#pragma once

#include <functional>
#include <stop_token>
#include <string>

#include "fileinfo/file_hashes.h"
#include "scan/file_info_port.h"

namespace tessaly {

// Digests every file `queue` gives, under the rules of GetFileHashes for a run's worker: a
// file that cannot be opened or read to its end gives the empty text, and once the run's
// `stop` is requested, every file in hand gives the empty text, between two pieces. Each
// lane holds one piece at a time, and all lanes together no more than one of the largest
// pieces, which the count of digest bytes in flight sees.
void DigestMd5SideBySide(DigestQueue& queue, std::stop_token stop);

// The same for SHA-1.
void DigestSha1SideBySide(DigestQueue& queue, std::stop_token stop);

// Whether the digests in `kinds`, from one reading of each file, are had sooner side by side
// than one file after another: where the processor has vector lanes and the kinds include
// MD5 or SHA-1.
bool KindsPaySideBySide(DigestSet kinds);

// The same for the digests in `kinds` (where KindsPaySideBySide), from one reading of each
// file; the text for a file is what `textOf` makes of its digests.
void DigestKindsSideBySide(DigestQueue& queue, DigestSet kinds,
                           const std::function<std::string(const FileDigests&)>& textOf,
                           std::stop_token stop);

}  // namespace tessaly
