#include "platform/posix/chain_verdict_cache.h"

#include <algorithm>

namespace tessaly::platform {

namespace {

void AppendNumber(std::string& key, std::uint64_t number) {
  for (int i = 0; i < 8; ++i) key.push_back(static_cast<char>(number >> (8 * i)));
}

}  // namespace

std::string ChainKey(const std::vector<std::span<const std::uint8_t>>& certificates,
                     std::size_t signerIndex) {
  std::string key;
  for (const std::span<const std::uint8_t> certificate : certificates) {
    AppendNumber(key, certificate.size());
    key.append(reinterpret_cast<const char*>(certificate.data()), certificate.size());
  }
  AppendNumber(key, signerIndex);
  return key;
}

std::optional<ChainVerdict> ChainVerdictCache::Find(const std::string& key, std::time_t now) const {
  const std::lock_guard lock(mutex_);
  const auto found = entries_.find(key);
  if (found == entries_.end() || now >= found->second.until) return std::nullopt;
  return found->second.verdict;
}

void ChainVerdictCache::Keep(std::string key, ChainVerdict verdict, std::time_t now,
                             std::time_t until) {
  until = std::min(until, now + kLifetime);
  if (until <= now || maxEntries_ == 0) return;
  const std::lock_guard lock(mutex_);
  if (entries_.size() >= maxEntries_ && entries_.find(key) == entries_.end()) {
    std::erase_if(entries_, [now](const auto& entry) { return now >= entry.second.until; });
    if (entries_.size() >= maxEntries_) entries_.clear();
  }
  entries_.insert_or_assign(std::move(key), Entry{verdict, until});
}

std::size_t ChainVerdictCache::Entries() const {
  const std::lock_guard lock(mutex_);
  return entries_.size();
}

}  // namespace tessaly::platform
