#include "platform/posix/certificate_cache.h"

#include <climits>

#include "platform/posix/libcrypto_start.h"

namespace tessaly::platform {

namespace {

// A few hundred distinct certificates cover the signers and issuers of a whole system's
// programs; a certificate takes one to two kilobytes, its decoded form a few times that.
constexpr std::size_t kSharedEntries = 256;
constexpr std::size_t kSharedBytes = 1024 * 1024;

X509Ptr Referenced(X509* certificate) {
  X509_up_ref(certificate);
  return X509Ptr(certificate);
}

}  // namespace

CertificateCache::CertificateCache(std::size_t maxEntries, std::size_t maxBytes)
    : maxEntries_(maxEntries), maxBytes_(maxBytes) {}

X509Ptr CertificateCache::Get(std::span<const std::uint8_t> der) {
  StartLibcrypto();
  if (der.size() > static_cast<std::size_t>(LONG_MAX)) return nullptr;
  const std::string_view key(reinterpret_cast<const char*>(der.data()), der.size());
  {
    const std::lock_guard lock(mutex_);
    if (const auto found = index_.find(key); found != index_.end()) {
      entries_.splice(entries_.begin(), entries_, found->second);
      return Referenced(found->second->certificate.get());
    }
  }

  // Decoded outside the lock, so that the workers do not wait on one another's decoding; two
  // that decode the same certificate at once keep the first one stored.
  const unsigned char* cursor = der.data();
  X509Ptr decoded(d2i_X509(nullptr, &cursor, static_cast<long>(der.size())));
  if (!decoded || der.size() > maxBytes_ || maxEntries_ == 0) return decoded;

  const std::lock_guard lock(mutex_);
  if (const auto found = index_.find(key); found != index_.end()) {
    entries_.splice(entries_.begin(), entries_, found->second);
    return Referenced(found->second->certificate.get());
  }
  while (!entries_.empty() && (entries_.size() >= maxEntries_ || bytes_ + der.size() > maxBytes_)) {
    bytes_ -= entries_.back().der.size();
    index_.erase(entries_.back().der);
    entries_.pop_back();
  }
  entries_.push_front(Entry{std::string(key), Referenced(decoded.get())});
  index_.emplace(entries_.front().der, entries_.begin());
  bytes_ += der.size();
  return decoded;
}

std::size_t CertificateCache::Entries() const {
  const std::lock_guard lock(mutex_);
  return entries_.size();
}

CertificateCache& SharedCertificateCache() {
  // Never destroyed: a worker may still read a signature while the process ends.
  static auto* cache = new CertificateCache(kSharedEntries, kSharedBytes);
  return *cache;
}

}  // namespace tessaly::platform
