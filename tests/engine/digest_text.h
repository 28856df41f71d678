// One digest of a file as the match evaluation's digest operation gives it: the text, or
// empty where the operation gives nothing.
#pragma once

#include <stop_token>
#include <string>

#include "fileinfo/file_hashes.h"

namespace tessaly::testing {

inline std::string DigestText(const std::string& path, DigestSet wanted,
                              std::string DigestTexts::*digest, std::stop_token stop = {}) {
  const std::optional<DigestTexts> texts = GetFileDigestTexts(path, wanted, stop).value;
  return texts ? (*texts).*digest : std::string();
}

inline std::string Md5Text(const std::string& path, std::stop_token stop = {}) {
  return DigestText(path, {.md5 = true}, &DigestTexts::md5, stop);
}
inline std::string Sha1Text(const std::string& path, std::stop_token stop = {}) {
  return DigestText(path, {.sha1 = true}, &DigestTexts::sha1, stop);
}
inline std::string Sha256Text(const std::string& path, std::stop_token stop = {}) {
  return DigestText(path, {.sha256 = true}, &DigestTexts::sha256, stop);
}

}  // namespace tessaly::testing
