#include "fileinfo/digest_list_tables.h"

#include <cctype>
#include <cstdint>

namespace tessaly {

namespace {

// Cells are the only copies made of a line, and only of the cells that are kept: a line of
// any length costs its own size at most once more.

// A header with more columns than this is no header: each name is kept while it is read.
constexpr std::size_t kMaxHeaderColumns = 4096;
// No column name that means anything here is longer.
constexpr std::size_t kLongestColumnName = 32;

std::string_view TrimmedView(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::string Trimmed(std::string_view text) { return std::string(TrimmedView(text)); }

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// Splits a delimited line, honouring double quotes ("" inside quotes is one quote). Only the
// first `maxCells` cells are kept; `cellCount` tells how many the line has.
std::vector<std::string> SplitDelimited(std::string_view line, char delimiter, bool& sound,
                                        std::size_t maxCells = SIZE_MAX,
                                        std::size_t* cellCount = nullptr) {
  std::vector<std::string> cells(1);
  std::size_t count = 1;
  std::string dropped;  // a cell past the kept ones: only whether it is blank matters
  const auto current = [&]() -> std::string& { return count <= maxCells ? cells.back() : dropped; };
  bool quoted = false;
  bool wasQuoted = false;
  for (std::size_t at = 0; at < line.size(); ++at) {
    const char c = line[at];
    if (quoted) {
      if (c == '"' && at + 1 < line.size() && line[at + 1] == '"') {
        if (count <= maxCells) cells.back() += '"';
        ++at;
      } else if (c == '"') {
        quoted = false;
      } else if (count <= maxCells) {
        cells.back() += c;
      }
    } else if (c == '"' && TrimmedView(current()).empty() && !wasQuoted) {
      current().clear();
      quoted = wasQuoted = true;
    } else if (c == delimiter) {
      if (++count <= maxCells) cells.emplace_back();
      dropped.clear();
      wasQuoted = false;
    } else if (count <= maxCells) {
      cells.back() += c;
    } else if (dropped.empty() && c != ' ' && c != '\t') {
      dropped += c;
    }
  }
  sound = !quoted;
  for (std::string& cell : cells) cell = Trimmed(cell);
  if (cellCount) *cellCount = count;
  return cells;
}

bool IsDigestColumn(std::string_view name) {
  for (const char* suffix : {"_hash", " hash", "hash"}) {
    const std::string_view end(suffix);
    if (name.size() > end.size() && name.ends_with(end)) {
      name.remove_suffix(end.size());
      break;
    }
  }
  return name == "md5" || name == "sha1" || name == "sha-1" || name == "sha256" ||
         name == "sha-256" || name == "sha512" || name == "sha-512" || name == "hash";
}

bool IsTypeColumn(std::string_view name) {
  return name == "type" || name == "ioc_type" || name == "indicator type" ||
         name == "indicator_type";
}

bool IsValueColumn(std::string_view name) {
  return name == "value" || name == "ioc_value" || name == "indicator" || name == "ioc";
}

// A description column is preferred to a name column where a header has both.
int DescriptionRank(std::string_view name) {
  if (name == "description" || name == "desc" || name == "comment" || name == "signature" ||
      name == "malware_printable") {
    return 2;
  }
  if (name == "name" || name == "filename" || name == "file_name" || name == "file name" ||
      name == "path") {
    return 1;
  }
  return 0;
}

std::optional<ListTable> TableOf(const std::vector<std::string>& names, char delimiter) {
  ListTable table;
  table.delimiter = delimiter;
  table.columnCount = names.size();
  int bestRank = 0;
  std::optional<std::size_t> typeColumn, valueColumn;
  for (std::size_t column = 0; column < names.size(); ++column) {
    if (names[column].size() > kLongestColumnName) continue;
    const std::string name = Lower(names[column]);
    if (IsDigestColumn(name)) {
      table.digestColumns.push_back(column);
    } else if (IsTypeColumn(name) && !typeColumn) {
      typeColumn = column;
    } else if (IsValueColumn(name) && !valueColumn) {
      valueColumn = column;
    } else if (const int rank = DescriptionRank(name); rank > bestRank) {
      bestRank = rank;
      table.descriptionColumn = column;
    }
  }
  // Rows that say what each is are read by their type, whatever other columns there are.
  if (typeColumn && valueColumn) {
    table.typeColumn = typeColumn;
    table.valueColumn = valueColumn;
    table.digestColumns.clear();
    return table;
  }
  if (table.digestColumns.empty()) return std::nullopt;
  return table;
}

}  // namespace

std::optional<ListTable> HashdeepHeader(std::string_view columns) {
  bool sound = true;
  std::optional<ListTable> table = TableOf(SplitDelimited(columns, ',', sound), ',');
  if (!table) return table;
  // Its other digests (tiger, whirlpool) are passed over. The file name comes last, and is
  // where the list's maker found the file: no description.
  table->lastColumnTakesRest = true;
  table->descriptionColumn.reset();
  return table;
}

std::optional<ListTable> DelimitedHeader(std::string_view line) {
  for (const char delimiter : {',', ';', '\t'}) {
    if (line.find(delimiter) == std::string_view::npos) continue;
    bool sound = true;
    std::size_t columns = 0;
    const std::vector<std::string> names =
        SplitDelimited(line, delimiter, sound, kMaxHeaderColumns, &columns);
    if (!sound || columns > kMaxHeaderColumns) return std::nullopt;
    return TableOf(names, delimiter);
  }
  // A single column needs no delimiter.
  const std::string_view name = TrimmedView(line);
  if (name.size() > kLongestColumnName) return std::nullopt;
  return TableOf({std::string(name)}, ',');
}

TableRow ReadTableRow(const ListTable& table, std::string_view line) {
  TableRow row;
  std::vector<std::string> cells;
  if (table.lastColumnTakesRest) {
    for (std::size_t column = 0; column + 1 < table.columnCount; ++column) {
      const std::size_t comma = line.find(',');
      if (comma == std::string_view::npos) {
        row.sound = false;
        return row;
      }
      cells.emplace_back(Trimmed(line.substr(0, comma)));
      line.remove_prefix(comma + 1);
    }
    cells.emplace_back(line);
  } else {
    // Cells past the header's columns are never used, and are not kept.
    cells = SplitDelimited(line, table.delimiter, row.sound, table.columnCount);
    if (!row.sound) return row;
  }
  for (const std::size_t column : table.digestColumns) {
    if (column < cells.size() && !cells[column].empty()) row.digests.push_back(cells[column]);
  }
  if (table.typeColumn && *table.typeColumn < cells.size()) row.type = cells[*table.typeColumn];
  if (table.valueColumn && *table.valueColumn < cells.size()) row.value = cells[*table.valueColumn];
  if (table.descriptionColumn && *table.descriptionColumn < cells.size()) {
    row.description = cells[*table.descriptionColumn];
  }
  return row;
}

}  // namespace tessaly
