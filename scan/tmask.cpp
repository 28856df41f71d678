#include "scan/tmask.h"

#include "scan/text_folding.h"
#include "scan/unicode_text.h"

namespace tessaly {

namespace {

char16_t UpperAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? c - 32 : c; }
bool IsSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }
char16_t CodeUnit(char16_t c) { return c; }
char16_t CodeUnit(char c) { return static_cast<unsigned char>(c); }

[[noreturn]] void Fail(std::u16string_view mask, std::size_t position) {
  throw InvalidPatternError(
      "'" + Utf16ToUtf8(mask) + "' is an invalid mask at (" + std::to_string(position) + ")",
      position);
}

// Adds the codes `first` to `last` as the set keeps them, by their low eight bits, so a range
// 256 codes wide or wider takes in every member; at most 256 steps, whatever the width.
void AddRange(std::bitset<256>& members, std::uint32_t first, std::uint32_t last) {
  if (first > last) return;
  if (last - first >= 255) {
    members.set();
    return;
  }
  for (std::uint32_t code = first; code <= last; ++code) members.set(code % 256);
}

}  // namespace

TMask::TMask(std::u16string_view mask) {
  bool skipPending = false;
  int skipElements = 0;
  const std::size_t n = mask.size();

  // `lastIndex` is the 0-based index of the last code unit that went into the element.
  auto add = [&](Element element, std::size_t lastIndex) {
    element.skip = skipPending;
    skipPending = false;
    if (element.skip && ++skipElements > kMaxSkipElements) Fail(mask, lastIndex + 1);
    elements_.push_back(element);
  };

  std::size_t i = 0;
  while (i < n) {
    const char16_t c = mask[i];
    if (c == u'*') {
      skipPending = true;
      ++i;
    } else if (c == u'?') {
      if (!skipPending) add(Element{Kind::Any}, i);
      ++i;
    } else if (c == u'[') {
      std::bitset<256> members;
      std::size_t j = i + 1;
      const bool negated = j < n && mask[j] == u'!';
      if (negated) ++j;
      bool hasSingle = false;
      std::uint32_t lastSingle = 0;
      for (;;) {
        if (j >= n) Fail(mask, n + 1);
        const char16_t m = mask[j];
        if (m == u']') {
          if (!hasSingle) Fail(mask, j + 1);
          break;
        }
        if (IsSurrogate(m)) {
          j += 2;  // the pair is passed over and adds nothing
        } else if (m == u'-') {
          if (!hasSingle) Fail(mask, j + 1);
          if (++j >= n) Fail(mask, n + 1);
          AddRange(members, lastSingle, UpperAscii(mask[j]));
          ++j;
        } else {
          lastSingle = UpperAscii(m);
          members.set(lastSingle % 256);
          hasSingle = true;
          ++j;
        }
      }
      Element element{Kind::Set};
      element.negated = negated;
      element.set = static_cast<std::uint32_t>(sets_.size());
      sets_.push_back(members);
      add(element, j);
      i = j + 1;
    } else if (IsSurrogate(c) && i + 1 < n) {
      Element element{Kind::Pair};
      element.first = c;
      element.second = mask[i + 1];
      add(element, i + 1);
      i += 2;
    } else {
      // A lone surrogate at the very end is taken as a literal of its own.
      Element element{Kind::Literal};
      element.first = UpperAscii(c);
      add(element, i);
      ++i;
    }
  }
  add(Element{Kind::End}, n);
  NoteLiteralEnds();
}

// Every element covers a fixed number of code units, so the run of elements after the last
// skip (the end element's run) lies against the text's end, and the run before the first skip
// against its start.
void TMask::NoteLiteralEnds() {
  const auto asciiLiteral = [](const Element& element) {
    return element.kind == Kind::Literal && element.first < 0x80;
  };
  for (const Element& element : elements_) {
    if (element.skip || !asciiLiteral(element)) break;
    literalPrefix_.push_back(static_cast<char>(element.first));
  }
  if (elements_.back().skip) return;
  for (std::size_t e = elements_.size() - 1; e-- > 0;) {
    if (!asciiLiteral(elements_[e])) break;
    literalSuffix_.insert(literalSuffix_.begin(), static_cast<char>(elements_[e].first));
    if (elements_[e].skip) break;
  }
}

bool TMask::LiteralEndsFit(std::string_view text) const {
  if (text.size() < literalPrefix_.size() || text.size() < literalSuffix_.size()) return false;
  for (std::size_t i = 0; i < literalPrefix_.size(); ++i) {
    if (UpperAscii(CodeUnit(text[i])) != static_cast<char16_t>(literalPrefix_[i])) return false;
  }
  const std::size_t tail = text.size() - literalSuffix_.size();
  for (std::size_t i = 0; i < literalSuffix_.size(); ++i) {
    if (UpperAscii(CodeUnit(text[tail + i])) != static_cast<char16_t>(literalSuffix_[i])) {
      return false;
    }
  }
  return true;
}

std::size_t TMask::Width(const Element& element) {
  switch (element.kind) {
    case Kind::Pair:
      return 2;
    case Kind::End:
      return 0;
    default:
      return 1;
  }
}

template <typename Char>
bool TMask::Fits(const Element& element, std::basic_string_view<Char> text, std::size_t at) const {
  switch (element.kind) {
    case Kind::Literal:
      return at < text.size() && UpperAscii(CodeUnit(text[at])) == element.first;
    case Kind::Any:
      return at < text.size();
    case Kind::Set: {
      if (at >= text.size()) return false;
      const char16_t c = UpperAscii(CodeUnit(text[at]));
      const bool member = c <= 0xFF && sets_[element.set].test(c);
      return member != element.negated;
    }
    case Kind::Pair:
      return at + 1 < text.size() && CodeUnit(text[at]) == element.first &&
             CodeUnit(text[at + 1]) == element.second;
    case Kind::End:
      return at == text.size();
  }
  return false;
}

// Every element covers a fixed number of code units, so placing each run of elements that
// follows a skip at its leftmost fit is never worse than a later fit: on a mismatch only the
// latest skip needs to move on, one code unit at a time.
bool TMask::Matches(std::u16string_view text) const { return MatchesText(text); }

bool TMask::MatchesAscii(std::string_view text) const { return MatchesText(text); }

bool TMask::MatchesUtf8(std::string_view text) const {
  if (MatchesEverything()) return true;
  if (!LiteralEndsFit(text)) return false;
  if (IsAscii(text)) return MatchesAscii(text);
  return Matches(Utf8ToUtf16(text));
}

bool TMask::MatchesCandidate(std::string_view text) const {
  if (MatchesEverything()) return true;
  return Matches(FoldedForMatching(platform::Utf8ToUtf16(text, platform::LoneSurrogates::Keep)));
}

template <typename Char>
bool TMask::MatchesText(std::basic_string_view<Char> text) const {
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t e = 0, at = 0;
  std::size_t resumeElement = kNone, resumeAt = 0;
  bool enteringSkip = true;  // false right after resuming at a skip element
  for (;;) {
    const Element& element = elements_[e];
    if (element.skip && enteringSkip) {
      resumeElement = e;
      resumeAt = at;
    }
    enteringSkip = true;
    if (Fits(element, text, at)) {
      if (element.kind == Kind::End) return true;
      at += Width(element);
      ++e;
      continue;
    }
    if (resumeElement == kNone || resumeAt >= text.size()) return false;
    e = resumeElement;
    at = ++resumeAt;
    enteringSkip = false;
  }
}

}  // namespace tessaly
