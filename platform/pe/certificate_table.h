// Finds the Authenticode signature of a Windows program or library (PE32 or PE32+): the
// certificate table that the security directory points to, and its first entry. Also says
// which bytes of the file the signature's file digest leaves out. Every offset and length
// taken from the file is checked before it is used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/pe/byte_source.h"

namespace tessaly::platform::pe {

// The first entry of a certificate table may not be larger than this; real signatures,
// nested ones included, take a few tens of kilobytes.
inline constexpr std::uint32_t kMaxCertificateSize = 1048576;

// A table may hold no more entries than this: programs carry one signature, a few boot
// programs two, and each entry costs reads of the file.
inline constexpr std::size_t kMaxCertificateEntries = 64;

enum class CertificateTableKind {
  NotProgram,  // no PE image: no "MZ" with a "PE" header where it points
  Unsigned,    // a PE image whose security directory is absent or empty
  Malformed,   // headers, the directory entry or the table cannot be read as the format says
  Signed,      // every entry holds a PKCS#7 SignedData structure, and nothing else is there
};

// The places the file digest skips, each with its length in bytes: the optional header's
// checksum (4), the security directory entry (8), and the certificate table itself.
struct SignatureLayout {
  std::uint64_t checksumOffset = 0;
  std::uint64_t securityEntryOffset = 0;
  std::uint64_t tableOffset = 0;
  std::uint64_t tableSize = 0;
  std::uint64_t fileSize = 0;
};

// One run of bytes the file digest covers.
struct ByteRange {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

struct CertificateTable {
  CertificateTableKind kind = CertificateTableKind::NotProgram;
  SignatureLayout layout;
  // The first entry's certificate (a DER-encoded PKCS#7 SignedData) where kind is Signed.
  std::vector<std::uint8_t> signedData;
  // The number of entries where kind is Signed; each holds a signature.
  std::size_t signatureCount = 0;
  // Why the table is Malformed, in a few words.
  std::string reason;
};

// The table is accepted only where every byte of it belongs to a signature: each entry's
// length is that of its PKCS#7 structure (with the entry's header), or that rounded up to
// eight bytes; the bytes up to the next multiple of eight are zero; and the last entry ends
// the table. The digest does not cover the table, so anything else there is data that no
// signature vouches for.
CertificateTable ReadCertificateTable(ByteSource& file);

// The bytes that the Authenticode digest covers, in file order: everything but the checksum,
// the security directory entry and the certificate table. Bytes after the table are covered
// too, so that anything added behind a signature changes the digest.
std::vector<ByteRange> DigestedRanges(const SignatureLayout& layout);

}  // namespace tessaly::platform::pe
