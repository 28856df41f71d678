/*
 * Loads a digest list into a matcher and looks files up in it. LoadDigestList reads the bytes,
 * decodes them, parses the text and hands the parsed list to a DigestListMatcher, stopping at the
 * first step that fails with `error` set and no matcher. The matcher then works in three ways: one
 * file by location, bytes fed piece by piece, or several files from a queue. Each computes just
 * the kinds the list holds and ends in the list's own MatchedDigest.
 */
#include "fileinfo/digest_list_matcher.h"

#include "fileinfo/digest_list_decoding.h"
#include "fileinfo/file_hashes.h"
#include "fileinfo/side_by_side_digests.h"
#include "platform/whole_file.h"

namespace tessaly {

Reading<std::string> DigestListMatcher::MatchedDigest(const platform::FileLocation& file,
                                                      std::stop_token stop) const {
  Reading<std::string> reading;
  const DigestSet kinds = list_.KindsPresent();
  if (!kinds.Any() || stop.stop_requested()) return reading;
  // On failure the value stays empty and `reading.failure` carries what ComputeFileDigests
  // reported.
  const std::optional<FileDigests> digests =
      ComputeFileDigests(file, kinds, stop, &reading.failure);
  if (digests) reading.value = list_.MatchedDigest(*digests);
  return reading;
}

namespace {

// The digests of the kinds on the list, fed piece by piece.
class ListDigestFeed final : public DigestFeed {
 public:
  ListDigestFeed(const DigestList& list, DigestSet kinds) : list_(list) {
    if (kinds.md5) md5_.emplace();
    if (kinds.sha1) sha1_.emplace();
    if (kinds.sha256) sha256_.emplace();
    if (kinds.sha512) sha512_.emplace();
  }
  void Feed(const std::uint8_t* bytes, std::size_t count) override {
    if (md5_) md5_->Feed(bytes, count);
    if (sha1_) sha1_->Feed(bytes, count);
    if (sha256_) sha256_->Feed(bytes, count);
    if (sha512_) sha512_->Feed(bytes, count);
  }
  std::string MatchedDigest() override {
    FileDigests digests;
    if (md5_) digests.md5 = md5_->Finish();
    if (sha1_) digests.sha1 = sha1_->Finish();
    if (sha256_) digests.sha256 = sha256_->Finish();
    if (sha512_) digests.sha512 = sha512_->Finish();
    return list_.MatchedDigest(digests);
  }

 private:
  // Borrowed from the matcher, which must outlive the feed.
  const DigestList& list_;
  std::optional<Md5> md5_;
  std::optional<Sha1> sha1_;
  std::optional<Sha256> sha256_;
  std::optional<platform::Sha512Digest> sha512_;
};

}  // namespace

// Null when the list holds no digest kind, so callers must check before feeding.
std::unique_ptr<DigestFeed> DigestListMatcher::StartFeed() const {
  const DigestSet kinds = list_.KindsPresent();
  if (!kinds.Any()) return nullptr;
  return std::make_unique<ListDigestFeed>(list_, kinds);
}

FileInfoOperations::SideBySideDigests DigestListMatcher::SideBySide() const {
  const DigestSet kinds = list_.KindsPresent();
  // An empty function tells the caller to take another way; test it before calling.
  if (!KindsPaySideBySide(kinds)) return {};
  // Captures `this`, not a copy of the list: the matcher must live as long as the returned
  // function.
  return [this, kinds](DigestQueue& queue, std::stop_token stop) {
    DigestKindsSideBySide(
        queue, kinds, [this](const FileDigests& digests) { return list_.MatchedDigest(digests); },
        std::move(stop));
  };
}

LoadedDigestList LoadDigestList(const std::string& path, std::size_t maxBytes) {
  LoadedDigestList loaded;
  std::string content;
  std::string reason;
  const bool read = path == "-" ? platform::ReadStandardInput(content, reason, maxBytes)
                                : platform::ReadWholeFile(path, content, reason, maxBytes);
  if (!read && reason == platform::kMoreThanAllowed) {
    loaded.error = "cannot read the digest list " + path + ": larger than the " +
                   std::to_string(maxBytes) + " bytes a list may take in memory";
    return loaded;
  }
  if (!read) {
    loaded.error = "cannot read the digest list " + path + ": " + reason;
    return loaded;
  }
  // `maxBytes` bounds the bytes as read; decompressed text has its own bound, DecodeDigestList's
  // default.
  if (!DecodeDigestList(content, reason)) {
    loaded.error = path + ": " + reason;
    return loaded;
  }
  DigestListParse parse = ParseDigestList(content);
  if (parse.Failed()) {
    const std::string where =
        parse.badLine != 0 ? path + ":" + std::to_string(parse.badLine) : path;
    loaded.error = where + ": " + parse.problem;
    return loaded;
  }
  // Kept for a list without a digest too: what it passed over says why it has none.
  loaded.counts = std::move(parse.counts);
  if (parse.list.Size() == 0) {
    loaded.error = "no digests in " + path;
    return loaded;
  }
  // Counted before the next statement moves the list away.
  loaded.digests = parse.list.Size();
  loaded.matcher = std::make_shared<DigestListMatcher>(std::move(parse.list));
  return loaded;
}

}  // namespace tessaly
