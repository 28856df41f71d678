// MD5, SHA-1 and SHA-256 against their standards' test vectors, fed in every way a file
// reading can feed them, and the two block functions of SHA-1 and of SHA-256 against each
// other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fileinfo/hex_text.h"
#include "fileinfo/md5.h"
#include "fileinfo/sha1.h"
#include "fileinfo/sha256.h"

namespace tessaly {
namespace {

std::string Md5Of(const std::string& data) {
  Md5 md5;
  md5.Feed(data.data(), data.size());
  return UpperHex(md5.Finish());
}

std::string Sha1Of(const std::string& data, Sha1::Engine engine = Sha1::Engine::Automatic) {
  Sha1 sha1(engine);
  sha1.Feed(data.data(), data.size());
  return UpperHex(sha1.Finish());
}

std::string Sha256Of(const std::string& data, ShaEngine engine = ShaEngine::Automatic) {
  Sha256 sha256(engine);
  sha256.Feed(data.data(), data.size());
  return UpperHex(sha256.Finish());
}

// The same data fed in runs of `step` bytes, so that runs straddle every block edge.
template <typename Digest>
std::string InRuns(const std::string& data, std::size_t step) {
  // Each run takes `step` bytes and the last one what is left: 130 bytes in runs of 64 are fed as
  // 64, 64 and 2. Empty data is never fed, so Finish works on a fresh digest. `step` must not be
  // 0, or the loop would never end.
  Digest digest;
  for (std::size_t at = 0; at < data.size(); at += step) {
    digest.Feed(data.data() + at, std::min(step, data.size() - at));
  }
  return UpperHex(digest.Finish());
}

// Bytes that differ from block to block, so a block fed twice or skipped shows.
std::string Patterned(std::size_t size) {
  std::string data(size, '\0');
  // 131 is odd, so the product alone repeats every 256 bytes, or four blocks; the slow term `i /
  // 251` shifts it. Byte 0 is 0, byte 64 is 192, and byte 256 is 1 where the product alone would
  // give 0 again.
  for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 131 + i / 251) & 0xFF);
  return data;
}

// The digests are written in upper case, as UpperHex gives them, since the tests compare text.
struct Vector {
  std::string input;
  const char* md5;
  const char* sha1;
  const char* sha256;
};

// Padding adds one byte and an 8-byte length and fills up to a multiple of 64. So 55 bytes still
// fit one block (55 + 1 + 8 = 64) while 56 need a second; 119 and 120 sit on the same edge one
// block later, and 63 to 65 and 127 to 129 on the edges of the data itself.
const Vector kStandardVectors[] = {
    {"", "D41D8CD98F00B204E9800998ECF8427E", "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709",
     "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855"},
    {"a", "0CC175B9C0F1B6A831C399E269772661", "86F7E437FAA5A7FCE15D1DDCB9EAEAEA377667B8",
     "CA978112CA1BBDCAFAC231B39A23DC4DA786EFF8147C4E72B9807785AFEE48BB"},
    {"abc", "900150983CD24FB0D6963F7D28E17F72", "A9993E364706816ABA3E25717850C26C9CD0D89D",
     "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"},
    {"message digest", "F96B697D7CB7938D525A2F31AAF161D0",
     "C12252CEDA8BE8994D5FA0290A47231C1D16AAE3",
     "F7846F55CF23E14EEBEAB5B4E1550CAD5B509E3348FBC4EFA3A1413D393CB650"},
    {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B",
     "32D10C7B8CF96570CA04CE37F2A19D84240D3A89",
     "71C480DF93D6AE2F1EFAD1447C66C9525E316218CF51FC8D9ED832F2DAF18B73"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "D174AB98D277D9F5A5611C2C9F419D9F", "761C457BF73B14D27E9E9265C46F4B4DDA11F940",
     "DB4BFCBD4DA0CD85A60C3C37D3FBD8805C77F15FC6B1FDFE614EE0A7C8FDB4C0"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57EDF4A22BE3C955AC49DA2E2107B67A", "50ABF5706A150990A08B2C5EA40FA0E585554732",
     "F371BC4A311F2B009EEF952DD83CA80E2B60026C8E935592D0F9C308453C813E"},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "8215EF0796A20BCAAAE116D3876C664A",
     "84983E441C3BD26EBAAE4AA1F95129E5E54670F1",
     "248D6A61D20638B8E5C026930C3E6039A33CE45964FF2167F6ECEDD419DB06C1"},
    {std::string(1000000, 'a'), "7707D6AE4E027C70EEA2A935C2296F21",
     "34AA973CD4C4DAA4F61EEB2BDBAD27316534016F",
     "CDC76E5C9914FB9281A1C7E284D73E67F1809A48A497200E046D39CCC7112CD0"},
    // Runs of "a" on both sides of the edges where the length no longer fits the last block.
    {std::string(55, 'a'), "EF1772B6DFF9A122358552954AD0DF65",
     "C1C8BBDC22796E28C0E15163D20899B65621D65A",
     "9F4390F8D30C2DD92EC9F095B65E2B9AE9B0A925A5258E241C9F1E910F734318"},
    {std::string(56, 'a'), "3B0C8AC703F828B04C6C197006D17218",
     "C2DB330F6083854C99D4B5BFB6E8F29F201BE699",
     "B35439A4AC6F0948B6D6F9E3C6AF0F5F590CE20F1BDE7090EF7970686EC6738A"},
    {std::string(57, 'a'), "652B906D60AF96844EBD21B674F35E93",
     "F08F24908D682555111BE7FF6F004E78283D989A",
     "F13B2D724659EB3BF47F2DD6AF1ACCC87B81F09F59F2B75E5C0BED6589DFE8C6"},
    {std::string(63, 'a'), "B06521F39153D618550606BE297466D5",
     "03F09F5B158A7A8CDAD920BDDC29B81C18A551F5",
     "7D3E74A05D7DB15BCE4AD9EC0658EA98E3F06EEECF16B4C6FFF2DA457DDC2F34"},
    {std::string(64, 'a'), "014842D480B571495A4A0363793F7367",
     "0098BA824B5C16427BD7A1122A5A442A25EC644D",
     "FFE054FE7AE0CB6DC65C3AF9B61D5209F439851DB43D0BA5997337DF154668EB"},
    {std::string(65, 'a'), "C743A45E0D2E6A95CB859ADAE0248435",
     "11655326C708D70319BE2610E8A57D9A5B959D3B",
     "635361C48BB9EAB14198E76EA8AB7F1A41685D6AD62AA9146D301D4F17EB0AE0"},
    {std::string(119, 'a'), "8A7BD0732ED6A28CE75F6DABC90E1613",
     "EE971065AAA017E0632A8CA6C77BB3BF8B1DFC56",
     "31EBA51C313A5C08226ADF18D4A359CFDFD8D2E816B13F4AF952F7EA6584DCFB"},
    {std::string(120, 'a'), "5F61C0CCAD4CAC44C75FF505E1F1E537",
     "F34C1488385346A55709BA056DDD08280DD4C6D6",
     "2F3D335432C70B580AF0E8E1B3674A7C020D683AA5F73AAAEDFDC55AF904C21C"},
    {std::string(127, 'a'), "020406E1D05CDC2AA287641F7AE2CC39",
     "89D95FA32ED44A7C610B7EE38517DDF57E0BB975",
     "C57E9278AF78FA3CAB38667BEF4CE29D783787A2F731D4E12200270F0C32320A"},
    {std::string(128, 'a'), "E510683B3F5FFE4093D021808BC6FF70",
     "AD5B3FDBCB526778C2839D2F151EA753995E26A0",
     "6836CF13BAC400E9105071CD6AF47084DFACAD4E5E302C94BFED24E013AFB73E"},
    {std::string(129, 'a'), "B325DC1C6F5E7A2B7CF465B9FEAB7948",
     "D96DEBF1BDCBC896E6C134EA76E8141F40D78536",
     "C12CB024A2E5551CCA0E08FCE8F1C5E314555CC3FEF6329EE994A3DB752166AE"},
};

TEST(DigestAlgorithms, StandardVectors) {
  for (const Vector& v : kStandardVectors) {
    EXPECT_EQ(Md5Of(v.input), v.md5) << v.input.size() << " bytes";
    // The portable engine is named outright, since the automatic choice on the next line may
    // settle on another and leave it untested.
    EXPECT_EQ(Sha1Of(v.input, Sha1::Engine::Portable), v.sha1) << v.input.size() << " bytes";
    EXPECT_EQ(Sha1Of(v.input), v.sha1) << v.input.size() << " bytes";
    EXPECT_EQ(Sha256Of(v.input, ShaEngine::Portable), v.sha256) << v.input.size() << " bytes";
    EXPECT_EQ(Sha256Of(v.input), v.sha256) << v.input.size() << " bytes";
  }
}

TEST(DigestAlgorithms, ShaInstructionsGiveThePortableDigests) {
  // Leaves the test before an engine is forced that this processor could not run.
  if (!ShaInstructionsAvailable()) GTEST_SKIP() << "this processor has no SHA instructions";
  for (const Vector& v : kStandardVectors) {
    EXPECT_EQ(Sha1Of(v.input, Sha1::Engine::ShaInstructions), v.sha1) << v.input.size();
    EXPECT_EQ(Sha256Of(v.input, ShaEngine::ShaInstructions), v.sha256) << v.input.size();
  }
  // Many blocks in one call, and every tail length.
  for (std::size_t size = 0; size < 64 * 40; size += 37) {
    // The step of 37 shares no factor with 64, so the 70 sizes from 0 to 2553 leave every
    // remainder from 0 to 63 behind their whole blocks. The largest is 39 blocks and 57 bytes.
    const std::string data = Patterned(size);
    // The portable result serves as the expected value, as the test above holds it to the standard
    // vectors.
    EXPECT_EQ(Sha1Of(data, Sha1::Engine::ShaInstructions), Sha1Of(data, Sha1::Engine::Portable))
        << size << " bytes";
    EXPECT_EQ(Sha256Of(data, ShaEngine::ShaInstructions), Sha256Of(data, ShaEngine::Portable))
        << size << " bytes";
  }
}

// Around every block edge up to ten blocks, one run and many runs must agree; a piece that
// ends inside a block must carry over exactly what it left.
TEST(DigestAlgorithms, RunsAcrossBlockEdgesGiveTheDigestOfOneRun) {
  for (std::size_t block = 0; block <= 10; ++block) {
    // Takes one byte less, the edge itself and one byte more: 63, 64 and 65 for block 1. Block 0
    // starts at 0, since 0 * 64 - 1 in an unsigned type would wrap to a huge size and the loop
    // would not run at all.
    for (std::size_t size = block > 0 ? block * 64 - 1 : 0; size <= block * 64 + 1; ++size) {
      const std::string data = Patterned(size);
      const std::string md5 = Md5Of(data);
      const std::string sha1 = Sha1Of(data, Sha1::Engine::Portable);
      const std::string sha256 = Sha256Of(data, ShaEngine::Portable);
      // Runs of 1 and 3 fill a block piece by piece, 64 keeps to the edges, 63 and 65 drift one
      // byte further with each run, and 200 holds three whole blocks and 8 bytes over.
      for (const std::size_t step : {1, 3, 55, 63, 64, 65, 200}) {
        EXPECT_EQ(InRuns<Md5>(data, step), md5) << size << " bytes in runs of " << step;
        EXPECT_EQ(InRuns<Sha1>(data, step), sha1) << size << " bytes in runs of " << step;
        EXPECT_EQ(InRuns<Sha256>(data, step), sha256) << size << " bytes in runs of " << step;
      }
    }
  }
}

TEST(DigestAlgorithms, FinishWipesAndStartBeginsAnew) {
  Md5 md5;
  md5.Feed("abc", 3);
  // The three bytes fill only part of a block, so no whole block has been fed before Finish. Its
  // answer is dropped, as only the state it leaves matters here.
  md5.Finish();
  md5.Start();
  // This is the digest of no bytes at all: had a byte or the count of "abc" outlived Start, it
  // would differ.
  EXPECT_EQ(UpperHex(md5.Finish()), "D41D8CD98F00B204E9800998ECF8427E");
  Sha1 sha1;
  sha1.Feed("xyz", 3);
  sha1.Finish();
  sha1.Start();
  // Other data went in first, so the digest of "abc" comes out only if nothing of "xyz" is left.
  sha1.Feed("abc", 3);
  EXPECT_EQ(UpperHex(sha1.Finish()), "A9993E364706816ABA3E25717850C26C9CD0D89D");
  Sha256 sha256;
  sha256.Feed("xyz", 3);
  sha256.Finish();
  sha256.Start();
  sha256.Feed("abc", 3);
  EXPECT_EQ(UpperHex(sha256.Finish()),
            "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
}

}  // namespace
}  // namespace tessaly
