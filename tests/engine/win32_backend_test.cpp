// What only the Windows backend has: attribute bits, short (8.3) aliases, named mutexes of the
// session, the system folder and the ANSI code page.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/file_operations.h"
#include "platform/file_system.h"
#include "platform/folder_listing.h"
#include "platform/log_file.h"
#include "platform/win32/wide_text.h"
#include "scan/folder_walker.h"
#include "scan/stop_signals.h"
#include "signal_holder.h"
#include "signal_holder_win32.h"
#include "temp_tree.h"
#include "walk_recorder.h"

namespace tessaly {
namespace {

using platform::win32::ToWide;
using testing::NameSearch;
using testing::RecordWalk;
using testing::TempTree;

// The given bits replace the file's whole attribute set instead of being added to it. A failed
// ASSERT returns from this helper only, so the calling test carries on after the failure is
// recorded.
void SetAttributes(const TempTree& tree, const std::string& relative, DWORD attributes) {
  ASSERT_TRUE(SetFileAttributesW(ToWide(tree.Path(relative)).c_str(), attributes))
      << relative << " error " << GetLastError();
}

TEST(Win32Backend, HiddenAndSystemFilesReachTheEvaluationWithTheirBits) {
  TempTree tree;
  // The contents are one, two and three bytes long, so the size checked below also shows that each
  // entry carries the data of its own file.
  tree.File("plain.exe", "p");
  tree.File("hidden.exe", "hh");
  tree.File("system.exe", "sss");
  SetAttributes(tree, "hidden.exe", FILE_ATTRIBUTE_HIDDEN);
  SetAttributes(tree, "system.exe", FILE_ATTRIBUTE_SYSTEM);

  const auto listing = platform::ListFolder(tree.Root(), "*.exe", {});
  ASSERT_EQ(listing.files.size(), 3u);
  for (const auto& entry : listing.files) {
    const DWORD expected = entry.Name == "hidden.exe"   ? FILE_ATTRIBUTE_HIDDEN
                           : entry.Name == "system.exe" ? FILE_ATTRIBUTE_SYSTEM
                                                        : 0;
    // Other bits are masked out first, because the system may set some of its own on a new file,
    // such as the archive bit. The rest must equal the Win32 constants.
    EXPECT_EQ(entry.Attr & (platform::kAttrHidden | platform::kAttrSystem), expected) << entry.Name;
    EXPECT_EQ(entry.Size, static_cast<std::int64_t>(entry.Name == "plain.exe"    ? 1
                                                    : entry.Name == "hidden.exe" ? 2
                                                                                 : 3));
  }

  struct Case {
    bool skipHidden, skipSystem;
    std::size_t found;
  };
  // Each filter takes away exactly one of the three files, so with both on only plain.exe is left.
  for (const Case c :
       {Case{false, false, 3}, Case{true, false, 2}, Case{false, true, 2}, Case{true, true, 1}}) {
    ScanFilters filters;
    filters.skipHidden = c.skipHidden;
    filters.skipSystem = c.skipSystem;
    EXPECT_EQ(RecordWalk(NameSearch(tree.Root(), "*.exe"), filters).matches.size(), c.found);
  }
}

TEST(Win32Backend, HiddenOrSystemFoldersAreNeverEnteredWhateverTheFilters) {
  TempTree tree;
  tree.File("shown/a.exe");
  tree.File("hidden/b.exe");
  tree.File("system/c.exe");
  SetAttributes(tree, "hidden", FILE_ATTRIBUTE_HIDDEN);
  SetAttributes(tree, "system", FILE_ATTRIBUTE_SYSTEM);
  const auto record = RecordWalk(NameSearch(tree.Root(), "*.exe"), ScanFilters{});
  EXPECT_EQ(record.matches, std::vector<std::string>{tree.Path("shown/a.exe")});
  // A folder is never a file of the file pass, whatever the mask.
  EXPECT_TRUE(platform::ListFolder(tree.Root(), "*", {}).files.empty());
}

// The long name ends in .html, which "*.htm" does not match by itself. Only an alias with its
// extension cut to three letters, such as QUARTE~1.HTM, can bring the file in.
TEST(Win32Backend, MaskMatchesThroughTheShortAliasWhereTheSystemHasOne) {
  TempTree tree;
  tree.File("quarterly report.html");
  wchar_t alias[MAX_PATH] = {};
  const std::wstring longPath = ToWide(tree.Path("quarterly report.html"));
  // Gives 0 on failure, and the long path again when the file has no alias, as on volumes where
  // short names are turned off. Both cases skip the test.
  const DWORD length = GetShortPathNameW(longPath.c_str(), alias, MAX_PATH);
  const std::wstring shortPath(alias, length);
  // The zero length is tested first: on an empty string size() - 4 would wrap around and substr
  // would throw.
  if (length == 0 || shortPath == longPath ||
      _wcsicmp(shortPath.substr(shortPath.size() - 4).c_str(), L".HTM") != 0) {
    GTEST_SKIP() << "no short alias ending in .HTM here";
  }
  const auto record = RecordWalk(NameSearch(tree.Root(), "*.htm"), ScanFilters{});
  // The entry keeps its long name.
  EXPECT_EQ(record.matches, std::vector<std::string>{tree.Path("quarterly report.html")});
}

TEST(Win32Backend, ZeroLengthFileIsListedWithSizeZero) {
  TempTree tree;
  tree.File("empty.exe");
  const auto listing = platform::ListFolder(tree.Root(), "*.exe", {});
  ASSERT_EQ(listing.files.size(), 1u);
  EXPECT_EQ(listing.files[0].Size, 0);
  // A file with no content still counts as a match by name.
  EXPECT_EQ(RecordWalk(NameSearch(tree.Root(), "*.exe"), ScanFilters{}).matches.size(), 1u);
}

TEST(Win32Backend, NamedMutexesAreSharedWithAnotherProcess) {
  {
    // The holder lives only in this block, so its destructor has run before the stop signal is
    // checked again.
    testing::SignalHolder holder(false);
    EXPECT_TRUE(IsStopRequested());
    EXPECT_FALSE(IsCloseRequested());
  }
  EXPECT_FALSE(IsStopRequested());  // the holder's end cleared it

  // A named mutex exists as long as some process has a handle to it, so this handle must stay open
  // while the first probe runs.
  auto handle = RaiseCloseSignal();
  ASSERT_NE(handle, nullptr);
  // The helper looks for the name from a process of its own and reports 'y' when it is there, 'n'
  // when it is not.
  const auto seen = testing::StartHelper(L"probe CloseMtx");
  ASSERT_NE(seen.process, nullptr);
  EXPECT_EQ(seen.report, 'y');
  // Waiting for the helper to end makes sure that no handle of its own keeps the name alive for
  // the second probe.
  WaitForSingleObject(seen.process, INFINITE);
  CloseHandle(seen.process);
  // Lets go of this process's handle, after which the name must be gone for others too.
  handle.reset();
  const auto gone = testing::StartHelper(L"probe CloseMtx");
  ASSERT_NE(gone.process, nullptr);
  EXPECT_EQ(gone.report, 'n');
  WaitForSingleObject(gone.process, INFINITE);
  CloseHandle(gone.process);
}

// Opening one folder twice must give equal identities, and two folders side by side must give
// different ones.
TEST(Win32Backend, FolderIdentityComesFromTheVolumeAndFileIndex) {
  TempTree tree;
  tree.Folder("a");
  tree.Folder("b");
  const auto a = platform::OpenSearchedFolder(tree.Path("a/"))->Identity();
  const auto again = platform::OpenSearchedFolder(tree.Path("a/"))->Identity();
  const auto b = platform::OpenSearchedFolder(tree.Path("b/"))->Identity();
  // Checked before the comparisons, which are meant for identities the system could really supply.
  ASSERT_TRUE(a.known);
  EXPECT_EQ(a, again);
  EXPECT_NE(a, b);
}

TEST(Win32Backend, SystemRootIsTheSystemDrivesRoot) {
  wchar_t system[MAX_PATH] = {};
  // At least three characters are needed for a drive, a colon and a backslash:
  // "C:\Windows\system32" gives the expected root "C:\".
  ASSERT_GT(GetSystemDirectoryW(system, MAX_PATH), 2u);
  const std::string root = platform::SystemRootFolder();
  ASSERT_EQ(root.size(), 3u);
  // A drive letter is plain ASCII, so narrowing it loses nothing.
  EXPECT_EQ(root[0], static_cast<char>(system[0]));
  EXPECT_EQ(root.substr(1), ":\\");
  EXPECT_TRUE(platform::SearchFolderExists(root));
}

// The false cases differ in kind: a file where a folder is wanted, a missing last part, a missing
// parent, and a name Windows does not allow. Windows has separate error codes for the last three,
// and each must count as no folder.
TEST(Win32Backend, FolderTestCountsOnlyPlainlyMissingNamesAsMissing) {
  TempTree tree;
  tree.File("file.txt");
  struct Case {
    std::string path;
    bool exists;
  };
  const Case cases[] = {
      {tree.Root(), true},
      {tree.Path("file.txt"), false},
      {tree.Path("missing"), false},
      {tree.Path("missing/deeper"), false},
      {tree.Path("bad<name>"), false},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::SearchFolderExists(c.path), c.exists) << c.path;
}

TEST(Win32Backend, ExportWritesTheAnsiCodePage) {
  if (GetACP() != 1252) GTEST_SKIP() << "the case is written for code page 1252";
  // e-acute fits; a CJK character does not and becomes the default character.
  EXPECT_EQ(platform::ToLogFileEncoding("caf\xC3\xA9"), "caf\xE9");
  // The three UTF-8 bytes are one character, so they become a single question mark, not three.
  EXPECT_EQ(platform::ToLogFileEncoding("\xE6\x97\xA5.exe"), "?.exe");
}

// Windows file names may hold unpaired surrogates, so such a name has to survive the way to bytes
// and back, or its file could not be opened again. The pair D83D DE00 is U+1F600 and takes four
// bytes, while a lone unit takes three.
TEST(Win32Backend, WideTextKeepsLoneSurrogatesAndSupplementaryCharacters) {
  struct Case {
    std::wstring wide;
    std::string text;
  };
  const Case cases[] = {
      {L"plain", "plain"},
      {std::wstring{0xE9}, "\xC3\xA9"},
      {std::wstring{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},  // one character in two units
      {std::wstring{0xD800, L'x'}, "\xED\xA0\x80x"},       // a lone high surrogate
      {std::wstring{0xDC00}, "\xED\xB0\x80"},              // a lone low surrogate
  };
  // Both directions are checked, so each pair must convert without loss.
  for (const Case& c : cases) {
    EXPECT_EQ(platform::win32::FromWide(c.wide), c.text);
    EXPECT_EQ(platform::win32::ToWide(c.text), c.wide);
  }
  // A byte that cannot be decoded becomes U+FFFD, which does not lead back to the byte, so this
  // case stays out of the loop. The literal is in two pieces because a hex escape would otherwise
  // take the "a" as another digit.
  EXPECT_EQ(platform::win32::ToWide("\xFF"
                                    "a"),
            (std::wstring{0xFFFD, L'a'}));
}

TEST(Win32Backend, LogFileIsSharedForReadingOnly) {
  TempTree tree;
  auto log = platform::CreateLogFile(tree.Path("shared.log"));
  ASSERT_NE(log, nullptr);
  const std::wstring path = ToWide(tree.Path("shared.log"));
  // The reader has to share writing, because the log is already open for writing and Windows would
  // refuse an open that does not allow for that.
  const HANDLE reader = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(reader, INVALID_HANDLE_VALUE);
  if (reader != INVALID_HANDLE_VALUE) CloseHandle(reader);
  // This open shares everything the log needs, so what makes it fail is the log's own refusal to
  // share writing. The log must therefore stay open until after this check.
  const HANDLE writer = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
  // Runs only if the expectation above failed, so that a stray handle does not hinder removing the
  // tree.
  if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
  EXPECT_TRUE(log->Close());
}

TEST(Win32Backend, FileActionsUseTheSystemsCopyDeleteAndAttributes) {
  TempTree tree;
  tree.File("src/a.bin", "alpha");
  tree.File("dst/a.bin", "kept");
  // Copying never overwrites, and a fresh name gets the whole file.
  EXPECT_FALSE(platform::CopyFileKeepingExisting(tree.Path("src/a.bin"), tree.Path("dst/a.bin")));
  EXPECT_EQ(testing::ReadWholeFile(tree.Path("dst/a.bin")), "kept");
  EXPECT_TRUE(platform::CopyFileKeepingExisting(tree.Path("src/a.bin"), tree.Path("dst/b.bin")));
  EXPECT_EQ(testing::ReadWholeFile(tree.Path("dst/b.bin")), "alpha");

  // Windows refuses to delete a read-only file, so the removal below depends on the attributes
  // being cleared first.
  SetAttributes(tree, "src/a.bin", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
  platform::ClearFileAttributes(tree.Path("src/a.bin"));
  // For a missing file the call returns a value with all bits set, so this check would fail in
  // that case too.
  EXPECT_EQ(GetFileAttributesW(ToWide(tree.Path("src/a.bin")).c_str()) &
                (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN),
            0u);
  EXPECT_TRUE(platform::RemoveFile(tree.Path("src/a.bin")));
  EXPECT_FALSE(platform::FileExists(tree.Path("src/a.bin")));
  // The file is already gone, and removing a missing file must be reported as a failure.
  EXPECT_FALSE(platform::RemoveFile(tree.Path("src/a.bin")));
  // A temporary file is nobody's protected system file.
  EXPECT_FALSE(platform::IsProtectedSystemFile(tree.Path("dst/b.bin")));
}

}  // namespace
}  // namespace tessaly
