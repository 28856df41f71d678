// A match as one line of JSON (JSON Lines): the path, the file's size and last change, and
// what the search matched it by.
//
// A path that is not valid UTF-8 keeps every byte: each byte that does not belong to a valid
// UTF-8 sequence is written as the four characters \xHH (two upper-case hexadecimal digits),
// each backslash of the path is doubled, and the record holds "path_escaped": true. A path
// without that field is the file's name exactly. An escaped path reads back with the usual
// decoders of backslash escapes (`printf '%b'`, Python's codecs.escape_decode).
#pragma once

#include <optional>
#include <string>

#include "platform/whole_file.h"
#include "scan/scan_types.h"

namespace tessaly::cli {

// The path as the record writes it; `escaped` tells whether it had to be escaped.
std::string PathForJson(const std::string& path, bool& escaped);

// The whole record, without the line end. `candidate` is the text the search matched (UTF-8):
// for a digest list, the digest on the list.
// `facts` are the file's size and time as the walk asked them; nothing when it could not.
std::string JsonMatchLine(const std::string& path, SearchType type, const std::string& candidate,
                          const std::optional<platform::FileFacts>& facts);

}  // namespace tessaly::cli
