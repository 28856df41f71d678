// The search types, one row each: what a type compares, what it reads of a file to get it,
// and how the front ends name and offer it. Adding a type is adding a row (and, where it
// reads something no type read before, teaching the evaluation that reading).
#pragma once

#include <span>
#include <string_view>

#include "scan/file_info_port.h"

namespace tessaly {

// Values name the types only; the window's list has its own order (SearchTypeRow::windowIndex).
enum class SearchType : int {
  Filename,
  MD5,
  SHA1,
  SHA256,
  SHA512,
  FilePublisher,
  FileDescription,
  Signer,        // the common name of a program's verified Authenticode signer
  ContentRules,  // the names of the content rules the file's bytes match
  DigestList,
};

// What a search type reads of each file for the text it matches (its candidate).
enum class SearchReading {
  Name,             // nothing: the file's name is the candidate
  Digest,           // one digest of the file's bytes (SearchTypeRow::digest)
  CompanyName,      // the version information's CompanyName
  FileDescription,  // the version information's FileDescription
  Signature,        // the signature, whose verified signer is the candidate
  ContentRules,     // the file's bytes scanned with the request's rules
  ListedDigest,     // the file's digests of the kinds on the request's list
};

struct SearchTypeRow {
  SearchType type;
  // --type's value; nullptr where another option chooses the type (--digest-list).
  const char* commandLineName;
  const char* caption;  // as the window's list and the messages show it
  // The JSON record's field for a candidate of this kind; nullptr where there is none (a name
  // search's candidate is the end of the path, the rules have a field of their own).
  const char* jsonField;
  SearchReading reading;
  DigestSet digest;  // the digest, for SearchReading::Digest
  // The item in the window's search-type list, from 0; -1 where the window does not offer it.
  int windowIndex;
};

// Every type, in the order the command line lists them.
std::span<const SearchTypeRow> SearchTypeRows();

const SearchTypeRow& SearchTypeRowOf(SearchType type);

// The type --type names, or nullptr.
const SearchTypeRow* SearchTypeNamed(std::string_view commandLineName);

// The type of the window's list item `index`, or nullptr for an index the list does not have.
const SearchTypeRow* SearchTypeAtWindowIndex(int index);

// How many items the window's search-type list has.
int WindowSearchTypeCount();

// The caption of the search type, as the window's list shows it.
const char* SearchTypeCaption(SearchType type);

// A search type is offered when the operation it needs is given.
bool IsSearchTypeOffered(SearchType type, const FileInfoOperations& operations);

// Whether the candidate of the type is a digest of the file (a digest search's, or the one a
// digest list matched).
bool IsDigestSearch(SearchType type);

}  // namespace tessaly
