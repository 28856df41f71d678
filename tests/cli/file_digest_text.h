// A test file's digests as the checksum tools write them, and as the command line prints
// them and lists hold them: lower-case hexadecimal text; empty where the file cannot be read.
#pragma once

#include <string>

namespace tessaly::testing {

std::string Md5Of(const std::string& path);
std::string Sha1Of(const std::string& path);
std::string Sha256Of(const std::string& path);
std::string Sha512Of(const std::string& path);

}  // namespace tessaly::testing
