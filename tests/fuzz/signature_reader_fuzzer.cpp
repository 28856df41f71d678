// Any bytes, read as a program file whose signature is checked, and as the PKCS#7 structure
// and the signed content on their own: the reader must end in an outcome or in nothing,
// without reading out of bounds, crashing or hanging.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fileinfo/file_signature.h"
#include "platform/file_pieces.h"
#include "platform/pe/authenticode_content.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MemoryFilePieces file(data, size);
  (void)tessaly::ReadFileSignature(file, nullptr);
  const tessaly::platform::SignedDataCheck check =
      tessaly::platform::CheckSignedData(data, size, nullptr);
  (void)tessaly::platform::pe::ReadSignedFileDigest(check.content.data(), check.content.size());
  (void)tessaly::platform::pe::ReadSignedFileDigest(data, size);
  return 0;
}
