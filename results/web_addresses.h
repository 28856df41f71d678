// The web addresses the result list's look-ups open: a web search for a path, and the
// reputation report for a file's MD5 digest.
#pragma once

#include <string>
#include <string_view>

namespace tessaly {

// `bytes` with every byte outside A-Z, a-z, 0-9, "-", ".", "_", "~" and the characters of
// `keep` written as "%XX" (upper-case hexadecimal). Works on bytes, so a name that is not
// valid UTF-8 keeps every byte it has.
std::string PercentEncode(std::string_view bytes, std::string_view keep = {});

// base + "/search?q=" + the path as one query value: "&", "#", "+", "%" and spaces are
// encoded, so the whole path is searched for and nothing else; "/" and ":" stay readable.
std::string WebSearchAddress(std::string_view base, std::string_view path);

// base + "/latest-scan/" + the digest text, also when that text is empty.
std::string ReputationAddress(std::string_view base, std::string_view md5Text);

// The same with the base addresses the program was built with.
std::string WebSearchAddress(std::string_view path);
std::string ReputationAddress(std::string_view md5Text);

// A local path as a "file://" address, byte for byte.
std::string FileAddress(std::string_view path);

}  // namespace tessaly
