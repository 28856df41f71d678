// Decoded certificates kept by their DER bytes. The programs of one search mostly carry the
// same few certificates, and libcrypto decodes a certificate's public key whenever it decodes
// the certificate, which costs more than checking the signature; so each certificate is
// decoded once and handed out to every file that carries exactly those bytes. Keyed by the
// whole encoding, never by issuer and serial: two files may carry different certificates
// under the same name. Bounded in entries and in bytes; the least recently used goes first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/posix/openssl_handles.h"

namespace tessaly::platform {

class CertificateCache {
 public:
  CertificateCache(std::size_t maxEntries, std::size_t maxBytes);
  CertificateCache(const CertificateCache&) = delete;
  CertificateCache& operator=(const CertificateCache&) = delete;

  // The certificate that `der` (one whole DER element) encodes, referenced for the caller;
  // nothing where libcrypto cannot decode it. Safe to call from any thread: a decoded
  // certificate is not changed by those who share it.
  X509Ptr Get(std::span<const std::uint8_t> der);

  std::size_t Entries() const;

 private:
  struct Entry {
    std::string der;
    X509Ptr certificate;
  };

  const std::size_t maxEntries_;
  const std::size_t maxBytes_;
  mutable std::mutex mutex_;
  std::list<Entry> entries_;  // the most recently used first
  // Keys view the `der` of an entry of the list, whose nodes never move.
  std::unordered_map<std::string_view, std::list<Entry>::iterator> index_;
  std::size_t bytes_ = 0;
};

// The one cache that every reading of a signature in this process shares.
CertificateCache& SharedCertificateCache();

}  // namespace tessaly::platform
