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

#include "scan/content_rules.h"
#include "scan/match.h"
#include "scan/time_window.h"

namespace tessaly::cli {

// The path as the record writes it; `escaped` tells whether it had to be escaped.
std::string PathForJson(const std::string& path, bool& escaped);

// The whole record of `match`, without the line end. `candidate` is the text the search
// matched as the record writes it (UTF-8, a digest in lower case); a digest search whose file
// could not be read has none, and the record then carries no digest field. The field is the
// one of the candidate's kind: for a digest list, of the digest on the list, whose entry is
// written as "indicator". `type` is the search's type. The file's size and time are null
// where the walk could not ask them. `typed` puts "type": "match" first, as beside a summary
// record. The signature, where the search read one, is written as "signature": {"status",
// "signer", "organisation", "issuer"}. `rules`, where content rules were scanned for, are the
// rules that matched, written as "yara": [{"rule", "namespace", "tags", "meta"}] with the
// metadata's own kinds of values; a digest list's match that no digest but only rules made
// carries no digest field. `time`, where a time window looks at another time than the
// modification, adds that time after "modified" as "changed", "born" or "accessed" (null
// where the file system keeps none).
std::string JsonMatchLine(const Match& match, const std::string& candidate, SearchType type,
                          bool typed = false, const std::vector<const RuleFacts*>* rules = nullptr,
                          FileTimeField time = FileTimeField::Modified);

}  // namespace tessaly::cli
