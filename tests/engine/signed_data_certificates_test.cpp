// Taking the certificates out of a SignedData structure written here byte by byte: what comes
// out on a sound structure, and that every damaged, missing or unusual length leaves the
// structure whole (nothing), so that the system's decoder reads it as it is.
#include "platform/pe/signed_data_certificates.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tessaly {
namespace {

namespace pe = platform::pe;
using Bytes = std::vector<std::uint8_t>;

// One element in DER's shortest length form; written out here rather than by the code under
// test, so that the two can disagree.
Bytes Tlv(std::uint8_t tag, const Bytes& value) {
  Bytes out{tag};
  const std::size_t n = value.size();
  if (n < 0x80) {
    out.push_back(static_cast<std::uint8_t>(n));
  } else if (n < 0x100) {
    out.insert(out.end(), {0x81, static_cast<std::uint8_t>(n)});
  } else {
    out.insert(out.end(), {0x82, static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)});
  }
  out.insert(out.end(), value.begin(), value.end());
  return out;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

const Bytes kSignedDataOid = {0x06, 0x09, 0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x07, 0x02};
const Bytes kDataOid = {0x06, 0x09, 0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x07, 0x01};
const Bytes kVersion = {0x02, 0x01, 0x01};
const Bytes kDigestAlgorithms = Tlv(0x31, Tlv(0x30, {0x06, 0x05, 0x2B, 0x0E, 0x03, 0x02, 0x1A}));
const Bytes kContent = Tlv(0x30, {0x06, 0x03, 0x2B, 0x06, 0x01});
const Bytes kSignerInfos = Tlv(0x31, Tlv(0x30, {0x02, 0x01, 0x01}));

// A stand-in certificate: a SEQUENCE of `size` value bytes, filled with `fill`.
Bytes Certificate(std::size_t size, std::uint8_t fill) { return Tlv(0x30, Bytes(size, fill)); }

// ContentInfo { signedData, [0] { SignedData { version, algorithms, content, `middle`,
// signerInfos } } }; `middle` is the certificates element, or nothing.
Bytes ContentInfo(const Bytes& middle, const Bytes& type = kSignedDataOid) {
  const Bytes signedData =
      Tlv(0x30, Join({kVersion, kDigestAlgorithms, kContent, middle, kSignerInfos}));
  return Tlv(0x30, Join({type, Tlv(0xA0, signedData)}));
}

Bytes AsBytes(std::span<const std::uint8_t> span) { return Bytes(span.begin(), span.end()); }

std::optional<pe::CertificatesTakenOut> TakeOut(const Bytes& der) {
  return pe::TakeOutCertificates(der.data(), der.size());
}

TEST(SignedDataCertificates, SoundStructureGivesItsCertificatesAndTheRestWithoutThem) {
  const Bytes first = Certificate(20, 0x11);
  const Bytes second = Certificate(3, 0x22);
  const Bytes der = ContentInfo(Tlv(0xA0, Join({first, second})));
  const auto parts = TakeOut(der);
  ASSERT_TRUE(parts);
  ASSERT_EQ(parts->certificates.size(), 2u);
  EXPECT_EQ(AsBytes(parts->certificates[0]), first);
  EXPECT_EQ(AsBytes(parts->certificates[1]), second);
  EXPECT_EQ(parts->rest, ContentInfo({}));
  // The spans point into the bytes given, not into a copy.
  EXPECT_EQ(parts->certificates[0].data(),
            der.data() + (der.size() - first.size() - second.size() - kSignerInfos.size()));
}

TEST(SignedDataCertificates, RestIsWrittenOutWithItsLengthsShrunk) {
  // A small structure, written out in full: the three outer lengths drop by the 6 bytes of
  // the certificates element.
  const Bytes der = {0x30, 0x1E,  // ContentInfo
                     0x06, 0x09, 0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x07, 0x02,  //
                     0xA0, 0x11,                                // [0] EXPLICIT
                     0x30, 0x0F,                                // SignedData
                     0x02, 0x01, 0x01, 0x31, 0x00, 0x30, 0x00,  //
                     0xA0, 0x04, 0x30, 0x02, 0x05, 0x00,        // certificates
                     0x31, 0x00};
  const auto parts = TakeOut(der);
  ASSERT_TRUE(parts);
  ASSERT_EQ(parts->certificates.size(), 1u);
  EXPECT_EQ(AsBytes(parts->certificates[0]), (Bytes{0x30, 0x02, 0x05, 0x00}));
  const Bytes rest = {0x30, 0x18,                                                        //
                      0x06, 0x09, 0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x07, 0x02,  //
                      0xA0, 0x0B,                                                        //
                      0x30, 0x09,                                                        //
                      0x02, 0x01, 0x01, 0x31, 0x00, 0x30, 0x00, 0x31, 0x00};
  EXPECT_EQ(parts->rest, rest);
}

TEST(SignedDataCertificates, LengthsChangeFormWhereTheyShrinkAcrossABoundary) {
  // Long certificates put the outer lengths in two octets; without them one octet, or the
  // short form, is enough, and DER asks for the shortest.
  for (const std::size_t size : {100u, 200u, 300u}) {
    SCOPED_TRACE(size);
    const Bytes certificates = Tlv(0xA0, Certificate(size, 0x5A));
    const auto parts = TakeOut(ContentInfo(certificates));
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->rest, ContentInfo({}));
  }
}

TEST(SignedDataCertificates, PaddingBehindTheStructureIsLeftOut) {
  Bytes der = ContentInfo(Tlv(0xA0, Certificate(8, 0x33)));
  der.insert(der.end(), {0x00, 0x00, 0x00, 0x00, 0x00});
  const auto parts = TakeOut(der);
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->certificates.size(), 1u);
  EXPECT_EQ(parts->rest, ContentInfo({}));
}

TEST(SignedDataCertificates, EmptyCertificatesElementIsTakenOutWithNothingIn) {
  const auto parts = TakeOut(ContentInfo(Tlv(0xA0, {})));
  ASSERT_TRUE(parts);
  EXPECT_TRUE(parts->certificates.empty());
  EXPECT_EQ(parts->rest, ContentInfo({}));
}

TEST(SignedDataCertificates, CertificatesBesideRevocationListsAreTakenOutAlone) {
  const Bytes crls = Tlv(0xA1, Tlv(0x30, {0x05, 0x00}));
  const auto parts = TakeOut(ContentInfo(Join({Tlv(0xA0, Certificate(4, 0x44)), crls})));
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->certificates.size(), 1u);
  EXPECT_EQ(parts->rest, ContentInfo(crls));
}

struct Refused {
  const char* what;
  std::function<Bytes()> make;
};

// Each of these must come back as nothing.
const Refused kRefused[] = {
    {"no bytes", [] { return Bytes{}; }},
    {"certificates element absent", [] { return ContentInfo({}); }},
    {"only revocation lists", [] { return ContentInfo(Tlv(0xA1, Certificate(2, 0))); }},
    {"a content type other than signedData",
     [] { return ContentInfo(Tlv(0xA0, Certificate(4, 1)), kDataOid); }},
    {"truncated within a certificate",
     [] {
       Bytes der = ContentInfo(Tlv(0xA0, Certificate(40, 2)));
       der.resize(40);
       return der;
     }},
    {"truncated before the signer infos",
     [] {
       Bytes der = ContentInfo(Tlv(0xA0, Certificate(4, 3)));
       der.resize(der.size() - 2);
       return der;
     }},
    {"certificates length past the end, in four octets",
     [] {
       const Bytes head = {0xA0, 0x84, 0xFF, 0xFF, 0xFF, 0xF0};
       return ContentInfo(Join({head, Certificate(4, 4)}));
     }},
    {"a length in five octets",
     [] {
       const Bytes head = {0xA0, 0x85, 0x00, 0x00, 0x00, 0x00, 0x06};
       return ContentInfo(Join({head, Certificate(4, 5)}));
     }},
    {"indefinite length",
     [] {
       const Bytes head = {0xA0, 0x80};
       return ContentInfo(Join({head, Certificate(4, 6), Bytes{0x00, 0x00}}));
     }},
    {"a certificate longer than the element around it",
     [] {
       Bytes certificates = Tlv(0xA0, Certificate(4, 7));
       certificates[3] = 0x09;  // the certificate claims 9 bytes of the element's 4
       return ContentInfo(certificates);
     }},
    {"a certificate shorter than its place, leaving a byte over",
     [] {
       return ContentInfo(Tlv(0xA0, Join({Certificate(4, 8), Bytes{0x00}})));
     }},
    {"something else than a certificate within",
     [] {
       return ContentInfo(Tlv(0xA0, Tlv(0xA1, {0x05, 0x00})));
     }},
    {"SignedData shorter than its fields",
     [] {
       Bytes der = ContentInfo(Tlv(0xA0, Certificate(4, 9)));
       der[16] -= 1;  // SignedData's length, behind ContentInfo's 2, the OID's 11 and [0]'s 2
       return der;
     }},
    {"explicit content longer than the ContentInfo",
     [] {
       Bytes der = ContentInfo(Tlv(0xA0, Certificate(4, 10)));
       der[14] += 1;  // [0]'s length
       return der;
     }},
    {"fields behind the certificates that do not fit",
     [] {
       Bytes der = ContentInfo(Tlv(0xA0, Certificate(4, 11)));
       der[der.size() - kSignerInfos.size() + 1] += 1;  // signerInfos' length
       return der;
     }},
    {"version missing",
     [] {
       const Bytes signedData = Tlv(
           0x30, Join({kDigestAlgorithms, kContent, Tlv(0xA0, Certificate(4, 12)), kSignerInfos}));
       return Tlv(0x30, Join({kSignedDataOid, Tlv(0xA0, signedData)}));
     }},
    {"certificates before the content",
     [] {
       const Bytes signedData =
           Tlv(0x30, Join({kVersion, kDigestAlgorithms, Tlv(0xA0, Certificate(4, 13)), kContent,
                           kSignerInfos}));
       return Tlv(0x30, Join({kSignedDataOid, Tlv(0xA0, signedData)}));
     }},
};

TEST(SignedDataCertificates, DoubtfulStructuresAreLeftWhole) {
  for (const Refused& c : kRefused) {
    SCOPED_TRACE(c.what);
    const Bytes der = c.make();
    EXPECT_FALSE(TakeOut(der));
  }
}

TEST(SignedDataCertificates, EveryCutOfASoundStructureIsLeftWhole) {
  const Bytes der = ContentInfo(Tlv(0xA0, Join({Certificate(30, 14), Certificate(200, 15)})));
  ASSERT_TRUE(TakeOut(der));
  for (std::size_t size = 0; size < der.size(); ++size) {
    SCOPED_TRACE(size);
    EXPECT_FALSE(pe::TakeOutCertificates(der.data(), size));
  }
}

}  // namespace
}  // namespace tessaly
