// The table through which the match evaluation reaches the file-information operations
// without depending on them. It is filled once at start-up, before the first run, and only
// read afterwards.
#pragma once

#include <optional>
#include <string>

#include "platform/file_location.h"
#include "scan/scan_types.h"
#include "scan/signature_status.h"

namespace tessaly {

// The files a worker has in hand for a digest search, handed out one at a time to a reader that
// digests several of them side by side.
class DigestQueue {
 public:
  struct Entry {
    platform::FileLocation file;
    void* ticket;  // names the file to Done
  };
  virtual ~DigestQueue() = default;
  // How many files the reader may hold open at once (at least one).
  virtual std::size_t MostFilesAtOnce() const = 0;
  // The next file waiting, or nothing when none waits at the moment (or the run was
  // abandoned); cheap to ask often.
  virtual std::optional<Entry> Next() = 0;
  // The file's digest text, empty when none could be had, and the system's reason where the
  // file could not be read.
  virtual void Done(void* ticket, std::string text, std::string readFailure) = 0;
};

struct CandidateProviderTable {
  // The MD5 text, or the MD5 text, "*" and the SHA-1 text; empty when no digest can be had.
  // The evaluation reads only what follows the first "*" when the SHA-1 is wanted, so the
  // operation may leave the MD5 text out there and spare the reading of it.
  std::string (*digest)(const platform::FileLocation& file, bool wantSha1) = nullptr;
  // The MD5 text of every file `queue` gives, several files at once in the processor's vector
  // lanes, each taking the next file as its own ends; returns once the queue gives no more
  // and every file taken is done. Null where one file after another is as fast.
  void (*md5SideBySide)(DigestQueue& queue) = nullptr;
  // The SHA-256 text; empty when it cannot be had.
  std::string (*sha256)(const platform::FileLocation& file) = nullptr;
  // The file's CompanyName / FileDescription string, or "Unknown".
  std::u16string (*publisher)(const platform::FileLocation& file) = nullptr;
  std::u16string (*description)(const platform::FileLocation& file) = nullptr;
  // The outcome and signer of a Windows program's signature, checked against the trust store
  // where one is given; nothing for a file that is no program or cannot be read.
  std::optional<FileSignature> (*signature)(const platform::FileLocation& file,
                                            const platform::TrustStore* trustStore) = nullptr;
};

const CandidateProviderTable& CandidateProviders();

// Called once at start-up, before the first run.
void FillCandidateProviders(const CandidateProviderTable& table);

// A search type is offered when the operation it needs is in the table.
bool IsSearchTypeOffered(SearchType type);

}  // namespace tessaly
