// Every block function the digests can run (plain, SHA instructions, vector lanes) over the
// same messages, compared with the plain code: every length from 0 to 200 bytes (all block
// edges of the last blocks), and messages of a few MiB, fed in runs of several sizes. The
// lane paths get many messages at once, of different lengths, so that lanes end at different
// times and are started again on the next message while the others go on. A path this
// processor lacks (or TESSALY_DIGEST_VECTORS turns off) is skipped with the reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fileinfo/hex_text.h"
#include "fileinfo/list_digest_lanes.h"
#include "fileinfo/md5.h"
#include "fileinfo/md5_lanes.h"
#include "fileinfo/sha1.h"
#include "fileinfo/sha1_lanes.h"
#include "fileinfo/sha256.h"
#include "row_name.h"

namespace tessaly {
namespace {

using Digests = std::vector<std::string>;

// Bytes that differ from block to block and from message to message, so a block read from
// the wrong lane, fed twice or skipped shows.
std::string Patterned(std::size_t size, std::size_t seed) {
  std::string data(size, '\0');
  for (std::size_t i = 0; i < size; ++i) {
    data[i] = static_cast<char>((i * 131 + i / 251 + seed * 17) & 0xFF);
  }
  return data;
}

std::vector<std::string> Messages() {
  std::vector<std::string> messages;
  for (std::size_t size = 0; size <= 200; ++size) messages.push_back(Patterned(size, size));
  // Large ones among small ones: the lanes that hold them go on while the others turn over.
  const std::size_t mib = 1048576;
  for (const std::size_t size : {3 * mib + 5, mib - 1, 2 * mib + 64, 4 * mib + 127}) {
    messages.insert(messages.begin() + static_cast<std::ptrdiff_t>(messages.size() / 3 * 2),
                    Patterned(size, size % 97));
  }
  return messages;
}

template <typename Digest, typename... Engine>
Digests OneByOne(const std::vector<std::string>& messages, std::size_t runSize, Engine... engine) {
  Digests digests;
  for (const std::string& m : messages) {
    Digest digest(engine...);
    for (std::size_t at = 0; at < m.size(); at += runSize) {
      digest.Feed(m.data() + at, std::min(runSize, m.size() - at));
    }
    digests.push_back(UpperHex(digest.Finish()));
  }
  return digests;
}

// A list's lanes computing every kind it can hold, to hold them all to the plain code at once.
class EveryKindLanes : public ListDigestLanes {
 public:
  explicit EveryKindLanes(LaneEngine engine)
      : ListDigestLanes({.md5 = true, .sha1 = true, .sha256 = true}, engine) {}
};

std::string DigestText(const FileDigests& digests) {
  return UpperHex(*digests.md5) + " " + UpperHex(*digests.sha1) + " " + UpperHex(*digests.sha256);
}

template <typename Digest>
std::string DigestText(const Digest& digest) {
  return UpperHex(digest);
}

Digests EveryKindOneByOne(const std::vector<std::string>& messages, std::size_t runSize) {
  const Digests md5 = OneByOne<Md5>(messages, runSize);
  const Digests sha1 = OneByOne<Sha1>(messages, runSize, ShaEngine::Portable);
  const Digests sha256 = OneByOne<Sha256>(messages, runSize, ShaEngine::Portable);
  Digests joined;
  for (std::size_t i = 0; i < messages.size(); ++i) {
    joined.push_back(md5[i] + " " + sha1[i] + " " + sha256[i]);
  }
  return joined;
}

// As a reader of many files would drive the lanes: each lane takes the next message when its
// own ends, and gets its next run whenever it has used the last.
template <typename Lanes>
Digests InLanes(LaneEngine engine, const std::vector<std::string>& messages, std::size_t runSize) {
  Lanes lanes(engine);
  Digests digests(messages.size());
  struct Slot {
    std::size_t message;
    std::size_t offset;
  };
  std::array<std::optional<Slot>, Lanes::kLaneCount> slots;
  std::size_t next = 0;
  const auto feed = [&](std::size_t lane) {
    for (;;) {
      if (!slots[lane]) {
        if (next == messages.size()) return;
        slots[lane] = Slot{next++, 0};
        lanes.Start(lane);
      }
      Slot& slot = *slots[lane];
      const std::string& m = messages[slot.message];
      if (slot.offset < m.size()) {
        const std::size_t count = std::min(runSize, m.size() - slot.offset);
        lanes.Supply(lane, m.data() + slot.offset, count);
        slot.offset += count;
        return;
      }
      digests[slot.message] = DigestText(lanes.Finish(lane));
      slots[lane].reset();
    }
  };
  for (std::size_t lane = 0; lane < Lanes::kLaneCount; ++lane) feed(lane);
  for (;;) {
    const std::uint32_t hungry = lanes.Advance();
    if (hungry == 0) break;
    for (std::size_t lane = 0; lane < Lanes::kLaneCount; ++lane) {
      if ((hungry & (1u << lane)) != 0) feed(lane);
    }
  }
  return digests;
}

struct DigestPath {
  std::string name;
  std::function<bool()> available;  // the processor has it, and the environment allows it
  std::function<Digests(const std::vector<std::string>&, std::size_t)> digests;
  std::function<Digests(const std::vector<std::string>&, std::size_t)> plain;
};

class DigestPaths : public ::testing::TestWithParam<DigestPath> {};

TEST_P(DigestPaths, GiveThePlainDigestsOfEveryMessage) {
  const DigestPath& path = GetParam();
  if (!path.available()) {
    GTEST_SKIP() << path.name
                 << ": this processor lacks the instructions, or TESSALY_DIGEST_VECTORS "
                    "turns them off";
  }
  const std::vector<std::string> messages = Messages();
  const Digests expected = path.plain(messages, messages.back().size() + 1);
  for (const std::size_t runSize : {1u, 7u, 64u, 200u, 32768u, 1048576u}) {
    // Runs of a byte or a few take long over MiB; the short messages show those edges.
    std::vector<std::string> chosen = messages;
    Digests wanted = expected;
    if (runSize < 64) {
      for (std::size_t i = chosen.size(); i-- > 0;) {
        if (chosen[i].size() > 200) {
          chosen.erase(chosen.begin() + static_cast<std::ptrdiff_t>(i));
          wanted.erase(wanted.begin() + static_cast<std::ptrdiff_t>(i));
        }
      }
    }
    const Digests got = path.digests(chosen, runSize);
    ASSERT_EQ(got.size(), wanted.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i], wanted[i]) << chosen[i].size() << " bytes in runs of " << runSize;
    }
  }
}

const auto always = [] { return true; };

INSTANTIATE_TEST_SUITE_P(
    Table, DigestPaths,
    ::testing::Values(
        DigestPath{"md5_lanes_plain", always,
                   [](const auto& m, std::size_t run) {
                     return InLanes<Md5Lanes>(LaneEngine::Plain, m, run);
                   },
                   [](const auto& m, std::size_t run) { return OneByOne<Md5>(m, run); }},
        DigestPath{"md5_lanes_avx2", [] { return Md5Lanes::EngineAvailable(LaneEngine::Avx2); },
                   [](const auto& m, std::size_t run) {
                     return InLanes<Md5Lanes>(LaneEngine::Avx2, m, run);
                   },
                   [](const auto& m, std::size_t run) { return OneByOne<Md5>(m, run); }},
        DigestPath{"md5_lanes_avx512", [] { return Md5Lanes::EngineAvailable(LaneEngine::Avx512); },
                   [](const auto& m, std::size_t run) {
                     return InLanes<Md5Lanes>(LaneEngine::Avx512, m, run);
                   },
                   [](const auto& m, std::size_t run) { return OneByOne<Md5>(m, run); }},
        DigestPath{"sha1_lanes_plain", always,
                   [](const auto& m, std::size_t run) {
                     return InLanes<Sha1Lanes>(LaneEngine::Plain, m, run);
                   },
                   [](const auto& m, std::size_t run) {
                     return OneByOne<Sha1>(m, run, ShaEngine::Portable);
                   }},
        DigestPath{"sha1_lanes_avx2", [] { return Sha1Lanes::EngineAvailable(LaneEngine::Avx2); },
                   [](const auto& m, std::size_t run) {
                     return InLanes<Sha1Lanes>(LaneEngine::Avx2, m, run);
                   },
                   [](const auto& m, std::size_t run) {
                     return OneByOne<Sha1>(m, run, ShaEngine::Portable);
                   }},
        DigestPath{"sha1_lanes_sha_instructions",
                   [] { return Sha1Lanes::EngineAvailable(LaneEngine::ShaInstructions); },
                   [](const auto& m, std::size_t run) {
                     return InLanes<Sha1Lanes>(LaneEngine::ShaInstructions, m, run);
                   },
                   [](const auto& m, std::size_t run) {
                     return OneByOne<Sha1>(m, run, ShaEngine::Portable);
                   }},
        // MD5 and SHA-1 lanes fed the same runs, and SHA-256 one stream per lane. Asked for
        // the SHA instructions, the MD5 lanes, which have none, run plain beside them.
        DigestPath{"every_kind_lanes_plain", always,
                   [](const auto& m, std::size_t run) {
                     return InLanes<EveryKindLanes>(LaneEngine::Plain, m, run);
                   },
                   EveryKindOneByOne},
        DigestPath{"every_kind_lanes_avx2",
                   [] { return Md5Lanes::EngineAvailable(LaneEngine::Avx2); },
                   [](const auto& m, std::size_t run) {
                     return InLanes<EveryKindLanes>(LaneEngine::Avx2, m, run);
                   },
                   EveryKindOneByOne},
        DigestPath{"every_kind_lanes_avx512",
                   [] { return Md5Lanes::EngineAvailable(LaneEngine::Avx512); },
                   [](const auto& m, std::size_t run) {
                     return InLanes<EveryKindLanes>(LaneEngine::Avx512, m, run);
                   },
                   EveryKindOneByOne},
        DigestPath{"every_kind_lanes_sha_instructions",
                   [] { return Sha1Lanes::EngineAvailable(LaneEngine::ShaInstructions); },
                   [](const auto& m, std::size_t run) {
                     return InLanes<EveryKindLanes>(LaneEngine::ShaInstructions, m, run);
                   },
                   EveryKindOneByOne},
        DigestPath{"sha1_sha_instructions", ShaInstructionsAvailable,
                   [](const auto& m, std::size_t run) {
                     return OneByOne<Sha1>(m, run, ShaEngine::ShaInstructions);
                   },
                   [](const auto& m, std::size_t run) {
                     return OneByOne<Sha1>(m, run, ShaEngine::Portable);
                   }},
        DigestPath{"sha256_sha_instructions", ShaInstructionsAvailable,
                   [](const auto& m, std::size_t run) {
                     return OneByOne<Sha256>(m, run, ShaEngine::ShaInstructions);
                   },
                   [](const auto& m, std::size_t run) {
                     return OneByOne<Sha256>(m, run, ShaEngine::Portable);
                   }}),
    testing::RowName());

// The plain code itself is held to the standard, by digest_algorithms_test; here the lanes
// also meet the standard's own vectors, so that a fault shared with the plain code shows.
struct StandardVector {
  std::string input;
  const char* md5;
  const char* sha1;
};

const StandardVector kStandardVectors[] = {
    {"", "D41D8CD98F00B204E9800998ECF8427E", "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},
    {"a", "0CC175B9C0F1B6A831C399E269772661", "86F7E437FAA5A7FCE15D1DDCB9EAEAEA377667B8"},
    {"abc", "900150983CD24FB0D6963F7D28E17F72", "A9993E364706816ABA3E25717850C26C9CD0D89D"},
    {"message digest", "F96B697D7CB7938D525A2F31AAF161D0",
     "C12252CEDA8BE8994D5FA0290A47231C1D16AAE3"},
    {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B",
     "32D10C7B8CF96570CA04CE37F2A19D84240D3A89"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57EDF4A22BE3C955AC49DA2E2107B67A", "50ABF5706A150990A08B2C5EA40FA0E585554732"},
    {std::string(1000000, 'a'), "7707D6AE4E027C70EEA2A935C2296F21",
     "34AA973CD4C4DAA4F61EEB2BDBAD27316534016F"},
    {std::string(56, 'a'), "3B0C8AC703F828B04C6C197006D17218",
     "C2DB330F6083854C99D4B5BFB6E8F29F201BE699"},
    {std::string(64, 'a'), "014842D480B571495A4A0363793F7367",
     "0098BA824B5C16427BD7A1122A5A442A25EC644D"},
};

template <typename Lanes>
void ExpectStandardVectorsInEveryLane(const char* StandardVector::*expected) {
  std::vector<std::string> messages;
  for (const StandardVector& v : kStandardVectors) messages.push_back(v.input);
  const Digests digests = InLanes<Lanes>(LaneEngine::Automatic, messages, 4096);
  for (std::size_t i = 0; i < messages.size(); ++i) {
    EXPECT_EQ(digests[i], kStandardVectors[i].*expected) << messages[i].size() << " bytes";
  }
}

TEST(Md5Lanes, StandardVectorsInEveryLane) {
  ExpectStandardVectorsInEveryLane<Md5Lanes>(&StandardVector::md5);
}

TEST(Sha1Lanes, StandardVectorsInEveryLane) {
  ExpectStandardVectorsInEveryLane<Sha1Lanes>(&StandardVector::sha1);
}

// Each engine asked for runs where the processor has it, and gives way to the plain code where
// it does not (MD5 has no SHA instructions anywhere); Automatic takes lanes that run all eight
// at once wherever some do.
template <typename Lanes>
void ExpectEachEngineOrThePlainCode() {
  for (const LaneEngine engine :
       {LaneEngine::Plain, LaneEngine::Avx2, LaneEngine::Avx512, LaneEngine::ShaInstructions}) {
    const LaneEngine expected = Lanes::EngineAvailable(engine) ? engine : LaneEngine::Plain;
    EXPECT_EQ(Lanes(engine).ChosenEngine(), expected) << static_cast<int>(engine);
  }
  const LaneEngine automatic = Lanes().ChosenEngine();
  EXPECT_NE(automatic, LaneEngine::Automatic);
  EXPECT_TRUE(Lanes::EngineAvailable(automatic)) << static_cast<int>(automatic);
  EXPECT_EQ(automatic != LaneEngine::Plain, Lanes::VectorLanesAvailable())
      << static_cast<int>(automatic);
}

TEST(Md5Lanes, RunEachEngineOrThePlainCode) {
  ExpectEachEngineOrThePlainCode<Md5Lanes>();
  EXPECT_FALSE(Md5Lanes::EngineAvailable(LaneEngine::ShaInstructions));
  // Where the AVX-512 code runs, it is the one taken; SHA-1 has none.
  if (Md5Lanes::EngineAvailable(LaneEngine::Avx512)) {
    EXPECT_EQ(Md5Lanes().ChosenEngine(), LaneEngine::Avx512);
  }
  EXPECT_FALSE(Sha1Lanes::EngineAvailable(LaneEngine::Avx512));
}

TEST(Sha1Lanes, RunEachEngineOrThePlainCode) { ExpectEachEngineOrThePlainCode<Sha1Lanes>(); }

template <typename Lanes>
void ExpectAnAbandonedLaneToLeaveTheOthersAlone(const std::string& keptDigest) {
  const std::string kept = Patterned(5000, 1), dropped = Patterned(7000, 2);
  Lanes lanes;
  lanes.Start(0);
  lanes.Start(1);
  lanes.Supply(0, kept.data(), 1000);
  lanes.Supply(1, dropped.data(), 3000);
  ASSERT_NE(lanes.Advance() & 1u, 0u);
  lanes.Abandon(1);
  EXPECT_FALSE(lanes.IsStarted(1));
  lanes.Supply(0, kept.data() + 1000, kept.size() - 1000);
  EXPECT_EQ(lanes.Advance(), 1u);
  EXPECT_EQ(UpperHex(lanes.Finish(0)), keptDigest);
  EXPECT_EQ(lanes.Advance(), 0u) << "no lane is started";
}

TEST(Md5Lanes, AbandonedLaneLeavesTheOthersAlone) {
  const std::string kept = Patterned(5000, 1);
  ExpectAnAbandonedLaneToLeaveTheOthersAlone<Md5Lanes>(OneByOne<Md5>({kept}, kept.size())[0]);
}

TEST(Sha1Lanes, AbandonedLaneLeavesTheOthersAlone) {
  const std::string kept = Patterned(5000, 1);
  ExpectAnAbandonedLaneToLeaveTheOthersAlone<Sha1Lanes>(
      OneByOne<Sha1>({kept}, kept.size(), ShaEngine::Portable)[0]);
}

}  // namespace
}  // namespace tessaly
