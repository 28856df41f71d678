/*
 * Builds web and file addresses by joining a base with a path or a digest. PercentEncode escapes
 * the paths, while the digest text goes in as it is given. The overloads without a base supply the
 * one from the settings.
 */
#include "results/web_addresses.h"

#include "results/web_settings.h"

namespace tessaly {
namespace {

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

}  // namespace

std::string PercentEncode(std::string_view bytes, std::string_view keep) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(bytes.size());
  for (const char byte : bytes) {
    // Where char is signed, a byte from 0x80 up would be negative and index before the start of
    // kHex. As unsigned, 0xC3 splits into 12 and 3 and gives "%C3".
    const auto c = static_cast<unsigned char>(byte);
    if (IsUnreserved(c) || keep.find(byte) != std::string_view::npos) {
      encoded += byte;
    } else {
      encoded += '%';
      encoded += kHex[c >> 4];
      encoded += kHex[c & 0x0F];
    }
  }
  return encoded;
}

std::string WebSearchAddress(std::string_view base, std::string_view path) {
  return std::string(base) + "/search?q=" + PercentEncode(path, "/:");
}

std::string ReputationAddress(std::string_view base, std::string_view md5Text) {
  return std::string(base) + "/latest-scan/" + std::string(md5Text);
}

std::string WebSearchAddress(std::string_view path) {
  return WebSearchAddress(settings::kWebSearchBase, path);
}

std::string ReputationAddress(std::string_view md5Text) {
  return ReputationAddress(settings::kReputationBase, md5Text);
}

std::string FileAddress(std::string_view path) { return "file://" + PercentEncode(path, "/"); }

}  // namespace tessaly
