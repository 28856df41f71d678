/*
 * Judges a program's embedded signature in stages, each of which can end the work: the first two
 * bytes, the certificate table, the signed data, the digest it carries, and last the digest
 * computed from the file. The costly reading of the covered ranges thus happens only when there is
 * a digest to compare with. One FileFront serves both the table's reader and the digest. An empty
 * result means that no verdict was reached, while an unsigned or malformed program gets a status
 * of its own.
 */
#include "fileinfo/file_signature.h"

#include <algorithm>
#include <memory>

#include "fileinfo/file_front.h"
#include "fileinfo/file_hashes.h"
#include "fileinfo/sha1.h"
#include "fileinfo/sha256.h"
#include "platform/pe/authenticode_content.h"
#include "platform/pe/certificate_table.h"

namespace tessaly {

namespace {

namespace pe = platform::pe;

// Only a file that begins as a program is read further than its first bytes.
bool BeginsAsProgram(platform::FilePieces& file) {
  std::uint8_t magic[2];
  // The order matters: `magic` is uninitialised until the read has succeeded.
  return file.ReadAt(0, magic, sizeof magic) && magic[0] == 'M' && magic[1] == 'Z';
}

enum class DigestReading { Done, Failed, Abandoned };

// Feeds the covered ranges to `digest` piece by piece, the pieces aligned as a whole-file
// reading's are, so a range's pieces are those the file digests read; those within the
// front already read are taken from it.
template <typename Digest>
DigestReading FeedRanges(platform::FilePieces& file, const FileFront& front,
                         const std::vector<pe::ByteRange>& ranges, Digest& digest,
                         const std::stop_token& stop) {
  constexpr std::uint64_t kPiece = platform::kPreferredPieceSize;
  for (const pe::ByteRange& range : ranges) {
    std::uint64_t offset = range.offset;
    const std::uint64_t end = range.offset + range.size;
    while (offset < end) {
      if (stop.stop_requested()) return DigestReading::Abandoned;
      // The piece ends at the next multiple of kPiece or at the range's end. With pieces of 1 MiB,
      // a range from byte 300 to 2.5 MiB is cut at 1 MiB and 2 MiB, so only its first piece starts
      // off a boundary.
      const std::uint64_t pieceEnd = std::min(end, (offset / kPiece + 1) * kPiece);
      const auto count = static_cast<std::size_t>(pieceEnd - offset);
      const std::uint8_t* piece = front.Within(offset, count);
      // A piece that reaches beyond the front is read from the file whole, including the part the
      // front holds.
      if (piece == nullptr) piece = file.Piece(static_cast<std::int64_t>(offset), count);
      if (piece == nullptr) return DigestReading::Failed;
      digest.Feed(piece, count);
      offset = pieceEnd;
    }
  }
  return DigestReading::Done;
}

// Empty when the digest could not be completed, whether by a failed read or a stop; false only
// when it was completed and differs.
template <typename Digest>
std::optional<bool> FileDigestEquals(platform::FilePieces& file, const FileFront& front,
                                     const std::vector<pe::ByteRange>& ranges,
                                     const std::vector<std::uint8_t>& expected,
                                     const std::stop_token& stop) {
  Digest digest;
  if (FeedRanges(file, front, ranges, digest, stop) != DigestReading::Done) return std::nullopt;
  const typename Digest::Digest actual = digest.Finish();
  // The lengths are compared first because std::equal runs through all of `actual` and would read
  // past the end of a shorter `expected`.
  return expected.size() == actual.size() &&
         std::equal(actual.begin(), actual.end(), expected.begin());
}

SignatureStatus StatusOfChain(platform::ChainVerdict chain) {
  switch (chain) {
    case platform::ChainVerdict::NotChecked:
      // Valid says that signature and digest hold while nobody judged the certificate chain;
      // Trusted and Untrusted need a chain verdict.
      return SignatureStatus::Valid;
    case platform::ChainVerdict::Trusted:
      return SignatureStatus::Trusted;
    case platform::ChainVerdict::Untrusted:
      return SignatureStatus::Untrusted;
  }
  return SignatureStatus::Valid;
}

}  // namespace

std::optional<FileSignature> ReadFileSignature(platform::FilePieces& file,
                                               const platform::TrustStore* trustStore,
                                               std::stop_token stop) {
  if (!BeginsAsProgram(file)) return std::nullopt;
  FileFront front(file);
  const pe::CertificateTable table = pe::ReadCertificateTable(front);
  FileSignature signature;
  switch (table.kind) {
    case pe::CertificateTableKind::NotProgram:
      // Still possible after the 'MZ' check, since old DOS programs begin with the same two bytes.
      return std::nullopt;
    case pe::CertificateTableKind::Unsigned:
      signature.status = SignatureStatus::Unsigned;
      return signature;
    case pe::CertificateTableKind::Malformed:
      signature.status = SignatureStatus::Malformed;
      signature.reason = table.reason;
      return signature;
    case pe::CertificateTableKind::Signed:
      break;
  }
  signature.signatureCount = static_cast<int>(table.signatureCount);

  const platform::SignedDataCheck check =
      platform::CheckSignedData(table.signedData.data(), table.signedData.size(), trustStore);
  // The names are taken over before the verdict is looked at, so they also accompany Malformed and
  // BadSignature. Beside those statuses they are only what the signature claims.
  signature.signer = check.signer.commonName;
  signature.organisation = check.signer.organisation;
  signature.issuer = check.signer.issuerCommonName;
  if (check.verdict == platform::SignedDataVerdict::Malformed) {
    signature.status = SignatureStatus::Malformed;
    signature.reason = "the signature is no PKCS #7 signed data that can be read";
    return signature;
  }
  if (check.verdict == platform::SignedDataVerdict::BadSignature) {
    signature.status = SignatureStatus::BadSignature;
    return signature;
  }
  const std::optional<pe::SignedFileDigest> signedDigest =
      pe::ReadSignedFileDigest(check.content.data(), check.content.size());
  if (!signedDigest) {
    signature.status = SignatureStatus::Malformed;
    signature.reason = "the signature holds no file digest that can be read";
    return signature;
  }

  const std::vector<pe::ByteRange> ranges = pe::DigestedRanges(table.layout);
  // Every algorithm but Sha1 is computed as SHA-256 here, so a further one would need its own
  // branch.
  const std::optional<bool> digestEquals =
      signedDigest->algorithm == pe::FileDigestAlgorithm::Sha1
          ? FileDigestEquals<Sha1>(file, front, ranges, signedDigest->digest, stop)
          : FileDigestEquals<Sha256>(file, front, ranges, signedDigest->digest, stop);
  // An unfinished digest must not become BadDigest, which would report a file as altered when it
  // was merely not read to its end.
  if (!digestEquals) return std::nullopt;
  // The chain's verdict counts only once the digest matches: an altered file is BadDigest even
  // under a trusted certificate.
  signature.status = *digestEquals ? StatusOfChain(check.chain) : SignatureStatus::BadDigest;
  return signature;
}

Reading<std::optional<FileSignature>> GetFileSignature(const platform::FileLocation& file,
                                                       const platform::TrustStore* trustStore,
                                                       std::stop_token stop) {
  Reading<std::optional<FileSignature>> reading;
  // Asked here because GetFileSignatureOutsideRun opens the file before it looks at its token.
  if (stop.stop_requested()) return reading;
  reading.value = GetFileSignatureOutsideRun(file, trustStore, stop, &reading.failure);
  return reading;
}

std::optional<FileSignature> GetFileSignatureOutsideRun(
    const platform::FileLocation& file, const platform::TrustStore* trustStore,
    std::stop_token abandon, std::optional<platform::ReadFailure>* failure) {
  const std::unique_ptr<platform::FilePieces> pieces = platform::OpenFilePieces(file, failure);
  if (!pieces) return std::nullopt;
  std::optional<FileSignature> signature = ReadFileSignature(*pieces, trustStore, abandon);
  // ReadFileSignature gives no reason for an empty result, so the reason is fetched from the
  // pieces. It is copied whether or not a signature came back, and only when there is one, so an
  // absent reason never overwrites `failure`.
  if (failure && pieces->Failure()) *failure = pieces->Failure();
  return signature;
}

}  // namespace tessaly
