// Telling the forms of a digest list apart: JSON by its first character, NUL-separated
// records by the NUL in them, and hashdeep's output and delimited text by their headers;
// every other line is read on its own.
#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include "fileinfo/digest_list.h"
#include "fileinfo/digest_list_stix.h"
#include "fileinfo/digest_list_tables.h"
#include "fileinfo/hex_text.h"
#include "fileinfo/list_text.h"

namespace tessaly {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kNotADigest = "not a digest";

std::string UnsupportedMessage(const std::string& kind) {
  return "a " + kind + " digest, which cannot be looked for (only MD5, SHA-1, SHA-256 and SHA-512)";
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The digest kind a typed feed's row type names, and whether its value is "name|digest";
// empty for a row of any other kind (an address, a domain, a fuzzy hash).
struct RowKind {
  std::string name;  // "MD5", "SHA-1", "SHA-256", "SHA-512"
  std::size_t digits = 0;
  bool withFileName = false;
};

RowKind KindOfRowType(std::string_view type) {
  std::string key;
  for (const char c : type) key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  RowKind kind;
  if (key.starts_with("filename|")) {
    kind.withFileName = true;
    key.erase(0, std::string_view("filename|").size());
  }
  if (key.starts_with("filehash-")) key.erase(0, std::string_view("filehash-").size());
  if (key.ends_with("_hash")) key.resize(key.size() - std::string_view("_hash").size());
  std::erase(key, '-');
  if (key == "md5") {
    kind.name = "MD5";
    kind.digits = 32;
  } else if (key == "sha1") {
    kind.name = "SHA-1";
    kind.digits = 40;
  } else if (key == "sha256") {
    kind.name = "SHA-256";
    kind.digits = 64;
  } else if (key == "sha512") {
    kind.name = "SHA-512";
    kind.digits = 128;
  }
  return kind;
}

// The checksum tools' -z output: every record ends with NUL (a line end may follow the
// last), and no line ends before the first NUL. A NUL anywhere else is damage, not a form:
// taken as one, it would make each record of a list end at its first line end.
bool EndsRecordsWithNul(std::string_view text) {
  const std::size_t firstNul = text.find('\0');
  if (firstNul == std::string_view::npos) return false;
  if (text.substr(0, firstNul).find('\n') != std::string_view::npos) return false;
  if (text.ends_with('\n')) text.remove_suffix(1);
  return text.ends_with('\0');
}

class ListReader {
 public:
  explicit ListReader(DigestListParse& parse) : parse_(parse) {}

  // False once the list has failed.
  bool Read(std::string_view line, std::size_t number) {
    const std::string_view trimmed = Trimmed(line);
    if (trimmed.starts_with("%%%%")) {
      // hashdeep's header: "%%%% HASHDEEP-1.0", then "%%%% size,md5,...,filename".
      std::string_view columns = Trimmed(trimmed.substr(4));
      if (columns.find(',') != std::string_view::npos) table_ = HashdeepHeader(columns);
      return true;
    }
    if (table_ && !trimmed.empty() && trimmed.front() != '#') return ReadRow(line, number);
    if (!table_ && parse_.list.Size() == 0 && trimmed.starts_with('#')) {
      // Some feeds put their column header on a remark line ("# "first_seen","sha256_hash",
      // ..."). It counts only if the first line after the remarks is no digest of its own,
      // so that a remark that happens to name a digest column cannot turn a checksum list
      // into a table.
      const std::string_view remark = Trimmed(trimmed.substr(1));
      if (remark.find_first_of(",;\t") != std::string_view::npos) {
        if (std::optional<ListTable> header = DelimitedHeader(remark)) remarkHeader_ = header;
      }
      return true;
    }
    std::string unsupportedKind;
    switch (parse_.list.AddLine(line, number, unsupportedKind)) {
      case DigestList::Outcome::Added:
        remarkHeader_.reset();
        return true;
      case DigestList::Outcome::Unsupported:
        return Fail(number, UnsupportedMessage(unsupportedKind));
      case DigestList::Outcome::NotADigest:
        break;
    }
    // A header row is looked for before the first digest only.
    if (parse_.list.Size() == 0 && (table_ = DelimitedHeader(trimmed))) return true;
    if (parse_.list.Size() == 0 && remarkHeader_) {
      table_ = std::move(remarkHeader_);
      remarkHeader_.reset();
      return ReadRow(line, number);
    }
    return Fail(number, std::string(kNotADigest));
  }

 private:
  bool ReadRow(std::string_view line, std::size_t number) {
    const TableRow row = ReadTableRow(*table_, line);
    if (!row.sound) return Fail(number, std::string(kNotADigest));
    if (table_->typeColumn) return ReadTypedRow(row, number);
    if (row.digests.empty()) return Fail(number, std::string(kNotADigest));
    for (const std::string& digest : row.digests) {
      if (!Add(digest, row.description, number)) return false;
    }
    return true;
  }

  // A row of a feed that says what each row is: read when its type is a file digest kind,
  // passed over and counted otherwise. A row that claims a kind must hold a digest of it.
  bool ReadTypedRow(const TableRow& row, std::size_t number) {
    const RowKind kind = KindOfRowType(row.type);
    if (kind.digits == 0) {
      ++parse_.counts.typedRowsSkipped;
      return true;
    }
    std::string_view digest = row.value;
    std::string description = row.description;
    if (kind.withFileName) {
      const std::size_t bar = digest.rfind('|');
      if (bar != std::string_view::npos) {
        if (description.empty()) description = std::string(digest.substr(0, bar));
        digest.remove_prefix(bar + 1);
      }
    }
    digest = Trimmed(digest);
    if (digest.size() != kind.digits || !IsHexText(digest)) {
      return Fail(number, "a " + EscapedListText(row.type) + " row whose value " +
                              QuotedListText(digest) + " is not a " + kind.name + " digest");
    }
    ++parse_.counts.typedRowsRead;
    return Add(digest, description, number);
  }

  bool Add(std::string_view digest, const std::string& description, std::size_t number) {
    std::string unsupportedKind;
    switch (parse_.list.AddDigest(digest, {number, {}, description}, unsupportedKind)) {
      case DigestList::Outcome::Added:
        return true;
      case DigestList::Outcome::Unsupported:
        return Fail(number, UnsupportedMessage(unsupportedKind));
      case DigestList::Outcome::NotADigest:
        break;
    }
    return Fail(number, std::string(kNotADigest));
  }

  bool Fail(std::size_t number, std::string problem) {
    parse_.badLine = number;
    parse_.problem = std::move(problem);
    return false;
  }

  DigestListParse& parse_;
  std::optional<ListTable> table_;
  std::optional<ListTable> remarkHeader_;
};

}  // namespace

DigestListParse ParseDigestList(std::string_view text) {
  DigestListParse parse;
  if (LooksLikeJson(text)) {
    ParseStixBundle(text, parse);
    return parse;
  }
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  // The checksum tools' -z output ends each record with NUL, and its names may hold line
  // ends; any other list ends its lines with LF.
  const char end = EndsRecordsWithNul(text) ? '\0' : '\n';
  ListReader reader(parse);
  std::size_t lineNumber = 0;
  while (!text.empty()) {
    ++lineNumber;
    const std::size_t at = text.find(end);
    std::string_view line = text.substr(0, at);
    text = at == std::string_view::npos ? std::string_view() : text.substr(at + 1);
    if (end == '\0' && line.starts_with('\n')) line.remove_prefix(1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Lists joined one after another bring their marks along.
    if (line.starts_with(kByteOrderMark)) line.remove_prefix(kByteOrderMark.size());
    if (end == '\n' && line.find('\0') != std::string_view::npos) {
      parse.badLine = lineNumber;
      parse.problem = "a NUL byte in a list whose lines end with line feeds";
      break;
    }
    if (!reader.Read(line, lineNumber)) break;
  }
  return parse;
}

}  // namespace tessaly
