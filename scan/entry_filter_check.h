// The entry filters as the walk applies them: to the sub-folders of a folder before any is
// announced to the read-ahead or opened (an excluded folder is never entered, nor one below
// the greatest depth), and to each file of the file pass before it is evaluated.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/folder_listing.h"
#include "scan/entry_filters.h"

namespace tessaly {

class EntryFilterCheck {
 public:
  // `rootLength`: the length of the searched folder's path, separator included, which every
  // path the walk gives begins with.
  EntryFilterCheck(const EntryFilters& filters, std::size_t rootLength);

  enum class Verdict {
    Kept,
    Excluded,          // a pattern leaves it out
    Outside,           // outside the depth, size or time bounds
    BirthTimeUnknown,  // a birth-time window, and the file system keeps no birth time for it
  };

  // Drops the sub-folders of the folder at `folderPath`, `depth` levels below the searched
  // folder (0 for the searched folder itself), that the walk does not enter; answers how many
  // a pattern left out.
  std::size_t PruneSubfolders(std::vector<platform::DirectoryEntry>& subfolders,
                              std::string_view folderPath, int depth) const;

  // A file of the folder at `folderPath`, which lies `depth` levels below the searched folder
  // as above, so that its files lie at depth + 1. The file's size and time are the listing's
  // (ListingOptions), which must have been asked for where bounds need them.
  Verdict CheckFile(const platform::DirectoryEntry& file, std::string_view folderPath,
                    int depth) const;

  bool NeedsSizes() const { return filters_.size.Active(); }
  bool NeedsTimes() const { return filters_.time.Active(); }

 private:
  bool Excluded(std::string_view name, std::string_view folderPath, bool folder) const;

  const EntryFilters& filters_;
  std::size_t rootLength_;
  // The relative path being matched; the walk checks one entry at a time, on its own thread.
  mutable std::string relative_;
};

}  // namespace tessaly
