// Telling the forms of a digest list apart: JSON by its first character, NUL-separated
// records by the NUL in them, and hashdeep's output and delimited text by their headers;
// every other line is read on its own.
#include <optional>

#include "fileinfo/digest_list.h"
#include "fileinfo/digest_list_stix.h"
#include "fileinfo/digest_list_tables.h"

namespace tessaly {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kNotADigest = "not a digest";

std::string UnsupportedMessage(const std::string& kind) {
  return "a " + kind + " digest, which cannot be looked for (only MD5, SHA-1 and SHA-256)";
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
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
    std::string unsupportedKind;
    switch (parse_.list.AddLine(line, number, unsupportedKind)) {
      case DigestList::Outcome::Added:
        return true;
      case DigestList::Outcome::Unsupported:
        return Fail(number, UnsupportedMessage(unsupportedKind));
      case DigestList::Outcome::NotADigest:
        break;
    }
    // A header row is looked for before the first digest only.
    if (parse_.list.Size() == 0 && (table_ = DelimitedHeader(trimmed))) return true;
    return Fail(number, std::string(kNotADigest));
  }

 private:
  bool ReadRow(std::string_view line, std::size_t number) {
    const TableRow row = ReadTableRow(*table_, line);
    if (!row.sound || row.digests.empty()) return Fail(number, std::string(kNotADigest));
    for (const std::string& digest : row.digests) {
      std::string unsupportedKind;
      switch (parse_.list.AddDigest(digest, {number, {}, row.description}, unsupportedKind)) {
        case DigestList::Outcome::Added:
          break;
        case DigestList::Outcome::Unsupported:
          return Fail(number, UnsupportedMessage(unsupportedKind));
        case DigestList::Outcome::NotADigest:
          return Fail(number, std::string(kNotADigest));
      }
    }
    return true;
  }

  bool Fail(std::size_t number, std::string problem) {
    parse_.badLine = number;
    parse_.problem = std::move(problem);
    return false;
  }

  DigestListParse& parse_;
  std::optional<ListTable> table_;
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
