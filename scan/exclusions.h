// Folders and files a search leaves out: wildcard patterns, each matched by the search
// string's rules (scan/tmask.h) against an entry's name and against its path below the
// searched folder. An excluded folder is never entered.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "scan/tmask.h"

namespace tessaly {

inline constexpr char kExclusionForms[] =
    "a wildcard pattern with * ? [ ] matched against a name (node_modules, *.bak) or a path "
    "below the searched folder (home/*/.cache); a / at the end keeps it to folders, one at "
    "the start to the searched folder's own entries";

// An exclude-from file larger than this is refused rather than read into memory.
inline constexpr std::size_t kLargestExclusionFile = 1 << 20;

class Exclusions {
 public:
  // Adds a pattern as typed; gives why it was refused (empty, or an invalid mask), or the
  // empty text when it was taken.
  std::string Add(std::string_view pattern);

  // Adds each line of an exclude-from file's `content` but for blank lines and remarks (lines
  // that begin with #); a line may end in CR LF. Gives why a line was refused, naming it by
  // its number, or the empty text.
  std::string AddLines(std::string_view content);

  // Reads the exclude-from file `path` (only reads it: a pipe or standard input's
  // redirection will do) and adds its lines; gives why it could not, or the empty text.
  std::string AddFile(const std::string& path);

  bool Empty() const { return patterns_.empty(); }
  // The patterns as given, for the summary.
  const std::vector<std::string>& Patterns() const { return given_; }

  // `relativePath`: the entry's path below the searched folder, with the system's separator,
  // its name last (for the searched folder's own entries, the name alone).
  bool Excludes(std::string_view name, std::string_view relativePath, bool folder) const;

 private:
  struct Pattern {
    TMask mask;
    bool foldersOnly;  // written with a separator at the end
    bool pathOnly;     // written with a separator at the start, or holding one inside
  };
  std::vector<Pattern> patterns_;
  std::vector<std::string> given_;
};

}  // namespace tessaly
