// Reads the Authenticode signature of a Windows program or library: finds its certificate
// table, checks the PKCS#7 signature with the system's cryptography, and compares the file
// digest the signature vouches for with the file's own, computed over the file as the format
// prescribes (the checksum, the security directory entry and the table left out).
#pragma once

#include <optional>
#include <stop_token>

#include "platform/file_location.h"
#include "platform/file_pieces.h"
#include "platform/signed_data.h"
#include "scan/file_info_port.h"
#include "scan/signature_status.h"

namespace tessaly {

// Nothing when the file is no PE program (only its first bytes are read then), cannot be
// read, or `stop` was requested: the reading of the digest then ends between two pieces. The
// digest is read in pieces as the file digests are.
std::optional<FileSignature> ReadFileSignature(platform::FilePieces& file,
                                               const platform::TrustStore* trustStore,
                                               std::stop_token stop = {});

// The same for a file by its location, under the rules of GetFileHashes: nothing, without
// touching the file, when the run's stop is requested as the call begins. The reading's
// failure comes with it where the file could not be read.
Reading<std::optional<FileSignature>> GetFileSignature(const platform::FileLocation& file,
                                                       const platform::TrustStore* trustStore,
                                                       std::stop_token stop = {});

// For one found file, outside a run: read whatever signal stands; `abandon` ends it early.
std::optional<FileSignature> GetFileSignatureOutsideRun(
    const platform::FileLocation& file, const platform::TrustStore* trustStore,
    std::stop_token abandon = {}, std::optional<platform::ReadFailure>* failure = nullptr);

}  // namespace tessaly
