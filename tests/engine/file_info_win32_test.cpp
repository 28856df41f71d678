// File information through the Windows services: the sharing rule of the digest's reading,
// the version strings of a library the system itself ships, and a program the version
// services cannot open.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "fileinfo/file_hashes.h"
#include "fileinfo/version_strings.h"
#include "platform/pe/byte_source.h"
#include "platform/pe/pe_version_resource.h"
#include "platform/pe/version_tree.h"
#include "platform/win32/wide_text.h"
#include "scan/unicode_text.h"
#include "temp_tree.h"

namespace tessaly {
namespace {

using platform::win32::FromWide;
using platform::win32::ToWide;
using testing::ReadWholeFile;
using testing::TempTree;

// Keeps a file open with a chosen access and share mode for as long as the object lives, so that a
// test can act as the other program in a sharing conflict. The scope of the object is the length
// of the hold.
class HeldFile {
 public:
  // A failed open does not throw: it leaves INVALID_HANDLE_VALUE in handle_. Callers have to check
  // IsOpen() first, or a test would go on with nothing holding the file.
  HeldFile(const std::string& path, DWORD access, DWORD share)
      : handle_(CreateFileW(ToWide(path).c_str(), access, share, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~HeldFile() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  // A copy would close the same handle a second time.
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

// Windows checks sharing both ways: the new opening's access against what the holder shares, and
// the holder's access against what the new opening shares.
TEST(FileInfoWin32, DigestNeedsEveryOtherHandleToBeReadOnlyAndToShareReading) {
  TempTree tree;
  tree.File("abc", "abc");
  const std::string path = tree.Path("abc");
  const std::string md5 = "900150983CD24FB0D6963F7D28E17F72";
  struct Case {
    const char* holder;
    DWORD access, share;
    bool digestable;
  };
  // The second row fails on the holder's side, which shares nothing. The writer in the third row
  // shares both reading and writing, so there the refusal has to come from the digest's own
  // opening, which must not admit a writer.
  const Case cases[] = {
      {"another reader", GENERIC_READ, FILE_SHARE_READ, true},
      {"a reader that shares nothing", GENERIC_READ, 0, false},
      {"a writer that lets others read", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, false},
  };
  for (const Case& c : cases) {
    const HeldFile held(path, c.access, c.share);
    ASSERT_TRUE(held.IsOpen()) << c.holder;
    EXPECT_EQ(GetFileHashes(path, false), c.digestable ? md5 : "") << c.holder;
  }
  // The last holder was closed at the end of its pass, so the refusals above must leave nothing
  // behind.
  EXPECT_EQ(GetFileHashes(path, false), md5);
}

std::string SystemLibrary(const wchar_t* name) {
  wchar_t folder[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  // Zero means the call failed; a result of MAX_PATH or more is the size it would have needed,
  // with the folder not filled in. Both give the empty path.
  if (length == 0 || length >= MAX_PATH) return "";
  return FromWide(folder) + "\\" + FromWide(name);
}

// The same string found without the system's services: the resource read from the file's
// bytes and looked up under its first translation entry.
std::optional<std::u16string> StringFromTheImage(const std::string& path, std::u16string key) {
  const std::string image = ReadWholeFile(path);
  platform::pe::MemoryByteSource source(reinterpret_cast<const std::uint8_t*>(image.data()),
                                        image.size());
  const std::vector<std::uint8_t> block = platform::pe::ReadVersionResource(source);
  const auto table =
      platform::pe::FindVersionTreeValue(block.data(), block.size(), u"\\VarFileInfo\\Translation");
  // A translation entry is two 16-bit words, language and then code page, so fewer than four
  // readable bytes hold no entry.
  if (!table || table->readable < 4) return std::nullopt;
  const std::uint8_t* entry = block.data() + table->offset;
  char sub[32];
  // The words are stored low byte first, while the block's name has the high byte first: the bytes
  // 09 04 B0 04 give "040904B0".
  std::snprintf(sub, sizeof sub, "%02X%02X%02X%02X", entry[1], entry[0], entry[3], entry[2]);
  const std::u16string path16 = u"\\StringFileInfo\\" + Utf8ToUtf16(sub) + u"\\" + key;
  const auto value = platform::pe::FindVersionTreeValue(block.data(), block.size(), path16);
  if (!value) return std::nullopt;
  std::u16string text;
  // Only whole 16-bit units are read: with 5 readable bytes the loop takes offsets 0 and 2 and
  // leaves the odd last byte.
  for (std::size_t at = value->offset; at + 2 <= value->offset + value->readable; at += 2) {
    const char16_t unit = static_cast<char16_t>(block[at] | (block[at + 1] << 8));
    if (unit == 0) break;
    text += unit;
  }
  return text;
}

TEST(FileInfoWin32, VersionStringsOfTheSystemsOwnLibrary) {
  const std::string kernel = SystemLibrary(L"kernel32.dll");
  ASSERT_FALSE(kernel.empty());
  const std::u16string company = GetFileCompanyName(kernel);
  const std::u16string description = GetFileDescription(kernel);
  EXPECT_NE(company, u"Unknown");
  EXPECT_NE(description, u"Unknown");
  // The value is wrapped in an optional so that a string the image lookup cannot find, a nullopt,
  // counts as a difference.
  EXPECT_EQ(std::optional(company), StringFromTheImage(kernel, u"CompanyName"));
  EXPECT_EQ(std::optional(description), StringFromTheImage(kernel, u"FileDescription"));
  const TFileVersionInfo info = ReadFileVersionInfo(kernel);
  EXPECT_EQ(info.fCompanyName, company);
  EXPECT_EQ(std::optional(info.fFileVersion), StringFromTheImage(kernel, u"FileVersion"));
  EXPECT_FALSE(info.fFileVersion.empty());
}

TEST(FileInfoWin32, AProgramThatCannotBeOpenedIsToldAndOneWithoutVersionInformationIsNot) {
  TempTree tree;
  // A copy of the library, so the exclusive hold below falls on a file of the test's own and not
  // on the system's.
  tree.File("library.dll", ReadWholeFile(SystemLibrary(L"kernel32.dll")));
  tree.File("notes.txt", "no program");
  const std::string library = tree.Path("library.dll");
  std::optional<platform::ReadFailure> failure;
  const std::u16string company = GetFileCompanyName(library, &failure);
  ASSERT_NE(company, u"Unknown");
  EXPECT_FALSE(failure);
  {
    // Sharing nothing makes every other opening for reading fail until this block ends.
    const HeldFile held(library, GENERIC_READ, 0);
    ASSERT_TRUE(held.IsOpen());
    EXPECT_EQ(GetFileCompanyName(library, &failure), u"Unknown");
    ASSERT_TRUE(failure);
    EXPECT_NE(failure->reason, "");
  }
  // Cleared so that the next check sees only what the call for notes.txt reports. Both calls
  // return "Unknown"; the failure alone tells a file that could not be opened from one without
  // version information.
  failure.reset();
  EXPECT_EQ(GetFileCompanyName(tree.Path("notes.txt"), &failure), u"Unknown");
  EXPECT_FALSE(failure);
  // With the holder gone the same file must answer as it did at first, again without a failure.
  EXPECT_EQ(GetFileCompanyName(library, &failure), company);
  EXPECT_FALSE(failure);
}

}  // namespace
}  // namespace tessaly
