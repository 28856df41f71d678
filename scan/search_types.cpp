/*
 * Keeps one constant table of search types and answers every question about them by scanning it.
 * Lookups by type give a reference, while lookups by command-line name or window index give a null
 * pointer when no row fits. Captions, availability and the digest test all go through the row's
 * reading or text, so they follow the table.
 */
#include "scan/search_types.h"

#include <algorithm>

namespace tessaly {

namespace {

using R = SearchReading;

// Window indexes must be unique and run from 0 without gaps, since the item count is derived from
// the highest one. They need not follow row order: SHA256 is third among the digests here but sits
// at index 6.
constexpr SearchTypeRow kRows[] = {
    // type, command line, caption, JSON field, reading, digest, window index
    {SearchType::Filename, "filename", "Filename", nullptr, R::Name, {}, 0},
    {SearchType::MD5, "md5", "MD5", "md5", R::Digest, {.md5 = true}, 1},
    {SearchType::SHA1, "sha1", "SHA1", "sha1", R::Digest, {.sha1 = true}, 2},
    {SearchType::SHA256, "sha256", "SHA256", "sha256", R::Digest, {.sha256 = true}, 6},
    {SearchType::SHA512, "sha512", "SHA512", "sha512", R::Digest, {.sha512 = true}, -1},
    {SearchType::FilePublisher, "publisher", "File Publisher", "company", R::CompanyName, {}, 3},
    {SearchType::FileDescription,
     "description",
     "File Description",
     "description",
     R::FileDescription,
     {},
     4},
    {SearchType::Signer, "signer", "Signer", "signer", R::Signature, {}, 5},
    {SearchType::ContentRules, "yara", "YARA rules", nullptr, R::ContentRules, {}, -1},
    {SearchType::DigestList, nullptr, "Digest list", nullptr, R::ListedDigest, {}, 7},
};

}  // namespace

std::span<const SearchTypeRow> SearchTypeRows() { return kRows; }

const SearchTypeRow& SearchTypeRowOf(SearchType type) {
  for (const SearchTypeRow& row : kRows) {
    if (row.type == type) return row;
  }
  return kRows[0];  // every type has a row
}

const SearchTypeRow* SearchTypeNamed(std::string_view commandLineName) {
  for (const SearchTypeRow& row : kRows) {
    // Rows without a command-line name are skipped first, because comparing a string_view with a
    // null char pointer is undefined. The comparison is case-sensitive.
    if (row.commandLineName && commandLineName == row.commandLineName) return &row;
  }
  return nullptr;
}

const SearchTypeRow* SearchTypeAtWindowIndex(int index) {
  for (const SearchTypeRow& row : kRows) {
    // Without the check for a negative index, -1 would match the first row that the window does
    // not offer.
    if (index >= 0 && row.windowIndex == index) return &row;
  }
  return nullptr;
}

int WindowSearchTypeCount() {
  int count = 0;
  // The highest index plus one: 7 gives 8 items. Rows at -1 contribute 0 and so change nothing.
  for (const SearchTypeRow& row : kRows) count = std::max(count, row.windowIndex + 1);
  return count;
}

const char* SearchTypeCaption(SearchType type) { return SearchTypeRowOf(type).caption; }

bool IsSearchTypeOffered(SearchType type, const FileInfoOperations& operations) {
  // There is no default case, so a compiler that warns about unhandled enumerators can point out a
  // new reading that lacks its operation here.
  switch (SearchTypeRowOf(type).reading) {
    case R::Name:
    case R::ListedDigest:  // the request brings its own matcher
      return true;
    case R::Digest:
      return static_cast<bool>(operations.digests);
    case R::CompanyName:
      return static_cast<bool>(operations.publisher);
    case R::FileDescription:
      return static_cast<bool>(operations.description);
    case R::Signature:
      return static_cast<bool>(operations.signature);
    case R::ContentRules:
      return static_cast<bool>(operations.loadContentRules);
  }
  return false;
}

bool IsDigestSearch(SearchType type) {
  const SearchReading reading = SearchTypeRowOf(type).reading;
  return reading == R::Digest || reading == R::ListedDigest;
}

}  // namespace tessaly
