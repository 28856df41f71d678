// The front of a file, read in one piece and then lent out: the headers that the signature's
// reader asks for a few bytes at a time, and the first pieces of its digest, come from memory
// instead of one read each. A small program lies in it whole, certificate table included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/file_pieces.h"
#include "platform/pe/byte_source.h"

namespace tessaly {

class FileFront final : public platform::pe::ByteSource {
 public:
  // As much as one of the pieces a digest reads on Linux; larger would only be read in vain
  // where the certificate table and most of the file lie far behind the headers.
  static constexpr std::size_t kSize = 32768;

  // Reads the first kSize bytes of `file`, or all of a smaller one. Where they cannot be had,
  // every question goes to the file, as if there were no front.
  explicit FileFront(platform::FilePieces& file);

  std::uint64_t Size() const override;
  bool ReadAt(std::uint64_t offset, void* buffer, std::size_t count) override;

  // The `count` bytes at `offset` where all of them lie in the front; nothing otherwise.
  const std::uint8_t* Within(std::uint64_t offset, std::size_t count) const;

 private:
  platform::FilePieces& file_;
  std::vector<std::uint8_t> front_;
};

}  // namespace tessaly
