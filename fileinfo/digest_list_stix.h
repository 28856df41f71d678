// Digest lists as STIX 2.1 bundles: the file-hash comparisons in the patterns of their
// indicators, each digest with its indicator's id and name.
#pragma once

#include <string_view>

#include "fileinfo/digest_list.h"

namespace tessaly {

// Whether `text` (its byte order mark passed over) is a JSON document rather than lines.
bool LooksLikeJson(std::string_view text);

// Reads the bundle (or a single indicator object) into `parse`; sets its problem when the
// text is no such document or holds a digest of a kind that cannot be looked for. Hash
// kinds that are not exact digests (SSDEEP, TLSH) are passed over.
void ParseStixBundle(std::string_view text, DigestListParse& parse);

}  // namespace tessaly
