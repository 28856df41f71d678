// The guard against entering a folder twice in one run: every folder the walk enters is
// remembered by its identity, however it was reached (its own path, a link, a bind mount), so
// that no loop of links goes on and no file is listed twice.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>

#include "platform/open_folder.h"

namespace tessaly {

class EnteredFolders {
 public:
  // Remembers the folder as entered; false when it was entered before in this run. A folder
  // whose identity the system could not tell is always let in: it cannot be recognised again.
  bool Enter(const platform::FolderIdentity& identity);

 private:
  // A folder's identity as numbers alone: a set of them holds one per folder of the tree.
  using NumericIdentity = std::array<std::uint64_t, 3>;
  struct NumericIdentityHash {
    std::size_t operator()(const NumericIdentity& identity) const;
  };

  std::unordered_set<NumericIdentity, NumericIdentityHash> entered_;
  std::unordered_set<std::string> enteredByPath_;  // where the system gave no numbers
};

}  // namespace tessaly
