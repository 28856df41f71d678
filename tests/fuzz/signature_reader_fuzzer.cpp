// Any bytes, read as a program file whose signature is checked, and as the PKCS#7 structure
// and the signed content on their own: the reader must end in an outcome or in nothing,
// without reading out of bounds, crashing or hanging. The structure (the program's first
// table entry, or else the bytes themselves) is also checked with its certificates taken out
// and shared, and decoded whole with them: the two must say the same, or the run stops.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fileinfo/file_signature.h"
#include "platform/file_pieces.h"
#include "platform/pe/authenticode_content.h"
#include "platform/pe/byte_source.h"
#include "platform/pe/certificate_table.h"
#include "platform/posix/signed_data_openssl.h"
#include "platform/signed_data.h"

namespace {

class MemoryFilePieces final : public tessaly::platform::FilePieces {
 public:
  MemoryFilePieces(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::int64_t Size() const override { return static_cast<std::int64_t>(size_); }
  void ExpectSequentialReading() override {}
  const std::uint8_t* Piece(std::int64_t offset, std::size_t count) override {
    if (count == 0 || count > tessaly::platform::kMaxPieceSize || !Within(offset, count)) {
      return nullptr;
    }
    return data_ + offset;
  }
  bool ReadAt(std::int64_t offset, void* buffer, std::size_t count) override {
    if (!Within(offset, count)) return false;
    if (count > 0) std::memcpy(buffer, data_ + offset, count);
    return true;
  }

 private:
  bool Within(std::int64_t offset, std::size_t count) const {
    return offset >= 0 && static_cast<std::uint64_t>(offset) <= size_ &&
           count <= size_ - static_cast<std::size_t>(offset);
  }
  const std::uint8_t* data_;
  std::size_t size_;
};

bool SameCheck(const tessaly::platform::SignedDataCheck& a,
               const tessaly::platform::SignedDataCheck& b) {
  return a.verdict == b.verdict && a.chain == b.chain && a.content == b.content &&
         a.signer.commonName == b.signer.commonName &&
         a.signer.organisation == b.signer.organisation &&
         a.signer.issuerCommonName == b.signer.issuerCommonName;
}

tessaly::platform::SignedDataCheck CheckedBothWays(const std::uint8_t* der, std::size_t size) {
  namespace platform = tessaly::platform;
  platform::SignedDataCheck shared =
      platform::CheckSignedData(der, size, nullptr, platform::SignedDataChecking::Quick);
  const platform::SignedDataCheck whole =
      platform::CheckSignedData(der, size, nullptr, platform::SignedDataChecking::LibcryptoWhole);
  if (!SameCheck(shared, whole)) std::abort();
  return shared;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MemoryFilePieces file(data, size);
  (void)tessaly::ReadFileSignature(file, nullptr);
  tessaly::platform::pe::MemoryByteSource source(data, size);
  const tessaly::platform::pe::CertificateTable table =
      tessaly::platform::pe::ReadCertificateTable(source);
  if (table.kind == tessaly::platform::pe::CertificateTableKind::Signed) {
    (void)CheckedBothWays(table.signedData.data(), table.signedData.size());
  }
  const tessaly::platform::SignedDataCheck check = CheckedBothWays(data, size);
  (void)tessaly::platform::pe::ReadSignedFileDigest(check.content.data(), check.content.size());
  (void)tessaly::platform::pe::ReadSignedFileDigest(data, size);
  return 0;
}
