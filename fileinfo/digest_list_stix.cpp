#include "fileinfo/digest_list_stix.h"

#include <cctype>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fileinfo/hex_text.h"
#include "fileinfo/list_text.h"

namespace tessaly {

namespace {

std::string Escaped(std::string_view value) { return EscapedListText(value); }
std::string Quoted(std::string_view value) { return QuotedListText(value); }

// The pieces of a pattern the reader cares for. The scanner never looks back and moves on
// by at least one byte per token, so any text, however long or malformed, is read in one
// pass and without recursion.
struct Token {
  enum class Kind { End, Word, String, Open, Close, Comma, Operator, Other };
  Kind kind = Kind::End;
  std::string text;  // a word or operator as written; a string's value, unescaped
};

bool IsWordByte(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == ':' ||
         c == '.' || c == '*' || c == '[' || c == ']';
}

class PatternScanner {
 public:
  explicit PatternScanner(std::string_view pattern) : rest_(pattern) {}

  Token Next() {
    while (!rest_.empty() && std::isspace(static_cast<unsigned char>(rest_.front()))) {
      rest_.remove_prefix(1);
    }
    Token token;
    if (rest_.empty()) return token;
    const char c = rest_.front();
    if (c == '\'') {
      token.kind = Token::Kind::String;
      token.text = QuotedText('\'');
    } else if (c == '(') {
      token.kind = Token::Kind::Open;
      rest_.remove_prefix(1);
    } else if (c == ')') {
      token.kind = Token::Kind::Close;
      rest_.remove_prefix(1);
    } else if (c == ',') {
      token.kind = Token::Kind::Comma;
      rest_.remove_prefix(1);
    } else if (c == '=' || c == '!' || c == '<' || c == '>') {
      token.kind = Token::Kind::Operator;
      token.text = c;
      rest_.remove_prefix(1);
      if (!rest_.empty() && rest_.front() == '=') {
        token.text += '=';
        rest_.remove_prefix(1);
      }
    } else if (std::isalpha(static_cast<unsigned char>(c))) {
      token.kind = Token::Kind::Word;
      token.text = Word();
    } else {
      // Brackets of observations, and anything this reader has no use for.
      token.kind = Token::Kind::Other;
      token.text = c;
      rest_.remove_prefix(1);
    }
    return token;
  }

 private:
  // A quoted string from its opening quote: "\'" and "\\" stand for the character itself. An
  // unclosed string takes the rest of the pattern.
  std::string QuotedText(char quote) {
    std::string text;
    rest_.remove_prefix(1);
    while (!rest_.empty()) {
      const char c = rest_.front();
      rest_.remove_prefix(1);
      if (c == quote) break;
      if (c == '\\' && !rest_.empty()) {
        text += rest_.front();
        rest_.remove_prefix(1);
        continue;
      }
      text += c;
    }
    return text;
  }

  // An object path or a keyword. A path's key may be quoted (file:hashes.'SHA-256', also in
  // double quotes): the quoted part is taken into the word without its quotes.
  std::string Word() {
    std::string word;
    while (!rest_.empty()) {
      const char c = rest_.front();
      if (IsWordByte(c)) {
        word += c;
        rest_.remove_prefix(1);
      } else if ((c == '\'' || c == '"') && !word.empty() && word.back() == '.') {
        word += QuotedText(c);
      } else {
        break;
      }
    }
    return word;
  }

  std::string_view rest_;
};

std::string Upper(std::string_view text) {
  std::string upper;
  for (const char c : text) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

// The kind's name without dashes and underscores, upper case: "SHA-256" and "sha256" alike.
std::string KindKey(std::string_view kind) {
  std::string key;
  for (const char c : kind) {
    if (c != '-' && c != '_') key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return key;
}

// The number of hexadecimal digits of a kind that can be looked for; 0 for any other.
std::size_t DigitsOfKind(const std::string& key) {
  if (key == "MD5") return 32;
  if (key == "SHA1") return 40;
  if (key == "SHA256") return 64;
  if (key == "SHA512") return 128;
  return 0;
}

constexpr std::string_view kFileHashes = "FILE:HASHES.";

class IndicatorReader {
 public:
  IndicatorReader(const ListIndicator& indicator, DigestListParse& parse)
      : indicator_(indicator), parse_(parse) {}

  // Reads every comparison of the pattern; false once a value that claims a kind is not
  // a digest of it.
  bool Read(std::string_view pattern) {
    PatternScanner scanner(pattern);
    Token token = scanner.Next();
    while (token.kind != Token::Kind::End) {
      if (token.kind == Token::Kind::Word && Upper(token.text).starts_with(kFileHashes)) {
        if (!Comparison(token.text.substr(kFileHashes.size()), scanner, token)) return false;
        continue;  // `token` is already the one after the comparison
      }
      token = scanner.Next();
    }
    return true;
  }

  std::size_t Comparisons() const { return comparisons_; }
  std::size_t DigestsAdded() const { return added_; }

 private:
  // One comparison of a file's hash, from the token after its object path: an operator (with
  // NOT before it perhaps) and a value, or a list of values in parentheses for IN. Leaves in
  // `token` the first token it did not use.
  bool Comparison(const std::string& kind, PatternScanner& scanner, Token& token) {
    ++comparisons_;
    token = scanner.Next();
    bool negated = false;
    if (token.kind == Token::Kind::Word && Upper(token.text) == "NOT") {
      negated = true;
      token = scanner.Next();
    }
    std::string op = token.kind == Token::Kind::Word ? Upper(token.text) : token.text;
    if (token.kind != Token::Kind::Word && token.kind != Token::Kind::Operator) op.clear();
    if (!op.empty()) token = scanner.Next();

    std::vector<std::string> values;
    if (op == "IN" && token.kind == Token::Kind::Open) {
      for (token = scanner.Next();
           token.kind == Token::Kind::String || token.kind == Token::Kind::Comma;
           token = scanner.Next()) {
        if (token.kind == Token::Kind::String) values.push_back(std::move(token.text));
      }
      if (token.kind == Token::Kind::Close) token = scanner.Next();
    } else if (token.kind == Token::Kind::String) {
      values.push_back(std::move(token.text));
      token = scanner.Next();
    }

    const std::string key = KindKey(kind);
    const std::size_t digits = DigitsOfKind(key);
    const bool exact = (op == "=" && values.size() == 1) || (op == "IN" && !values.empty());
    if (digits == 0 || negated || !exact) {
      // A kind that cannot be looked for, or a comparison that is not "this digest": it is
      // passed over and counted, and the indicator's other terms still count.
      ++parse_.counts.termsSkipped;
      return true;
    }
    for (const std::string& value : values) {
      std::string unsupportedKind;
      if (value.size() != digits || !IsHexText(value) ||
          parse_.list.AddDigest(value, indicator_, unsupportedKind) != DigestList::Outcome::Added) {
        parse_.problem = "indicator " + Escaped(indicator_.id) + ": " + Quoted(value) +
                         " is not a " + Escaped(kind) + " digest";
        return false;
      }
      ++added_;
    }
    return true;
  }

  const ListIndicator& indicator_;
  DigestListParse& parse_;
  std::size_t comparisons_ = 0;
  std::size_t added_ = 0;
};

std::string TextField(const nlohmann::json& object, const char* field) {
  const auto found = object.find(field);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

bool AddIndicator(const nlohmann::json& object, DigestListParse& parse) {
  const auto pattern = object.find("pattern");
  if (pattern == object.end() || !pattern->is_string()) {
    ++parse.counts.indicatorsSkipped;
    return true;
  }
  ListIndicator indicator;
  indicator.id = TextField(object, "id");
  indicator.description = TextField(object, "name");
  if (indicator.description.empty()) indicator.description = TextField(object, "description");

  IndicatorReader reader(indicator, parse);
  if (!reader.Read(pattern->get_ref<const std::string&>())) return false;
  if (reader.Comparisons() == 0) {
    // An address, a domain: no file to look for.
    ++parse.counts.indicatorsSkipped;
  } else if (reader.DigestsAdded() == 0) {
    // It names file hashes, none of which can be looked for: its files would be missed.
    parse.counts.indicatorsWithoutTerm.push_back(
        indicator.id.empty() ? Quoted(indicator.description) : Escaped(indicator.id));
  }
  return true;
}

}  // namespace

bool LooksLikeJson(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
    text.remove_prefix(1);
  }
  return !text.empty() && text.front() == '{';
}

void ParseStixBundle(std::string_view text, DigestListParse& parse) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
  if (document.is_discarded() || !document.is_object()) {
    parse.problem = "not a digest list: a JSON document that cannot be read";
    return;
  }
  const auto type = document.find("type");
  if (type != document.end() && *type == "indicator") {
    AddIndicator(document, parse);
    return;
  }
  const auto objects = document.find("objects");
  if (type == document.end() || *type != "bundle" || objects == document.end() ||
      !objects->is_array()) {
    parse.problem = "not a digest list: a JSON document that is no STIX bundle";
    return;
  }
  for (const nlohmann::json& object : *objects) {
    if (!object.is_object()) continue;
    const auto objectType = object.find("type");
    if (objectType == object.end() || *objectType != "indicator") continue;
    if (!AddIndicator(object, parse)) return;
  }
}

}  // namespace tessaly
