#include "fileinfo/side_by_side_digests.h"

#include "fileinfo/hex_text.h"
#include "fileinfo/lane_reader.h"
#include "fileinfo/list_digest_lanes.h"
#include "fileinfo/md5_lanes.h"
#include "fileinfo/sha1_lanes.h"

namespace tessaly {

namespace {

template <typename Lanes>
void DigestTextsSideBySide(DigestQueue& queue, std::stop_token stop) {
  Lanes lanes;
  const auto textOf = [](const typename Lanes::Digest& digest) { return UpperHex(digest); };
  LaneReader(queue, lanes, textOf, std::move(stop)).Run();
}

}  // namespace

void DigestMd5SideBySide(DigestQueue& queue, std::stop_token stop) {
  DigestTextsSideBySide<Md5Lanes>(queue, std::move(stop));
}

void DigestSha1SideBySide(DigestQueue& queue, std::stop_token stop) {
  DigestTextsSideBySide<Sha1Lanes>(queue, std::move(stop));
}

bool KindsPaySideBySide(DigestSet kinds) {
  // The lanes carry no SHA-512: a list that holds one is read one file at a time.
  if (kinds.sha512) return false;
  if (kinds.md5 && !Md5Lanes::VectorLanesAvailable()) return false;
  if (kinds.sha1 && !Sha1Lanes::VectorLanesAvailable()) return false;
  return kinds.md5 || kinds.sha1;
}

namespace {

const char* EngineName(LaneEngine engine) {
  switch (engine) {
    case LaneEngine::Avx2:
      return "avx2";
    case LaneEngine::Avx512:
      return "avx512";
    case LaneEngine::ShaInstructions:
      return "sha";
    default:
      return "plain";
  }
}

}  // namespace

std::string ChosenLaneEngines() {
  const std::string md5 =
      Md5Lanes::VectorLanesAvailable() ? EngineName(Md5Lanes().ChosenEngine()) : "none";
  const std::string sha1 =
      Sha1Lanes::VectorLanesAvailable() ? EngineName(Sha1Lanes().ChosenEngine()) : "none";
  return "md5=" + md5 + " sha1=" + sha1;
}

void DigestKindsSideBySide(DigestQueue& queue, DigestSet kinds,
                           const std::function<std::string(const FileDigests&)>& textOf,
                           std::stop_token stop) {
  ListDigestLanes lanes(kinds);
  LaneReader(queue, lanes, textOf, std::move(stop)).Run();
}

}  // namespace tessaly
