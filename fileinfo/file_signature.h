// Reads the Authenticode signature of a Windows program or library: finds its certificate
// table, checks the PKCS#7 signature with the system's cryptography, and compares the file
// digest the signature vouches for with the file's own, computed over the file as the format
// prescribes (the checksum, the security directory entry and the table left out).
#pragma once

#include <optional>

#include "platform/file_location.h"
#include "platform/file_pieces.h"
#include "platform/signed_data.h"
#include "scan/signature_status.h"

namespace tessaly {

// Nothing when the file is no PE program (only its first bytes are read then), cannot be
// read, or its reading was abandoned between two pieces of the digest (see
// ReadingAbandonScope). The digest is read in pieces as the file digests are.
std::optional<FileSignature> ReadFileSignature(platform::FilePieces& file,
                                               const platform::TrustStore* trustStore);

// The same for a file by its location, under the rules of GetFileHashes: nothing, without
// touching the file, when the stop or the close signal stands as the call begins.
std::optional<FileSignature> GetFileSignature(const platform::FileLocation& file,
                                              const platform::TrustStore* trustStore);

// For one found file, outside a run: read whatever signal stands.
std::optional<FileSignature> GetFileSignatureOutsideRun(const platform::FileLocation& file,
                                                        const platform::TrustStore* trustStore);

}  // namespace tessaly
