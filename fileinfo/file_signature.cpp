#include "fileinfo/file_signature.h"

#include <algorithm>
#include <memory>

#include "fileinfo/file_hashes.h"
#include "fileinfo/sha1.h"
#include "fileinfo/sha256.h"
#include "platform/pe/authenticode_content.h"
#include "platform/pe/certificate_table.h"

namespace tessaly {

namespace {

namespace pe = platform::pe;

// The certificate table's reader asks for small parts at given places.
class PiecesByteSource final : public pe::ByteSource {
 public:
  explicit PiecesByteSource(platform::FilePieces& file) : file_(file) {}
  std::uint64_t Size() const override { return static_cast<std::uint64_t>(file_.Size()); }
  bool ReadAt(std::uint64_t offset, void* buffer, std::size_t count) override {
    if (offset > static_cast<std::uint64_t>(file_.Size())) return false;
    return file_.ReadAt(static_cast<std::int64_t>(offset), buffer, count);
  }

 private:
  platform::FilePieces& file_;
};

enum class DigestReading { Done, Failed, Abandoned };

// Feeds the covered ranges to `digest` piece by piece, the pieces aligned as a whole-file
// reading's are, so a range's pieces are those the file digests read.
template <typename Digest>
DigestReading FeedRanges(platform::FilePieces& file, const std::vector<pe::ByteRange>& ranges,
                         Digest& digest, const std::stop_token& stop) {
  constexpr std::uint64_t kPiece = platform::kPreferredPieceSize;
  for (const pe::ByteRange& range : ranges) {
    std::uint64_t offset = range.offset;
    const std::uint64_t end = range.offset + range.size;
    while (offset < end) {
      if (stop.stop_requested()) return DigestReading::Abandoned;
      const std::uint64_t pieceEnd = std::min(end, (offset / kPiece + 1) * kPiece);
      const auto count = static_cast<std::size_t>(pieceEnd - offset);
      const std::uint8_t* piece = file.Piece(static_cast<std::int64_t>(offset), count);
      if (piece == nullptr) return DigestReading::Failed;
      digest.Feed(piece, count);
      offset = pieceEnd;
    }
  }
  return DigestReading::Done;
}

template <typename Digest>
std::optional<bool> FileDigestEquals(platform::FilePieces& file,
                                     const std::vector<pe::ByteRange>& ranges,
                                     const std::vector<std::uint8_t>& expected,
                                     const std::stop_token& stop) {
  Digest digest;
  if (FeedRanges(file, ranges, digest, stop) != DigestReading::Done) return std::nullopt;
  const typename Digest::Digest actual = digest.Finish();
  return expected.size() == actual.size() &&
         std::equal(actual.begin(), actual.end(), expected.begin());
}

SignatureStatus StatusOfChain(platform::ChainVerdict chain) {
  switch (chain) {
    case platform::ChainVerdict::NotChecked:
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
  PiecesByteSource source(file);
  const pe::CertificateTable table = pe::ReadCertificateTable(source);
  FileSignature signature;
  switch (table.kind) {
    case pe::CertificateTableKind::NotProgram:
      return std::nullopt;
    case pe::CertificateTableKind::Unsigned:
      signature.status = SignatureStatus::Unsigned;
      return signature;
    case pe::CertificateTableKind::Malformed:
      signature.status = SignatureStatus::Malformed;
      return signature;
    case pe::CertificateTableKind::Signed:
      break;
  }

  const platform::SignedDataCheck check =
      platform::CheckSignedData(table.signedData.data(), table.signedData.size(), trustStore);
  signature.signer = check.signer.commonName;
  signature.organisation = check.signer.organisation;
  signature.issuer = check.signer.issuerCommonName;
  if (check.verdict == platform::SignedDataVerdict::Malformed) {
    signature.status = SignatureStatus::Malformed;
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
    return signature;
  }

  const std::vector<pe::ByteRange> ranges = pe::DigestedRanges(table.layout);
  const std::optional<bool> digestEquals =
      signedDigest->algorithm == pe::FileDigestAlgorithm::Sha1
          ? FileDigestEquals<Sha1>(file, ranges, signedDigest->digest, stop)
          : FileDigestEquals<Sha256>(file, ranges, signedDigest->digest, stop);
  if (!digestEquals) return std::nullopt;
  signature.status = *digestEquals ? StatusOfChain(check.chain) : SignatureStatus::BadDigest;
  return signature;
}

std::optional<FileSignature> GetFileSignature(const platform::FileLocation& file,
                                              const platform::TrustStore* trustStore,
                                              std::stop_token stop) {
  if (stop.stop_requested()) return std::nullopt;
  return GetFileSignatureOutsideRun(file, trustStore, stop);
}

std::optional<FileSignature> GetFileSignatureOutsideRun(const platform::FileLocation& file,
                                                        const platform::TrustStore* trustStore,
                                                        std::stop_token abandon) {
  const std::unique_ptr<platform::FilePieces> pieces = platform::OpenFilePieces(file);
  if (!pieces) return std::nullopt;
  return ReadFileSignature(*pieces, trustStore, abandon);
}

}  // namespace tessaly
