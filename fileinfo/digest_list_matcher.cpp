#include "fileinfo/digest_list_matcher.h"

#include "platform/whole_file.h"

namespace tessaly {

std::string DigestListMatcher::MatchedDigest(const platform::FileLocation& file) const {
  const DigestSet kinds = list_.KindsPresent();
  if (!kinds.Any() || DigestSignalStands()) return "";
  const std::optional<FileDigests> digests = ComputeFileDigests(file, kinds);
  return digests ? list_.MatchedDigest(*digests) : "";
}

LoadedDigestList LoadDigestList(const std::string& path) {
  LoadedDigestList loaded;
  std::string content;
  std::string reason;
  if (!platform::ReadWholeFile(path, content, reason)) {
    loaded.error = "cannot read the digest list " + path + ": " + reason;
    return loaded;
  }
  DigestListParse parse = ParseDigestList(content);
  if (parse.badLine != 0) {
    loaded.error = path + ":" + std::to_string(parse.badLine) + ": not a digest";
    return loaded;
  }
  loaded.matcher = std::make_shared<DigestListMatcher>(std::move(parse.list));
  return loaded;
}

}  // namespace tessaly
