/*
 * Each function asks ComputeFileDigests for a single digest, and LowerHexOf turns that optional
 * digest into text. An absent result and an absent digest both come out as an empty string, so
 * callers cannot tell the two apart.
 */
#include "file_digest_text.h"

#include <cctype>

#include "fileinfo/file_hashes.h"
#include "fileinfo/hex_text.h"

namespace tessaly::testing {

namespace {

template <typename Digest>
std::string LowerHexOf(const std::optional<Digest>& digest) {
  if (!digest) return "";
  std::string text = UpperHex(*digest);
  // std::tolower is undefined for negative values other than EOF, hence the cast through unsigned
  // char.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

std::string Md5Of(const std::string& path) {
  const auto digests = ComputeFileDigests(path, {.md5 = true});
  return digests ? LowerHexOf(digests->md5) : "";
}

std::string Sha1Of(const std::string& path) {
  const auto digests = ComputeFileDigests(path, {.sha1 = true});
  return digests ? LowerHexOf(digests->sha1) : "";
}

std::string Sha256Of(const std::string& path) {
  const auto digests = ComputeFileDigests(path, {.sha256 = true});
  return digests ? LowerHexOf(digests->sha256) : "";
}

std::string Sha512Of(const std::string& path) {
  const auto digests = ComputeFileDigests(path, {.sha512 = true});
  return digests ? LowerHexOf(digests->sha512) : "";
}

}  // namespace tessaly::testing
