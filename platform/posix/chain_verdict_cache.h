// A trust store's verdicts on the chains it was asked about. The programs of one search
// mostly carry the same signer and intermediates, and building and checking a chain costs
// more than checking the signature itself; so each set of certificates is judged once. A
// verdict is kept under the bytes of every certificate that the structure carries, in their
// order, and which of them signed: with the store, which never changes, that is all a chain
// depends on besides the clock. So a verdict is reused for a minute at most, and a trusted
// one no longer than every certificate of its chain stays valid.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/signed_data.h"

namespace tessaly::platform {

// The key of a chain: each certificate's length and bytes, then the signer's place among them.
std::string ChainKey(const std::vector<std::span<const std::uint8_t>>& certificates,
                     std::size_t signerIndex);

class ChainVerdictCache {
 public:
  // How long a verdict is reused at most, in seconds.
  static constexpr std::time_t kLifetime = 60;

  explicit ChainVerdictCache(std::size_t maxEntries) : maxEntries_(maxEntries) {}

  // The verdict kept under `key` that still holds at `now`.
  std::optional<ChainVerdict> Find(const std::string& key, std::time_t now) const;

  // Keeps `verdict` until `until` (at most kLifetime after `now`). When the cache is full, the
  // verdicts that no longer hold go first, and all of them where none has run out.
  void Keep(std::string key, ChainVerdict verdict, std::time_t now, std::time_t until);

  std::size_t Entries() const;

 private:
  struct Entry {
    ChainVerdict verdict;
    std::time_t until;
  };
  const std::size_t maxEntries_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace tessaly::platform
