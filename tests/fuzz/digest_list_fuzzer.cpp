// Any bytes as a digest list: first as the file's bytes, through the decoding (gzip, UTF-16,
// the refusal of binary data) and the reader, then straight to the reader, so that text the
// decoding refuses still reaches every form's reading. Each must end in a list or a problem
// that says why, without reading out of bounds, crashing or hanging.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fileinfo/digest_list.h"
#include "fileinfo/digest_list_decoding.h"

namespace {

// Far below the program's bound, so that a small input that inflates a long way stops well
// inside the fuzzer's memory limit.
constexpr std::uint64_t kMostDecompressedBytes = std::uint64_t{64} << 20;

// A faulty line the reader names lies inside the text: lines end with a line end, or records
// with a NUL.
void Read(std::string_view text) {
  const tessaly::DigestListParse parse = tessaly::ParseDigestList(text);
  if (!parse.Failed()) return;
  std::size_t lineEnds = 0, nuls = 0;
  for (const char c : text) {
    lineEnds += c == '\n';
    nuls += c == '\0';
  }
  if (parse.badLine > std::max(lineEnds, nuls) + 1) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string content(bytes);
  std::string problem;
  if (tessaly::DecodeDigestList(content, problem, kMostDecompressedBytes)) {
    if (!problem.empty()) std::abort();
    Read(content);
  } else if (problem.empty()) {
    std::abort();  // a refusal always says why
  }
  Read(bytes);
  return 0;
}
