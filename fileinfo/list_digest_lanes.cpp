#include "fileinfo/list_digest_lanes.h"

namespace tessaly {

ListDigestLanes::ListDigestLanes(DigestSet kinds, LaneEngine engine) {
  if (kinds.md5) md5_.emplace(engine);
  if (kinds.sha1) sha1_.emplace(engine);
  if (kinds.sha256) {
    for (std::optional<Sha256>& stream : sha256_) stream.emplace();
  }
}

void ListDigestLanes::Start(std::size_t lane) {
  if (md5_) md5_->Start(lane);
  if (sha1_) sha1_->Start(lane);
  if (sha256_[lane]) sha256_[lane]->Start();
}

void ListDigestLanes::Abandon(std::size_t lane) {
  if (md5_) md5_->Abandon(lane);
  if (sha1_) sha1_->Abandon(lane);
  if (sha256_[lane]) sha256_[lane]->Start();  // forgets, and wipes, what it was fed
}

// The one stream takes the whole run at once, while it is fresh in the cache.
void ListDigestLanes::Supply(std::size_t lane, const void* data, std::size_t count) {
  if (md5_) md5_->Supply(lane, data, count);
  if (sha1_) sha1_->Supply(lane, data, count);
  if (sha256_[lane]) sha256_[lane]->Feed(data, count);
}

// How far Advance goes depends only on the lengths of the runs the lanes were given, never
// on their bytes; the MD5 and SHA-1 lanes, given the same runs at the same times, always
// come back with the same lanes hungry.
std::uint32_t ListDigestLanes::Advance() {
  std::uint32_t hungry = 0;
  if (md5_) hungry = md5_->Advance();
  if (sha1_) hungry = sha1_->Advance();
  return hungry;
}

FileDigests ListDigestLanes::Finish(std::size_t lane) {
  FileDigests digests;
  if (md5_) digests.md5 = md5_->Finish(lane);
  if (sha1_) digests.sha1 = sha1_->Finish(lane);
  if (sha256_[lane]) digests.sha256 = sha256_[lane]->Finish();
  return digests;
}

}  // namespace tessaly
