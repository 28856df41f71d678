#include <memory>

#include "platform/file_pieces.h"
#include "platform/pe/pe_version_resource.h"
#include "platform/pe/version_tree.h"
#include "platform/version_info.h"

namespace tessaly::platform {

namespace {

class FileByteSource final : public pe::ByteSource {
 public:
  explicit FileByteSource(FilePieces& file) : file_(file) {}
  std::uint64_t Size() const override {
    return file_.Size() < 0 ? 0 : static_cast<std::uint64_t>(file_.Size());
  }
  bool ReadAt(std::uint64_t offset, void* buffer, std::size_t count) override {
    if (offset > static_cast<std::uint64_t>(INT64_MAX)) return false;
    return file_.ReadAt(static_cast<std::int64_t>(offset), buffer, count);
  }

 private:
  FilePieces& file_;
};

}  // namespace

// There is no system service for this here: the program's resources are read directly.
VersionInfoBlock LoadVersionInfoBlock(const FileLocation& location,
                                      std::optional<ReadFailure>* failure) {
  const std::unique_ptr<FilePieces> file = OpenFilePieces(location, failure);
  if (!file) return {};
  FileByteSource source(*file);
  VersionInfoBlock block = pe::ReadVersionResource(source);
  if (failure && file->Failure()) *failure = file->Failure();
  return block;
}

std::optional<VersionValue> QueryVersionValue(const VersionInfoBlock& block,
                                              std::u16string_view subBlock) {
  const std::optional<pe::TreeValue> found =
      pe::FindVersionTreeValue(block.data(), block.size(), subBlock);
  if (!found) return std::nullopt;
  return VersionValue{block.data() + found->offset, found->length, found->readable};
}

}  // namespace tessaly::platform
