#include "fileinfo/digest_list_tables.h"

#include <cctype>

namespace tessaly {

namespace {

std::string Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return std::string(text);
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Splits a delimited line, honouring double quotes ("" inside quotes is one quote).
std::vector<std::string> SplitDelimited(std::string_view line, char delimiter, bool& sound) {
  std::vector<std::string> cells(1);
  bool quoted = false;
  bool wasQuoted = false;
  for (std::size_t at = 0; at < line.size(); ++at) {
    const char c = line[at];
    if (quoted) {
      if (c == '"' && at + 1 < line.size() && line[at + 1] == '"') {
        cells.back() += '"';
        ++at;
      } else if (c == '"') {
        quoted = false;
      } else {
        cells.back() += c;
      }
    } else if (c == '"' && Trimmed(cells.back()).empty() && !wasQuoted) {
      cells.back().clear();
      quoted = wasQuoted = true;
    } else if (c == delimiter) {
      cells.emplace_back();
      wasQuoted = false;
    } else {
      cells.back() += c;
    }
  }
  sound = !quoted;
  for (std::string& cell : cells) cell = Trimmed(cell);
  return cells;
}

bool IsDigestColumn(std::string name) {
  for (const char* suffix : {"_hash", " hash", "hash"}) {
    const std::string_view end(suffix);
    if (name.size() > end.size() && name.ends_with(end)) {
      name.resize(name.size() - end.size());
      break;
    }
  }
  return name == "md5" || name == "sha1" || name == "sha-1" || name == "sha256" ||
         name == "sha-256" || name == "sha512" || name == "sha-512" || name == "hash";
}

bool IsTypeColumn(const std::string& name) {
  return name == "type" || name == "ioc_type" || name == "indicator type" ||
         name == "indicator_type";
}

bool IsValueColumn(const std::string& name) {
  return name == "value" || name == "ioc_value" || name == "indicator" || name == "ioc";
}

// A description column is preferred to a name column where a header has both.
int DescriptionRank(const std::string& name) {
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
    const std::vector<std::string> names = SplitDelimited(line, delimiter, sound);
    if (!sound) return std::nullopt;
    return TableOf(names, delimiter);
  }
  // A single column needs no delimiter.
  return TableOf({Trimmed(line)}, ',');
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
    cells = SplitDelimited(line, table.delimiter, row.sound);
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
