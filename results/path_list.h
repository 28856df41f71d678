// The full paths of a Result list, or of a batch of matches on its way there, packed one
// after another in large blocks: a million paths cost their bytes and one view each, not a
// heap allocation each, and adding one is a copy into room that is already there.
//
// Blocks are only ever appended to, so a copy of a list shares them: the copy (an export
// running on a worker, say) reads its paths while the list it came from goes on growing,
// and is never written to by it.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

namespace tessaly {

class PathList {
 public:
  PathList() = default;
  PathList(std::initializer_list<std::string_view> paths) {
    for (const std::string_view path : paths) Append(path);
  }
  // The copy shares the blocks and never writes to them: its own paths go to new blocks.
  PathList(const PathList& other);
  PathList& operator=(const PathList& other);
  // The list moved from is left empty.
  PathList(PathList&& other) noexcept;
  PathList& operator=(PathList&& other) noexcept;

  void Append(std::string_view path);
  // Appends copies of every path of `other`, in its order.
  void Append(const PathList& other);
  // Appends every path of `other`, in its order, and leaves `other` empty. A batch that
  // outgrew its first block hands its blocks over instead of being copied.
  void Append(PathList&& other);

  std::size_t Count() const { return paths_.size(); }
  bool Empty() const { return paths_.empty(); }
  std::string_view operator[](std::size_t position) const { return paths_[position]; }
  auto begin() const { return paths_.begin(); }
  auto end() const { return paths_.end(); }

  // Removes one path; the others keep their order.
  void Remove(std::size_t position);

  // Empties the list and gives its memory back.
  void Clear();
  // Empties the list but keeps its last block, unless a copy shares it, for the next paths.
  void ClearKeepingRoom();

 private:
  // A list's first block is small, so that a list of a few paths stays small.
  static constexpr std::size_t kFirstBlockSize = std::size_t{64} << 10;
  static constexpr std::size_t kBlockSize = std::size_t{1} << 20;

  std::vector<std::string_view> paths_;
  std::vector<std::shared_ptr<char[]>> blocks_;
  std::size_t lastBlockSize_ = 0;
  std::size_t lastBlockUsed_ = 0;
};

}  // namespace tessaly
