#include "scan/text_folding.h"

namespace tessaly {

std::u16string LowerCasedAscii(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  }
  return out;
}

std::u16string FoldedForMatching(std::u16string_view text) {
  return LowerCasedAscii(Trimmed(text));
}

}  // namespace tessaly
