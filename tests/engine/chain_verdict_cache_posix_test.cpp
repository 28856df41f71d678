// The trust store's verdicts on chains: kept under the certificates' bytes and the signer's
// place, for no longer than they may hold, and within their bound.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/posix/chain_verdict_cache.h"

namespace tessaly {
namespace {

using platform::ChainKey;
using platform::ChainVerdict;
using platform::ChainVerdictCache;
using Bytes = std::vector<std::uint8_t>;
using Spans = std::vector<std::span<const std::uint8_t>>;

TEST(ChainVerdictCache, KeysTellCertificatesApartByTheirBytesBordersAndSigner) {
  const Bytes abc = {1, 2, 3};
  const Bytes ab = {1, 2}, c = {3}, a = {1}, bc = {2, 3};
  const std::string whole = ChainKey(Spans{abc}, 0);
  const std::string split = ChainKey(Spans{ab, c}, 0);
  EXPECT_NE(whole, split);
  EXPECT_NE(split, ChainKey(Spans{a, bc}, 0));
  EXPECT_NE(split, ChainKey(Spans{ab, c}, 1));
  EXPECT_NE(split, ChainKey(Spans{c, ab}, 0));
  EXPECT_EQ(split, ChainKey(Spans{Bytes{1, 2}, Bytes{3}}, 0));
}

TEST(ChainVerdictCache, VerdictHoldsUntilItsTimeAndAMinuteAtMost) {
  ChainVerdictCache cache(8);
  const std::time_t now = 1'000'000;
  cache.Keep("trusted", ChainVerdict::Trusted, now, now + 10);
  cache.Keep("untrusted", ChainVerdict::Untrusted, now, now + 1'000'000);
  EXPECT_EQ(cache.Find("trusted", now), ChainVerdict::Trusted);
  EXPECT_EQ(cache.Find("trusted", now + 9), ChainVerdict::Trusted);
  EXPECT_FALSE(cache.Find("trusted", now + 10));
  EXPECT_EQ(cache.Find("untrusted", now + ChainVerdictCache::kLifetime - 1),
            ChainVerdict::Untrusted);
  EXPECT_FALSE(cache.Find("untrusted", now + ChainVerdictCache::kLifetime));
  EXPECT_FALSE(cache.Find("never kept", now));
  // A verdict that holds no longer is not kept at all.
  cache.Keep("expired", ChainVerdict::Trusted, now, now);
  EXPECT_EQ(cache.Entries(), 2u);
}

TEST(ChainVerdictCache, FullCacheLetsRunOutVerdictsGoFirstAndThenAll) {
  ChainVerdictCache cache(2);
  const std::time_t now = 5'000;
  cache.Keep("short", ChainVerdict::Trusted, now, now + 1);
  cache.Keep("long", ChainVerdict::Trusted, now, now + 30);
  cache.Keep("later", ChainVerdict::Untrusted, now + 2, now + 40);
  EXPECT_EQ(cache.Entries(), 2u);
  EXPECT_EQ(cache.Find("long", now + 2), ChainVerdict::Trusted);
  EXPECT_EQ(cache.Find("later", now + 2), ChainVerdict::Untrusted);
  // None has run out: all go, and the new one stays alone.
  cache.Keep("newest", ChainVerdict::Trusted, now + 3, now + 40);
  EXPECT_EQ(cache.Entries(), 1u);
  EXPECT_EQ(cache.Find("newest", now + 3), ChainVerdict::Trusted);
  // Keeping a key again replaces its verdict without growing.
  cache.Keep("newest", ChainVerdict::Untrusted, now + 4, now + 40);
  EXPECT_EQ(cache.Entries(), 1u);
  EXPECT_EQ(cache.Find("newest", now + 4), ChainVerdict::Untrusted);
}

}  // namespace
}  // namespace tessaly
