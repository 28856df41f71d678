// The cache of decoded certificates on certificates made here with libcrypto: one decoding
// for the same bytes, certificates kept apart by their bytes even under one issuer and
// serial, the bounds, and certificates that stay usable after they leave the cache.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/certificate_cache.h"

namespace tessaly {
namespace {

using platform::CertificateCache;
using Bytes = std::vector<std::uint8_t>;

// A self-issued certificate with a new key of its own: two made with the same name and
// serial differ in their key and signature.
Bytes MakeCertificate(const std::string& commonName, long serial) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* certificate = X509_new();
  Bytes der;
  if (key != nullptr && certificate != nullptr) {
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1,
                               0);
    X509_set_issuer_name(certificate, name);
    X509_gmtime_adj(X509_getm_notBefore(certificate), 0);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 3600);
    X509_set_pubkey(certificate, key);
    if (X509_sign(certificate, key, EVP_sha256()) > 0) {
      unsigned char* out = nullptr;
      const int length = i2d_X509(certificate, &out);
      if (length > 0) der.assign(out, out + length);
      OPENSSL_free(out);
    }
  }
  X509_free(certificate);
  EVP_PKEY_free(key);
  return der;
}

// The certificate's own encoding, as libcrypto writes it out again.
Bytes Encoded(X509* certificate) {
  unsigned char* out = nullptr;
  const int length = i2d_X509(certificate, &out);
  Bytes der;
  if (length > 0) der.assign(out, out + length);
  OPENSSL_free(out);
  return der;
}

class CertificateCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 3; ++i) {
      certificates_.push_back(MakeCertificate("Cache Test " + std::to_string(i), 100 + i));
      ASSERT_FALSE(certificates_.back().empty());
    }
  }
  std::vector<Bytes> certificates_;
};

TEST_F(CertificateCacheTest, SameBytesAreDecodedOnceAndShared) {
  CertificateCache cache(4, 1 << 20);
  const platform::X509Ptr first = cache.Get(certificates_[0]);
  const platform::X509Ptr again = cache.Get(certificates_[0]);
  ASSERT_TRUE(first);
  EXPECT_EQ(first.get(), again.get());
  EXPECT_EQ(Encoded(first.get()), certificates_[0]);
  EXPECT_EQ(cache.Entries(), 1u);
}

TEST_F(CertificateCacheTest, SameIssuerAndSerialWithOtherBytesAreKeptApart) {
  const Bytes one = MakeCertificate("Twin", 7);
  const Bytes other = MakeCertificate("Twin", 7);
  ASSERT_NE(one, other);
  CertificateCache cache(4, 1 << 20);
  for (int round = 0; round < 2; ++round) {
    const platform::X509Ptr a = cache.Get(one);
    const platform::X509Ptr b = cache.Get(other);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(Encoded(a.get()), one);
    EXPECT_EQ(Encoded(b.get()), other);
    EXPECT_NE(EVP_PKEY_eq(X509_get0_pubkey(a.get()), X509_get0_pubkey(b.get())), 1);
  }
  EXPECT_EQ(cache.Entries(), 2u);
}

TEST_F(CertificateCacheTest, FullCacheLetsTheLeastRecentlyUsedGo) {
  CertificateCache cache(2, 1 << 20);
  const platform::X509Ptr zero = cache.Get(certificates_[0]);
  const platform::X509Ptr one = cache.Get(certificates_[1]);
  const platform::X509Ptr zeroAgain = cache.Get(certificates_[0]);  // now the most recent
  const platform::X509Ptr two = cache.Get(certificates_[2]);
  EXPECT_EQ(cache.Entries(), 2u);
  EXPECT_EQ(cache.Get(certificates_[0]).get(), zero.get());
  const platform::X509Ptr oneAnew = cache.Get(certificates_[1]);
  EXPECT_NE(oneAnew.get(), one.get());
  EXPECT_EQ(cache.Entries(), 2u);
  // A certificate handed out before it left the cache is still whole.
  EXPECT_EQ(Encoded(one.get()), certificates_[1]);
  EXPECT_EQ(Encoded(oneAnew.get()), certificates_[1]);
}

TEST_F(CertificateCacheTest, BytesBoundKeepsTheCacheWithinIt) {
  const std::size_t twoOfThem = certificates_[0].size() + certificates_[1].size();
  CertificateCache cache(10, twoOfThem - 1);
  ASSERT_TRUE(cache.Get(certificates_[0]));
  ASSERT_TRUE(cache.Get(certificates_[1]));
  EXPECT_EQ(cache.Entries(), 1u);

  // One larger than the whole bound is decoded for the caller and not kept.
  CertificateCache tiny(10, 16);
  const platform::X509Ptr decoded = tiny.Get(certificates_[0]);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(Encoded(decoded.get()), certificates_[0]);
  EXPECT_EQ(tiny.Entries(), 0u);
}

TEST_F(CertificateCacheTest, BytesThatAreNoCertificateGiveNothingAndAreNotKept) {
  CertificateCache cache(4, 1 << 20);
  Bytes cut = certificates_[0];
  cut.resize(cut.size() / 2);
  for (const Bytes& bytes : {Bytes{}, Bytes{0x30, 0x03, 0x02, 0x01, 0x01}, cut}) {
    EXPECT_FALSE(cache.Get(bytes));
  }
  EXPECT_EQ(cache.Entries(), 0u);
}

TEST_F(CertificateCacheTest, WorkersSharingASmallCacheEachGetTheirOwnCertificate) {
  CertificateCache cache(2, 1 << 20);
  std::vector<int> wrong(4, 0);
  std::vector<std::thread> workers;
  for (std::size_t worker = 0; worker < wrong.size(); ++worker) {
    workers.emplace_back([&, worker] {
      for (std::size_t i = 0; i < 150; ++i) {
        const Bytes& wanted = certificates_[(i + worker) % certificates_.size()];
        const platform::X509Ptr got = cache.Get(wanted);
        if (!got || Encoded(got.get()) != wanted) ++wrong[worker];
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  for (const int count : wrong) EXPECT_EQ(count, 0);
  EXPECT_LE(cache.Entries(), 2u);
}

}  // namespace
}  // namespace tessaly
