// The forms of one line of a plain digest list, each read on its own: the checksum tools'
// output, the BSD form and "digest;description".
#pragma once

#include <string>
#include <string_view>

namespace tessaly {

struct ListLine {
  enum class Form { Skipped, Digest, NotADigest, Unsupported };
  Form form = Form::NotADigest;
  std::string_view hex;         // the digest's digits (Digest)
  std::string description;      // the file name or description the line gives, if any
  std::string unsupportedKind;  // the kind of digest that cannot be looked for (Unsupported)
};

// A blank line or a "#" comment is Skipped.
ListLine ReadListLine(std::string_view line);

}  // namespace tessaly
