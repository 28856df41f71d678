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
#include <vector>

#include "platform/whole_file.h"
#include "scan/content_rules.h"
#include "scan/scan_types.h"
#include "scan/signature_status.h"

namespace tessaly::cli {

// The path as the record writes it; `escaped` tells whether it had to be escaped.
std::string PathForJson(const std::string& path, bool& escaped);

// What a match of a digest list adds: the digest's entry on the list.
struct JsonIndicator {
  std::size_t line = 0;  // 0: the list has no lines (the indicator's id stands instead)
  std::string id;
  std::string description;
};

// The whole record, without the line end. `candidate` is the text the search matched (UTF-8):
// for a digest list, the digest on the list; a digest search whose file could not be read
// has none, and the record then carries no digest field.
// `facts` are the file's size and time as the walk asked them; nothing when it could not.
// `typed` puts "type": "match" first, as beside a summary record. `signature`, where the
// search read one, is written as "signature": {"status", "signer", "organisation", "issuer"}.
// `rules`, where content rules were scanned for, are the rules that matched, written as
// "yara": [{"rule", "namespace", "tags", "meta"}] with the metadata's own kinds of values; a
// digest list's match that no digest but only rules made carries no digest field.
std::string JsonMatchLine(const std::string& path, SearchType type, const std::string& candidate,
                          const std::optional<platform::FileFacts>& facts,
                          const JsonIndicator* indicator = nullptr, bool typed = false,
                          const FileSignature* signature = nullptr,
                          const std::vector<const RuleFacts*>* rules = nullptr);

}  // namespace tessaly::cli
