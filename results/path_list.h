// The full paths of a Result list, or of a batch of matches on its way there, packed in
// large blocks. A path is kept as its folder and its name, and a folder is stored once for
// the matches that follow one another in it (a walk lists a folder's files together): a
// million paths cost about their names' bytes and sixteen bytes each, not a heap allocation
// each, and adding one copies only its name.
//
// Blocks are only ever appended to, so a copy of a list shares them: the copy (an export
// running on a worker, say) reads its paths while the list it came from goes on growing,
// and is never written to by it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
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

  std::size_t Count() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }
  std::string operator[](std::size_t position) const;
  // The path at `position` as its folder and its name, without copying them: valid while the
  // list is not changed.
  struct Parts {
    std::string_view folder;
    std::string_view name;
  };
  Parts PartsAt(std::size_t position) const {
    const Entry& entry = entries_[position];
    return {folders_[entry.folder], std::string_view(entry.name, entry.nameSize)};
  }

  // Calls `visit` with each path in list order. The view is valid during the call only.
  template <typename Visit>
  void ForEach(Visit&& visit) const {
    std::string path;
    for (const Entry& entry : entries_) {
      const std::string_view folder = folders_[entry.folder];
      path.assign(folder.data(), folder.size());
      path.append(entry.name, entry.nameSize);
      visit(std::string_view(path));
    }
  }

  // Removes one path; the others keep their order.
  void Remove(std::size_t position);

  // Empties the list and gives its memory back.
  void Clear();
  // Empties the list but keeps its last block, unless a copy shares it, for the next paths.
  void ClearKeepingRoom();

 private:
  struct Entry {
    const char* name;
    std::uint32_t nameSize;
    std::uint32_t folder;  // an index into folders_
  };

  // A list's first block is small, so that a list of a few paths stays small.
  static constexpr std::size_t kFirstBlockSize = std::size_t{64} << 10;
  static constexpr std::size_t kBlockSize = std::size_t{1} << 20;

  // A copy of `bytes` in the last block, or in a new one when they do not fit.
  const char* Store(std::string_view bytes);
  void AppendParts(std::string_view folder, std::string_view name);

  std::vector<Entry> entries_;
  std::vector<std::string_view> folders_;
  std::vector<std::shared_ptr<char[]>> blocks_;
  std::size_t lastBlockSize_ = 0;
  std::size_t lastBlockUsed_ = 0;
};

}  // namespace tessaly
