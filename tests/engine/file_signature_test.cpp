// The signature reader on programs signed at test time with a throwaway CA: each outcome, the
// signer, the trust store with and without the CA, and, where osslsigncode is at hand, its
// verdict on the same file. On Windows the fixtures come from the Linux side (the folder that
// TESSALY_SIGNATURE_FIXTURES names, made by tests/fixtures/make-signature-fixtures.sh).
#include "fileinfo/file_signature.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "temp_tree.h"

#ifdef _WIN32
#include <windows.h>
#else
#include "platform/pe/certificate_table.h"
#include "platform/pe/signed_data_certificates.h"
#include "platform/posix/signed_data_openssl.h"
#endif

namespace tessaly {
namespace {

using testing::TempTree;

constexpr char kSigner[] = "Quillmoor Fixture Signer";

#ifndef _WIN32
// The command's standard output and error, and whether it could be run at all.
std::optional<std::string> Output(const std::string& command) {
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string text;
  char buffer[4096];
  while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
    text.append(buffer, got);
  pclose(pipe);
  return text;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }
#endif

class SignatureFixtures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
#ifdef _WIN32
    if (const char* folder = std::getenv("TESSALY_SIGNATURE_FIXTURES")) {
      if (std::filesystem::exists(testing::NativePath(std::string(folder) + "/ca.pem"))) {
        folder_ = std::string(folder) + "/";
        SkipWhereWineCannotVerify();
        return;
      }
    }
    skipReason_ =
        "no signed fixtures: TESSALY_SIGNATURE_FIXTURES names no folder made by "
        "tests/fixtures/make-signature-fixtures.sh";
#else
    tree_ = std::make_unique<TempTree>();
    const std::string script = std::string(TESSALY_FIXTURE_DIR) + "/../make-signature-fixtures.sh";
    const std::optional<std::string> made =
        Output("bash " + Quoted(script) + " " + Quoted(tree_->Path("fixtures")) + "; echo rc=$?");
    if (!made || made->find("rc=0") == std::string::npos) {
      skipReason_ = "the signed fixtures could not be made: " + made.value_or("bash did not run");
      return;
    }
    const std::string more =
        std::string(TESSALY_FIXTURE_DIR) + "/../make-shared-certificate-fixtures.sh";
    const std::optional<std::string> madeMore =
        Output("bash " + Quoted(more) + " " + Quoted(tree_->Path("fixtures")) + "; echo rc=$?");
    if (!madeMore || madeMore->find("rc=0") == std::string::npos) {
      skipReason_ = "the fixtures that share certificates could not be made: " +
                    madeMore.value_or("bash did not run");
      return;
    }
    folder_ = tree_->Path("fixtures") + "/";
#endif
  }
  static void TearDownTestSuite() { tree_.reset(); }

  void SetUp() override {
    if (!skipReason_.empty()) GTEST_SKIP() << skipReason_;
  }

#ifdef _WIN32
  // Wine's crypt32 may lack what the check needs; on Windows itself a failure is a failure.
  static void SkipWhereWineCannotVerify() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (ntdll == nullptr || GetProcAddress(ntdll, "wine_get_version") == nullptr) return;
    const auto read = GetFileSignatureOutsideRun(Path("signed-sha256.exe"), nullptr);
    if (!read || read->status != SignatureStatus::Valid) {
      skipReason_ = std::string("Wine's crypt32 does not verify the signed fixture (outcome ") +
                    (read ? std::string(SignatureStatusName(read->status)) : "none") + ")";
    }
  }
#endif

  static std::string Path(const std::string& name) { return folder_ + name; }

  static std::shared_ptr<const platform::TrustStore> Store(const std::string& name) {
    if (name.empty()) return nullptr;
    std::string error;
    auto store = platform::LoadTrustStore(Path(name), error);
    EXPECT_TRUE(store) << error;
    return store;
  }

  static inline std::unique_ptr<TempTree> tree_;
  static inline std::string folder_;
  static inline std::string skipReason_;
};

struct Case {
  const char* file;
  const char* store;  // a PEM file of the fixtures, or none
  SignatureStatus status;
  const char* signer;  // none where no signer is named
};

const Case kCases[] = {
    {"signed-sha256.exe", "", SignatureStatus::Valid, kSigner},
    {"signed-sha1.exe", "", SignatureStatus::Valid, kSigner},
    {"signed-sha256.exe", "ca.pem", SignatureStatus::Trusted, kSigner},
    {"signed-sha1.exe", "ca.pem", SignatureStatus::Trusted, kSigner},
    {"signed-sha256.exe", "other-ca.pem", SignatureStatus::Untrusted, kSigner},
    {"bad-digest.exe", "", SignatureStatus::BadDigest, kSigner},
    {"bad-digest.exe", "ca.pem", SignatureStatus::BadDigest, kSigner},
    {"bad-signature.exe", "", SignatureStatus::BadSignature, kSigner},
    {"bad-signature.exe", "ca.pem", SignatureStatus::BadSignature, kSigner},
    {"unsigned.exe", "", SignatureStatus::Unsigned, nullptr},
    {"truncated-table.exe", "", SignatureStatus::Malformed, nullptr},
};

void ExpectOutcome(const Case& c, const std::string& path, const platform::TrustStore* store) {
  SCOPED_TRACE(std::string(c.file) + " with store '" + c.store + "'");
  const std::optional<FileSignature> read = GetFileSignatureOutsideRun(path, store);
  ASSERT_TRUE(read);
  EXPECT_EQ(SignatureStatusName(read->status), SignatureStatusName(c.status));
  if (c.signer != nullptr) {
    EXPECT_EQ(read->signer, c.signer);
    EXPECT_EQ(read->organisation, "Quillmoor Test Works");
    EXPECT_EQ(read->issuer, "Quillmoor Fixture CA");
  } else {
    EXPECT_EQ(read->signer, "");
  }
}

TEST_F(SignatureFixtures, EachFixtureEndsInItsOutcome) {
  for (const Case& c : kCases) ExpectOutcome(c, Path(c.file), Store(c.store).get());
}

#ifndef _WIN32
// Issued by the same CA under the same serial number as kSigner, with a key of its own.
constexpr char kTwinSigner[] = "Quillmoor Twin Signer";

// Made by make-shared-certificate-fixtures.sh, here only: the Windows side is given the
// others.
const Case kSharedCertificateCases[] = {
    {"signed-with-chain.exe", "", SignatureStatus::Valid, kSigner},
    {"signed-with-chain.exe", "ca.pem", SignatureStatus::Trusted, kSigner},
    {"signed-with-chain.exe", "other-ca.pem", SignatureStatus::Untrusted, kSigner},
    {"signed-by-twin.exe", "", SignatureStatus::Valid, kTwinSigner},
    {"signed-by-twin.exe", "ca.pem", SignatureStatus::Trusted, kTwinSigner},
    {"signed-by-twin.exe", "other-ca.pem", SignatureStatus::Untrusted, kTwinSigner},
};

TEST_F(SignatureFixtures, ProgramsThatShareCertificatesEndInTheirOutcomes) {
  for (const Case& c : kSharedCertificateCases) {
    ExpectOutcome(c, Path(c.file), Store(c.store).get());
  }
}

TEST_F(SignatureFixtures, SignersUnderOneIssuerAndSerialAreToldApartFileAfterFile) {
  const auto store = Store("ca.pem");
  for (int round = 0; round < 2; ++round) {
    for (const auto& [file, signer] :
         {std::pair{"signed-sha256.exe", kSigner}, std::pair{"signed-by-twin.exe", kTwinSigner}}) {
      SCOPED_TRACE(std::string(file) + " in round " + std::to_string(round));
      for (const platform::TrustStore* given :
           {store.get(), static_cast<const platform::TrustStore*>(nullptr)}) {
        const auto read = GetFileSignatureOutsideRun(Path(file), given);
        ASSERT_TRUE(read);
        EXPECT_EQ(SignatureStatusName(read->status),
                  SignatureStatusName(given ? SignatureStatus::Trusted : SignatureStatus::Valid));
        EXPECT_EQ(read->signer, signer);
      }
    }
  }
}

#endif

TEST_F(SignatureFixtures, OtherFilesHaveNoSignatureToRead) {
  for (const char* name : {"ca.pem", "openssl.cnf"}) {
    EXPECT_FALSE(GetFileSignatureOutsideRun(Path(name), nullptr)) << name;
  }
  EXPECT_FALSE(GetFileSignatureOutsideRun(Path("no such file.exe"), nullptr));
}

TEST_F(SignatureFixtures, DataAddedBehindTheSignatureChangesTheDigest) {
  TempTree tree;
  std::string bytes = testing::ReadWholeFile(Path("signed-sha256.exe"));
  tree.File("appended.exe", bytes + "payload added after signing");
  const auto read = GetFileSignatureOutsideRun(tree.Path("appended.exe"), nullptr);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->status, SignatureStatus::BadDigest);
}

TEST_F(SignatureFixtures, AbandonedReadingGivesNoOutcome) {
  std::stop_source abandon;
  abandon.request_stop();
  // The signed file's digest is abandoned; the unsigned one needs none and is answered.
  EXPECT_FALSE(GetFileSignatureOutsideRun(Path("signed-sha256.exe"), nullptr, abandon.get_token()));
  const auto unsignedRead =
      GetFileSignatureOutsideRun(Path("unsigned.exe"), nullptr, abandon.get_token());
  ASSERT_TRUE(unsignedRead);
  EXPECT_EQ(unsignedRead->status, SignatureStatus::Unsigned);
}

TEST_F(SignatureFixtures, TrustStoreThatCannotBeUsedIsRefused) {
  std::string error;
  EXPECT_FALSE(platform::LoadTrustStore(Path("missing.pem"), error));
  EXPECT_NE(error.find("missing.pem"), std::string::npos) << error;
  error.clear();
  EXPECT_FALSE(platform::LoadTrustStore(Path("openssl.cnf"), error));
  EXPECT_NE(error.find("no certificate"), std::string::npos) << error;
}

#ifndef _WIN32
// What osslsigncode says of a file, in our outcomes. It always checks the chain, against
// `caFile`; without a store of ours, its success with the fixture CA is our `valid`.
struct OsslsigncodeVerdict {
  SignatureStatus status;
  std::string signer;
};

// Only the file digest's line counts: some versions mark a wrong PE checksum the same way.
bool DigestLineSaysMismatch(const std::string& out) {
  const std::size_t line = out.find("Calculated message digest");
  if (line == std::string::npos) return false;
  const std::size_t end = out.find('\n', line);
  return out.substr(line, end - line).find("MISMATCH") != std::string::npos;
}

OsslsigncodeVerdict AskOsslsigncode(const std::string& file, const std::string& caFile,
                                    bool storeGiven) {
  const std::string out =
      Output("osslsigncode verify -CAfile " + Quoted(caFile) + " -in " + Quoted(file)).value_or("");
  OsslsigncodeVerdict verdict{SignatureStatus::Malformed, ""};
  const std::size_t subject = out.find("Subject: /CN=");
  if (subject != std::string::npos) {
    const std::size_t begin = subject + 13;
    verdict.signer = out.substr(begin, out.find_first_of("/\n", begin) - begin);
  }
  // A table that does not end with the file (as one cut short) is ignored there: a table
  // that cannot be read, for us.
  if (out.find("signature not at the end of the file") != std::string::npos) {
    verdict.status = SignatureStatus::Malformed;
  } else if (out.find("No signature found") != std::string::npos) {
    verdict.status = SignatureStatus::Unsigned;
  } else if (out.find("Calculated message digest") == std::string::npos) {
    verdict.status = SignatureStatus::Malformed;
  } else if (DigestLineSaysMismatch(out)) {
    verdict.status = SignatureStatus::BadDigest;
  } else if (out.find("signature failure") != std::string::npos) {
    verdict.status = SignatureStatus::BadSignature;
  } else if (out.find("Signature verification: ok") != std::string::npos) {
    verdict.status = storeGiven ? SignatureStatus::Trusted : SignatureStatus::Valid;
  } else {
    verdict.status = storeGiven ? SignatureStatus::Untrusted : SignatureStatus::Valid;
  }
  return verdict;
}

TEST_F(SignatureFixtures, OutcomesAndSignersAgreeWithOsslsigncode) {
  std::vector<Case> cases(std::begin(kCases), std::end(kCases));
  cases.insert(cases.end(), std::begin(kSharedCertificateCases), std::end(kSharedCertificateCases));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " with store '" + c.store + "'");
    const bool storeGiven = c.store[0] != '\0';
    const OsslsigncodeVerdict theirs =
        AskOsslsigncode(Path(c.file), Path(storeGiven ? c.store : "ca.pem"), storeGiven);
    const auto store = Store(c.store);
    const auto ours = GetFileSignatureOutsideRun(Path(c.file), store.get());
    ASSERT_TRUE(ours);
    EXPECT_EQ(SignatureStatusName(ours->status), SignatureStatusName(theirs.status));
    // It names the signer wherever it gets as far as the signature (not past a digest
    // mismatch, which it reports first).
    const bool theyReadSigner = theirs.status != SignatureStatus::Unsigned &&
                                theirs.status != SignatureStatus::Malformed &&
                                theirs.status != SignatureStatus::BadDigest;
    if (theyReadSigner) {
      EXPECT_EQ(ours->signer, theirs.signer);
    }
  }
}

// The first certificate-table entry of a fixture: its PKCS#7 structure.
std::vector<std::uint8_t> SignedDataOf(const std::string& path) {
  const std::string bytes = testing::ReadWholeFile(path);
  platform::pe::MemoryByteSource source(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                        bytes.size());
  return platform::pe::ReadCertificateTable(source).signedData;
}

// Everything a check says, as one text that a failure shows.
std::string Described(const platform::SignedDataCheck& check) {
  std::string text = "verdict " + std::to_string(static_cast<int>(check.verdict)) + ", chain " +
                     std::to_string(static_cast<int>(check.chain)) + ", signer '" +
                     check.signer.commonName + "' of '" + check.signer.organisation + "' from '" +
                     check.signer.issuerCommonName + "', content";
  for (const std::uint8_t byte : check.content) text += " " + std::to_string(byte);
  return text;
}

std::string CheckedBothWays(const std::vector<std::uint8_t>& der, const platform::TrustStore* store,
                            std::string& direct) {
  direct = Described(platform::CheckSignedData(der.data(), der.size(), store,
                                               platform::SignedDataChecking::LibcryptoWhole));
  return Described(platform::CheckSignedData(der.data(), der.size(), store,
                                             platform::SignedDataChecking::Quick));
}

TEST_F(SignatureFixtures, QuickCheckGivesWhatLibcryptoGivesOnTheWholeStructure) {
  // A failed check comes between good ones by the same signer, whose kept verification
  // context must not remember it; SHA-256 and SHA-1 take turns with that context too.
  for (const char* file :
       {"signed-sha256.exe", "bad-signature.exe", "signed-sha1.exe", "bad-digest.exe",
        "signed-sha256.exe", "signed-with-chain.exe", "signed-by-twin.exe"}) {
    const std::vector<std::uint8_t> der = SignedDataOf(Path(file));
    // The shared way is only taken where the certificates could be taken out.
    ASSERT_TRUE(platform::pe::TakeOutCertificates(der.data(), der.size())) << file;
    for (const char* storeName : {"", "ca.pem", "other-ca.pem"}) {
      SCOPED_TRACE(std::string(file) + " with store '" + storeName + "'");
      const auto store = Store(storeName);
      // Twice: once as the cache fills, once from it.
      for (int round = 0; round < 2; ++round) {
        std::string direct;
        EXPECT_EQ(CheckedBothWays(der, store.get(), direct), direct);
      }
    }
  }
}

TEST_F(SignatureFixtures, DamagedStructuresEndTheSameEitherWay) {
  // The CA travels beside the signer here, so damage reaches two certificates and the
  // lengths around them; every byte of the head, then every fifth, is changed in turn.
  const std::vector<std::uint8_t> der = SignedDataOf(Path("signed-with-chain.exe"));
  ASSERT_GT(der.size(), 1000u);
  const auto store = Store("ca.pem");
  for (std::size_t at = 0; at < der.size(); at += at < 64 ? 1 : 5) {
    for (const std::uint8_t change : {0x01, 0x80}) {
      std::vector<std::uint8_t> damaged = der;
      damaged[at] ^= change;
      std::string direct;
      EXPECT_EQ(CheckedBothWays(damaged, store.get(), direct), direct)
          << "byte " << at << " changed by " << int{change};
    }
    std::string direct;
    const std::vector<std::uint8_t> cut(der.begin(), der.begin() + static_cast<long>(at));
    EXPECT_EQ(CheckedBothWays(cut, store.get(), direct), direct) << "cut at " << at;
  }
}

// Debian's signed boot programs, fetched from the package archive. Skips where apt-get or the
// archive cannot be reached.
class DebianSignedPrograms : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tree_ = std::make_unique<TempTree>();
    const std::string folder = Quoted(tree_->Root());
    const std::optional<std::string> fetched = Output(
        "cd " + folder + " && timeout 300 apt-get download -q grub-efi-amd64-signed shim-signed" +
        " && for p in *.deb; do dpkg-deb -x \"$p\" unpacked || exit 1; done; echo rc=$?");
    if (!fetched || fetched->find("rc=0") == std::string::npos) {
      skipReason_ = "Debian's signed boot programs could not be had: " +
                    fetched.value_or("the shell did not run");
    }
  }
  static void TearDownTestSuite() { tree_.reset(); }
  void SetUp() override {
    if (!skipReason_.empty()) GTEST_SKIP() << skipReason_;
  }

  static inline std::unique_ptr<TempTree> tree_;
  static inline std::string skipReason_;
};

TEST_F(DebianSignedPrograms, GrubProgramsAreValidAndSignedByDebian) {
  const std::filesystem::path folder =
      testing::NativePath(tree_->Path("unpacked/usr/lib/grub/x86_64-efi-signed"));
  int programs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string path = entry.path().string();
    if (path.size() < 11 || path.substr(path.size() - 11) != ".efi.signed") continue;
    SCOPED_TRACE(path);
    ++programs;
    const auto read = GetFileSignatureOutsideRun(path, nullptr);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->status, SignatureStatus::Valid);
    EXPECT_EQ(read->signer, "Debian Secure Boot Signer 2022 - grub2");
    const std::string theirs = Output("osslsigncode verify -in " + Quoted(path)).value_or("");
    EXPECT_NE(theirs.find("Subject: /CN=" + read->signer), std::string::npos) << theirs;
    EXPECT_NE(theirs.find("Calculated message digest"), std::string::npos) << theirs;
    EXPECT_FALSE(DigestLineSaysMismatch(theirs)) << theirs;
  }
  EXPECT_GT(programs, 0);
}

TEST_F(DebianSignedPrograms, ShimWithItsLargeTableGivesAnOutcome) {
  // osslsigncode refuses this table as corrupted, since it is larger than its first entry;
  // the first entry's signature is what counts here.
  const auto read =
      GetFileSignatureOutsideRun(tree_->Path("unpacked/usr/lib/shim/shimx64.efi.signed"), nullptr);
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->status == SignatureStatus::Valid || read->status == SignatureStatus::Malformed)
      << SignatureStatusName(read->status);
}
#endif

}  // namespace
}  // namespace tessaly
