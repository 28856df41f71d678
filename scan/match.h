// One match as the walk hands it to its receiver: the file, the text it was matched by, and
// what else the search read of it on the way, so that no front end reads or looks up again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/whole_file.h"
#include "scan/search_types.h"
#include "scan/signature_status.h"

namespace tessaly {

// The entry of a digest list that one of the file's digests is on.
struct ListEntry {
  std::string digest;  // upper-case hexadecimal, as the file's digest
  // The digest's kind, named by the search type that compares it (MD5 for an MD5 digest).
  SearchType kind = SearchType::MD5;
  std::size_t line = 0;  // the list's line (from 1); 0 where the list has no lines
  std::string id;        // the indicator's id, for a list of indicator objects
  std::string description;
};

struct Match {
  std::string path;
  // The text the search matched, in UTF-8: the name, a digest (upper-case hexadecimal), a
  // version string (a lone surrogate it holds written as its own three bytes, so that the
  // window can show it as it is), the signer. Empty where the receiver asked for none, and
  // for a match made by content rules alone.
  std::string candidate;
  // What the candidate is, named by the search type whose candidate it is: for a digest
  // list, the kind of the digest on the list (DigestList where none is).
  SearchType candidateKind = SearchType::Filename;
  // A digest list's entry that the file's digest is on.
  std::optional<ListEntry> listEntry;
  // The indexes of the request's content rules that the file matched and the search string
  // names, in rule order; empty where no rules were scanned for.
  std::vector<std::uint32_t> rules;
  // Where the search read it (a signer search, or one that keeps only some outcomes).
  std::optional<FileSignature> signature;
  // The file's size and time, asked through the folder the walk holds open; nothing when the
  // file could not be asked or the receiver did not want them.
  std::optional<platform::FileFacts> facts;
};

// The parts of a match that cost something to make and that a receiver may do without.
struct MatchParts {
  bool candidate = true;
  bool listEntry = true;
  bool signature = true;
};

}  // namespace tessaly
