// The bytes of a list file as they come, turned into the text ParseDigestList reads: a
// gzip-compressed list is decompressed, a UTF-16 one re-encoded as UTF-8, and a file that is
// no text at all is refused by what it is, before any line of it is read.
#pragma once

#include <cstdint>
#include <string>

namespace tessaly {

// A list that decompresses to more than this is refused rather than read on, so that a small
// compressed file cannot take all the machine's memory.
inline constexpr std::uint64_t kMostDecompressedListBytes = std::uint64_t{4} << 30;

// Replaces `content` with the list's text:
// - a gzip stream (told by its magic bytes; several members one after another, as `cat`
//   joins them, are read as one) is decompressed, up to `mostDecompressedBytes`;
// - UTF-16, little- or big-endian, told by its byte order mark or, without one, by the zero
//   bytes that ASCII text leaves in every other place, becomes UTF-8 without the mark;
// - other text is left as it is (UTF-8, ASCII or an 8-bit code page, NUL-separated records).
// False, and `content` left in an unspecified state, when the file is none of these: then
// `problem` says what it looks like ("looks like binary data, not a digest list"), without
// the file's name.
bool DecodeDigestList(std::string& content, std::string& problem,
                      std::uint64_t mostDecompressedBytes = kMostDecompressedListBytes);

}  // namespace tessaly
