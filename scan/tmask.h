// The wildcard pattern a search string is compiled into. '*' skips any run of code units,
// '?' stands for one, "[...]" is a set of codes 0 to 255 ("!" first negates it, "x-y" adds a
// range), and every other code unit is a literal compared without regard to the case of a
// to z. Both ends of the text are anchored.
#pragma once

#include <bitset>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

class InvalidPatternError : public std::runtime_error {
 public:
  InvalidPatternError(std::string message, std::size_t position)
      : std::runtime_error(std::move(message)), position_(position) {}
  // 1-based position of the code unit at which the fault was found.
  std::size_t Position() const { return position_; }

 private:
  std::size_t position_;
};

class TMask {
 public:
  // A pattern may hold at most this many skip elements, the end element counted.
  static constexpr int kMaxSkipElements = 30;

  // Throws InvalidPatternError with "'<pattern>' is an invalid mask at (<position>)".
  explicit TMask(std::u16string_view maskValue);

  bool Matches(std::u16string_view text) const;
  // The same answer for a text of ASCII bytes alone, whose UTF-16 code units are its bytes.
  bool MatchesAscii(std::string_view text) const;
  // A file name or path in UTF-8, as a name is matched: the same answer as Matches gives for
  // the text converted to UTF-16 (bytes that start no valid sequence as U+FFFD). Most texts
  // are turned away by the pattern's literal ends alone, compared on the bytes.
  bool MatchesUtf8(std::string_view text) const;
  // A candidate in UTF-8 (a lone surrogate written as its own three bytes kept as itself),
  // trimmed and lower-cased as both sides of a match are, then matched.
  bool MatchesCandidate(std::string_view text) const;
  // True when every text matches (a pattern of "*" and of "?" after a "*"), so that a caller
  // need not prepare the text at all.
  bool MatchesEverything() const { return elements_.size() == 1 && elements_.front().skip; }

 private:
  enum class Kind : std::uint8_t { Literal, Any, Set, Pair, End };
  struct Element {
    Kind kind;
    bool skip = false;      // the element may begin any number of code units later
    bool negated = false;   // for a set
    char16_t first = 0;     // literal (A to Z for letters), or a pair's first code unit
    char16_t second = 0;    // a pair's second code unit
    std::uint32_t set = 0;  // index into sets_
  };

  template <typename Char>
  bool MatchesText(std::basic_string_view<Char> text) const;
  template <typename Char>
  bool Fits(const Element& element, std::basic_string_view<Char> text, std::size_t at) const;
  static std::size_t Width(const Element& element);
  void NoteLiteralEnds();
  bool LiteralEndsFit(std::string_view text) const;

  std::vector<Element> elements_;
  // The ASCII literals every match begins and ends with (A to Z for letters): a byte of the
  // text that is not ASCII decodes to a code unit above 0x7F, which no ASCII literal equals,
  // so the text's bytes can be held against them without decoding it.
  std::string literalPrefix_;
  std::string literalSuffix_;
  std::vector<std::bitset<256>> sets_;
};

}  // namespace tessaly
