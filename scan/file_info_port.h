// The engine's port for file information: the operations the match evaluation calls. The front end
// makes them (from fileinfo/ in the programs, from fakes of their own in tests) and hands them over
// with the request; the engine reaches them no other way.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>

#include "platform/file_location.h"
#include "platform/read_failure.h"
#include "scan/content_rules.h"
#include "scan/signature_status.h"

namespace tessaly::platform {
class TrustStore;
}

namespace tessaly {

// The digests a single reading of a file computes.
struct DigestSet {
  bool md5 = false;
  bool sha1 = false;
  bool sha256 = false;
  bool sha512 = false;

  bool Any() const { return md5 || sha1 || sha256 || sha512; }
};

// The digests asked for as upper-case hexadecimal text; those not asked for stay empty.
struct DigestTexts {
  std::string md5;
  std::string sha1;
  std::string sha256;
  std::string sha512;
};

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
  // stopped); cheap to ask often.
  virtual std::optional<Entry> Next() = 0;
  // The file's digest text, empty when none could be had, and the system's reason where the
  // file could not be read.
  virtual void Done(void* ticket, std::string text, std::string readFailure) = 0;
};

// What a reading of file information gives: its value, and where the file could not be read,
// why (the value then holds what stands for nothing).
template <typename Value>
struct Reading {
  Value value{};
  std::optional<platform::ReadFailure> failure;
};

struct FileInfoOperations {
  // The digests in `wanted`, from one reading of the file. Nothing when the file cannot be
  // read to its end, or when `stop` is requested before or during the reading.
  std::function<Reading<std::optional<DigestTexts>>(const platform::FileLocation& file,
                                                    DigestSet wanted, std::stop_token stop)>
      digests;
  // The MD5 text of every file `queue` gives, several files at once in the processor's vector
  // lanes, each taking the next file as its own ends; returns once the queue gives no more
  // and every file taken is done. Once `stop` is requested, every file in hand gives the
  // empty text. Empty where one file after another is as fast.
  using SideBySideDigests = std::function<void(DigestQueue& queue, std::stop_token stop)>;
  SideBySideDigests md5SideBySide;
  // The same for the SHA-1 text.
  SideBySideDigests sha1SideBySide;
  // The file's CompanyName / FileDescription string, or "Unknown", in UTF-8; a lone surrogate
  // the string holds is written as its own three bytes.
  std::function<Reading<std::string>(const platform::FileLocation& file)> publisher;
  std::function<Reading<std::string>(const platform::FileLocation& file)> description;
  // The outcome and signer of a Windows program's signature, checked against the trust store
  // where one is given; nothing for a file that is no program or cannot be read, or when
  // `stop` is requested before or during the reading.
  std::function<Reading<std::optional<FileSignature>>(const platform::FileLocation& file,
                                                      const platform::TrustStore* trustStore,
                                                      std::stop_token stop)>
      signature;
  // Sets up what the first signature reading would otherwise set up itself (on Linux,
  // libcrypto and its key decoders: a few milliseconds). The workers of a search that reads
  // signatures call it as they start, while the walker lists the first folder; a signature
  // read meanwhile waits for it. Empty where nothing is worth setting up ahead.
  std::function<void()> prepareSignatures;
  // Compiles content rules, once before a walk. Empty where the build has no rules engine:
  // the search by content rules is then not offered.
  std::function<LoadedContentRules(const ContentRulesInput& input)> loadContentRules;
};

}  // namespace tessaly
