// The walk's descriptor cache: the folders on its way from the searched folder down to the one
// whose sub-folders it goes through now, a level each (the searched folder is level 0). Where an
// open folder holds a descriptor, the cache holds only a fixed number of them open and lets go
// the least recently used (LRU) first, which on this way is the shallowest, since the walk comes
// back to the deepest first. A level let go is opened again when the walk comes back to it:
// climbing from the folder the walk has just left, one call however many levels, or else down
// from the nearest open level above it, a name at a time. Either way the folder is taken only
// when it is the very folder it was (device and inode, or what stands for them on the system),
// never another one renamed or swapped into its place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/open_folder.h"

namespace tessaly {

class FolderDescriptorCache {
 public:
  // ".." steps climbed in one call when a folder is opened again from one below it, so that the
  // relative path stays far below the system's limit on a path's length.
  static constexpr std::size_t kMaxLevelsPerClimb = 1000;

  // `limit`: the folders held open at most, the searched folder included. Where open folders
  // hold no descriptor (`foldersHoldDescriptors` false; on Windows they hold their path), no
  // folder is ever let go. `letGoElsewhere` lets go what else holds descriptors that can be had
  // again; it is called when opening a folder again found none free, before one more try.
  FolderDescriptorCache(std::size_t limit, bool foldersHoldDescriptors,
                        std::function<void()> letGoElsewhere = {});

  // A level below the deepest: `folder` (nothing where it could not be opened), its `name` in
  // the folder above, whether it was reached through a link (which opening it again follows
  // too), and the length of its path. The first level is the searched folder, which stays open
  // until the walk ends.
  void Push(platform::FolderRef folder, std::string name, bool throughLink, std::size_t pathLength);
  // Leaves the deepest level. Its folder is kept as the one to climb back from.
  void Pop();
  // The deepest level needs its folder no more, but the walk may climb back through it to a
  // level above: it is kept as the one to climb from, and no longer counts as held.
  void Carry();
  // The deepest level's folder, opened again where it was let go; `path` is that level's full
  // path, which every level above begins. A folder that cannot be opened again, or is no longer
  // the one it was, gives its problem instead; one that was never opened gives no folder and no
  // problem (its problem was told when it was listed).
  platform::FolderReopening Reopen(const std::string& path);
  // Descriptors ran short: lets go every folder that can be opened again, all but the deepest
  // level's. The cost follows what is let go, not the depth.
  void LetGoAllButDeepest();

  std::size_t Depth() const { return levels_.size(); }
  // Whether the folder of `level` is open now.
  bool Holds(std::size_t level) const { return level < levels_.size() && levels_[level].folder; }

 private:
  struct Level {
    platform::FolderRef folder;  // nothing while let go
    platform::FolderIdentity identity;
    std::string name;  // its name in the folder above; empty for the searched folder
    bool throughLink = false;
    std::size_t pathLength = 0;
    std::uint64_t serial = 0;  // tells levels apart that took the same place
  };
  // A place in heldOrder_: the level and its serial when its folder was opened.
  using HeldPlace = std::pair<std::size_t, std::uint64_t>;

  // Counts the folder of `level` as held, letting the least recently used others go while the
  // cache holds too many. The searched folder is never let go.
  void Held(std::size_t level);
  bool IsHeld(const HeldPlace& place) const;
  void LetGo(std::size_t level);
  platform::FolderReopening ClimbBackTo(std::size_t level, const std::string& path) const;
  platform::FolderReopening OpenDownTo(std::size_t level, const std::string& path) const;

  const std::size_t limit_;
  const bool foldersHoldDescriptors_;
  std::function<void()> letGoElsewhere_;
  platform::FolderRef searched_;  // level 0's folder, open for the whole walk
  std::vector<Level> levels_;
  std::uint64_t levelsMade_ = 0;
  std::size_t heldCount_ = 0;  // levels whose folder is open
  // Levels in the order their folders were opened, least recently first; a level may have let
  // go or been left since, which its place and serial tell.
  std::deque<HeldPlace> heldOrder_;
  // The folder of the level the walk last left or carried, at the depth it had.
  platform::FolderRef carried_;
  std::size_t carriedLevel_ = 0;
};

}  // namespace tessaly
