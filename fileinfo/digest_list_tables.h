// The digest-list forms that a header introduces: hashdeep's output and delimited text with
// a header row. Each reads its rows by the columns its header named.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

struct ListTable {
  char delimiter = ',';
  std::vector<std::size_t> digestColumns;
  std::optional<std::size_t> descriptionColumn;
  // A feed whose rows say what each is: a type column ("md5", "sha256_hash",
  // "FileHash-SHA1", "filename|sha256", "ip-dst", ...) beside a value column. Both are set, or
  // neither.
  std::optional<std::size_t> typeColumn;
  std::optional<std::size_t> valueColumn;
  std::size_t columnCount = 0;
  // hashdeep's rows: plain comma-separated, the last column (the file name) taking the
  // rest of the line, commas and all.
  bool lastColumnTakesRest = false;
};

// The columns of hashdeep's "%%%% size,md5,sha256,filename" header line (given without its
// "%%%% "); nothing when it names no digest column.
std::optional<ListTable> HashdeepHeader(std::string_view columns);

// A header row of delimited text that names at least one digest column; nothing otherwise.
std::optional<ListTable> DelimitedHeader(std::string_view line);

struct TableRow {
  std::vector<std::string> digests;  // the non-empty digest cells, in column order
  std::string type, value;           // a typed feed's row
  std::string description;
  bool sound = true;  // false when the row cannot be split into the header's columns
};

TableRow ReadTableRow(const ListTable& table, std::string_view line);

}  // namespace tessaly
