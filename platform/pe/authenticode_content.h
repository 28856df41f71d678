// Reads the content an Authenticode signature signs (SpcIndirectDataContent, DER): the file
// digest it vouches for and the digest algorithm. Reads only within the bytes given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tessaly::platform::pe {

enum class FileDigestAlgorithm { Sha1, Sha256 };

struct SignedFileDigest {
  FileDigestAlgorithm algorithm = FileDigestAlgorithm::Sha256;
  std::vector<std::uint8_t> digest;  // 20 or 32 bytes, as the algorithm says
};

// Nothing when the bytes are not one SpcIndirectDataContent, or its digest algorithm is
// neither SHA-1 nor SHA-256, or the digest's length does not fit the algorithm.
std::optional<SignedFileDigest> ReadSignedFileDigest(const std::uint8_t* data, std::size_t size);

// Where the value of the DER element that fills `data` begins: the length of its tag and
// length octets. Nothing unless the element fills the bytes exactly.
std::optional<std::size_t> DerValueOffset(const std::uint8_t* data, std::size_t size);

}  // namespace tessaly::platform::pe
