/*
 * Records known folder identities in one of two sets, where the insertion's result tells a first
 * entry from a repeat.
 */
#include "scan/entered_folders.h"

#include <functional>

namespace tessaly {

std::size_t EnteredFolders::NumericIdentityHash::operator()(const NumericIdentity& identity) const {
  // Equal hashes are harmless: the set still compares all three numbers.
  return std::hash<std::uint64_t>()((identity[1] ^ identity[2]) * 0x9E3779B97F4A7C15ULL ^
                                    identity[0]);
}

bool EnteredFolders::Enter(const platform::FolderIdentity& identity) {
  if (!identity.known) return true;
  if (!identity.finalPath.empty()) return enteredByPath_.insert(identity.finalPath).second;
  return entered_.insert({identity.volume, identity.index, identity.indexHigh}).second;
}

}  // namespace tessaly
