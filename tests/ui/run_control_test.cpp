// The window side of a run: validation in order, the controls and status texts before,
// during and after a run, Stop, Exit and the close command, and runs that never mix.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "fileinfo/file_info_operations.h"
#include "scan/stop_signals.h"
#include "tests/engine/listing_seam.h"
#include "tests/engine/temp_tree.h"
#include "ui_test_support.h"

using tessaly::testing::Entries;
using tessaly::testing::SearchAndWait;
using tessaly::testing::TempTree;
using tessaly::testing::Windows;
using tessaly::ui::Named;

namespace {

struct ControlStates {
  bool search, stop, clearList, exportList, filters, browse, fileMask, searchString, path, type;
  bool operator==(const ControlStates&) const = default;
};

ControlStates StatesOf(const tessaly::ui::MainWindow& form) {
  return {Named<QPushButton>(form, "btnSearch")->isEnabled(),
          Named<QPushButton>(form, "btnStop")->isEnabled(),
          Named<QPushButton>(form, "btnClearList")->isEnabled(),
          Named<QPushButton>(form, "btnExport")->isEnabled(),
          Named<QPushButton>(form, "btnFilters")->isEnabled(),
          Named<QPushButton>(form, "btnBrowse")->isEnabled(),
          Named<QLineEdit>(form, "edFileMask")->isEnabled(),
          Named<QLineEdit>(form, "edSearchString")->isEnabled(),
          Named<QLineEdit>(form, "edPath")->isEnabled(),
          Named<QComboBox>(form, "cb")->isEnabled()};
}

constexpr ControlStates kIdle{true, false, false, false, true, true, true, true, true, true};
constexpr ControlStates kRunning{false, true,  false, false, false,
                                 false, false, false, false, false};
constexpr ControlStates kEndedWithEntries{true, false, true, true, true,
                                          true, true,  true, true, true};

QString Q(const std::string& text) { return QString::fromStdString(text); }

// A tree big enough that its walk is still under way a frame after Search.
void MakeWideTree(TempTree& tree, int files) {
  for (int i = 0; i < files; ++i)
    tree.File("d" + std::to_string(i % 40) + "/f" + std::to_string(i) + ".exe");
}

}  // namespace

// Signs the fixture programs into `folder` with the project's script. Started with
// posix_spawn rather than QProcess: QProcess forks this many-threaded test, which the thread
// sanitizer refuses, while a spawned child shares nothing with it before it runs bash.
bool MakeSignatureFixtures(const std::string& folder, const std::string& logPath,
                           std::string& failure) {
  const std::string script = TESSALY_FIXTURE_DIR "/../make-signature-fixtures.sh";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<char*> argv{const_cast<char*>("bash"), const_cast<char*>(script.c_str()),
                          const_cast<char*>(folder.c_str()), nullptr};
  pid_t child = 0;
  const int started = posix_spawnp(&child, "bash", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) {
    failure = "bash could not be started: " + std::string(std::strerror(started));
    return false;
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  std::ostringstream log;
  log << std::ifstream(logPath).rdbuf();
  failure = log.str();
  return false;
}

class RunControlTest : public QObject {
  Q_OBJECT
 private slots:
  void validationStopsAtTheFirstFailureWithItsMessage_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("searchString");
    QTest::addColumn<QString>("message");
    const QString missing = QStringLiteral("/no/such/folder/here");
    QTest::newRow("empty folder and empty mask") << ""
                                                 << ""
                                                 << "*"
                                                 << "The folder does not exist.";
    QTest::newRow("missing folder") << missing << "*.exe"
                                    << ""
                                    << "The folder does not exist.";
    QTest::newRow("mask of blanks") << "."
                                    << "  \t"
                                    << "*"
                                    << "Input a correct file mask, example *.exe or *.doc";
    QTest::newRow("empty mask before empty string")
        << "."
        << ""
        << ""
        << "Input a correct file mask, example *.exe or *.doc";
    QTest::newRow("string of blanks") << "."
                                      << "*.exe"
                                      << "   "
                                      << "Input a string to search.";
    QTest::newRow("invalid search string") << "."
                                           << "*"
                                           << "[ab"
                                           << "'[ab' is an invalid mask at (4)";
  }

  void validationStopsAtTheFirstFailureWithItsMessage() {
    QFETCH(QString, folder);
    QFETCH(QString, mask);
    QFETCH(QString, searchString);
    QFETCH(QString, message);
    TempTree tree;
    tree.File("a.exe");
    Windows windows;
    auto& messages = windows.messages;
    auto& form = *windows.form;
    // An earlier run's list and status stay as they are after a failed validation.
    Named<QLineEdit>(form, "edPath")->setText(Q(tree.Root()));
    QVERIFY(SearchAndWait(form));
    QCOMPARE(form.ResultList().Count(), std::size_t{1});

    Named<QLineEdit>(form, "edPath")->setText(folder == "." ? Q(tree.Root()) : folder);
    Named<QLineEdit>(form, "edFileMask")->setText(mask);
    Named<QLineEdit>(form, "edSearchString")->setText(searchString);
    Named<QPushButton>(form, "btnSearch")->click();
    QCOMPARE(messages.shown.size(), std::size_t{1});
    QCOMPARE(messages.shown[0].text, message);
    QVERIFY(messages.shown[0].icon == tessaly::ui::MessageIcon::Error);
    QVERIFY(messages.shown[0].buttons == tessaly::ui::MessageButtons::Ok);
    QVERIFY(!form.IsRunning());
    QCOMPARE(form.ResultList().Count(), std::size_t{1});
    QCOMPARE(Named<QLineEdit>(form, "StatusEdit")->text(), QStringLiteral("Scan finished..."));
    QVERIFY(StatesOf(form) == kEndedWithEntries);
  }

  void controlsAndStatusBeforeDuringAndAfterARun() {
    TempTree tree;
    tree.File("b.exe");
    tree.File("a.txt");
    tree.File("sub/c.EXE");
    Windows windows;
    auto& messages = windows.messages;
    auto& form = *windows.form;
    QCOMPARE(Named<QLineEdit>(form, "StatusEdit")->text(), QStringLiteral("Idle..."));
    QVERIFY(StatesOf(form) == kIdle);

    Named<QLineEdit>(form, "edPath")->setText(Q(tree.Root()));
    QSignalSpy ended(&form, &tessaly::ui::MainWindow::runEnded);
    QStringList statuses;
    connect(Named<QLineEdit>(form, "StatusEdit"), &QLineEdit::textChanged, this,
            [&](const QString& text) { statuses << text; });
    Named<QPushButton>(form, "btnSearch")->click();
    QVERIFY(form.IsRunning());
    QVERIFY(StatesOf(form) == kRunning);
    QCOMPARE(Named<QLineEdit>(form, "StatusEdit")->text(), QStringLiteral("Scanning..."));
    QVERIFY(ended.wait(10000));

    QCOMPARE(Named<QLineEdit>(form, "StatusEdit")->text(), QStringLiteral("Scan finished..."));
    QVERIFY(StatesOf(form) == kEndedWithEntries);
    QVERIFY(messages.shown.empty());
    // The folder's own files first, then its sub-folder; the typed folder ended with "/".
    const std::vector<std::string> expected{tree.Path("b.exe"), tree.Path("sub/c.EXE")};
    QVERIFY(Entries(form) == expected);
    QCOMPARE(statuses.first(), QStringLiteral("Scanning..."));
    QCOMPARE(statuses.last(), QStringLiteral("Scan finished..."));
    QVERIFY(std::all_of(statuses.begin() + 1, statuses.end() - 1,
                        [](const QString& s) { return s.startsWith("Scanning /"); }));

    // A folder typed without its separator gets one; no match leaves both buttons disabled.
    Named<QLineEdit>(form, "edPath")->setText(Q(tree.Root()).chopped(1));
    Named<QLineEdit>(form, "edFileMask")->setText(QStringLiteral("*.none"));
    QVERIFY(SearchAndWait(form));
    QVERIFY(Entries(form).empty());
    QVERIFY(StatesOf(form) == kIdle);
  }

  // The status line names the files and folders as the list does: a folder whose name holds
  // a right-to-left override or a line break shows them escaped.
  void theStatusLineShowsNamesEscaped() {
    TempTree tree;
    tree.File(
        "rtl\xE2\x80\xAE"
        "txt.exe/new\nline.exe");
    Windows windows;
    auto& form = *windows.form;
    Named<QLineEdit>(form, "edPath")->setText(Q(tree.Root()));
    QStringList statuses;
    connect(Named<QLineEdit>(form, "StatusEdit"), &QLineEdit::textChanged, this,
            [&](const QString& text) { statuses << text; });
    QVERIFY(SearchAndWait(form));
    QVERIFY(Entries(form) == std::vector<std::string>{tree.Path("rtl\xE2\x80\xAE"
                                                                "txt.exe/new\nline.exe")});
    const QStringList walked = statuses.mid(1, statuses.size() - 2);
    QVERIFY2(!walked.isEmpty(), qPrintable(statuses.join(" | ")));
    QVERIFY2(walked.last().contains("rtl\\u202Etxt.exe/"), qPrintable(walked.last()));
    for (const QString& status : walked)
      QVERIFY(!status.contains(QChar(0x202E)) && !status.contains(QLatin1Char('\n')));
  }

  // A run that could not read every folder says how many after "Scan finished...", and one
  // click on the status line lists them with the system's reasons, as the command line does.
  void anIncompleteSearchSaysSoAndListsWhatItCouldNotRead() {
    TempTree tree;
    tree.File("a.exe");
    tree.File("gone/b.exe");
    tree.File("also gone/c.exe");
    Windows windows;
    auto& form = *windows.form;
    // Both folders vanish once the searched folder has been listed in the first run, before
    // the walk enters them.
    std::atomic<bool> firstListing{true};
    tessaly::testing::ListingSeam vanish(
        [&](const tessaly::platform::OpenFolder&, tessaly::platform::FolderListing& listing) {
          if (!firstListing.exchange(false)) return;
          for (const auto& folder : listing.subfolders) {
            std::filesystem::remove_all(tree.Path(folder.Name));
          }
        });
    Named<QLineEdit>(form, "edPath")->setText(Q(tree.Root()));
    QVERIFY(SearchAndWait(form));
    QVERIFY(Entries(form) == std::vector<std::string>{tree.Path("a.exe")});
    QCOMPARE(Named<QLineEdit>(form, "StatusEdit")->text(),
             QStringLiteral("Scan finished... 2 folders could not be read"));
    QVERIFY(!Named<QLineEdit>(form, "StatusEdit")->toolTip().isEmpty());
    QTest::mouseClick(Named<QLineEdit>(form, "StatusEdit"), Qt::LeftButton);
    auto* shown = form.findChild<QPlainTextEdit*>("UnreadableText");
    QVERIFY(shown != nullptr);
    QStringList lines = shown->toPlainText().split('\n', Qt::SkipEmptyParts);
    lines.sort();
    QCOMPARE(lines,
             (QStringList{
                 "cannot read folder " + Q(tree.Path("also gone/")) + ": No such file or directory",
                 "cannot read folder " + Q(tree.Path("gone/")) + ": No such file or directory"}));
    shown->window()->close();

    // A run that reads everything says nothing more, and has nothing to list.
    tree.File("gone/b.exe");
    QVERIFY(SearchAndWait(form));
    QCOMPARE(Named<QLineEdit>(form, "StatusEdit")->text(), QStringLiteral("Scan finished..."));
    QCOMPARE(form.ShowUnreadable(), nullptr);
  }

  // A digest list: the search string names the list's file; the list is read and checked
  // first, its errors told as the command line tells them, and each match shows the digest
  // it matched by with the list's description.
  void aDigestListSearchMatchesByTheListAndTellsItsErrors() {
    TempTree tree;
    tree.File("files/a.exe", "abc");
    tree.File("files/b.exe", "other");
    tree.File("list.txt", "900150983cd24fb0d6963f7d28e17f72;<b>known bad</b>\n");
    tree.File("broken.txt", "this is no digest\n");
    Windows windows;
    auto& form = *windows.form;
    Named<QComboBox>(form, "cb")->setCurrentText(QStringLiteral("Digest list"));
    QVERIFY(Named<QPushButton>(form, "btnDigestList")->isVisibleTo(&form));
    Named<QLineEdit>(form, "edPath")->setText(Q(tree.Path("files/")));
    Named<QLineEdit>(form, "edSearchString")->setText(Q(tree.Path("broken.txt")));
    Named<QPushButton>(form, "btnSearch")->click();
    QCOMPARE(windows.messages.Texts(),
             QStringList{Q(tree.Path("broken.txt")) + ":1: not a digest"});
    QVERIFY(!form.IsRunning());
    QVERIFY(Named<QPushButton>(form, "btnSearch")->isEnabled());

    Named<QLineEdit>(form, "edSearchString")->setText(Q(tree.Path("list.txt")));
    QVERIFY(SearchAndWait(form));
    QVERIFY(Entries(form) == std::vector<std::string>{tree.Path("files/a.exe")});
    const QModelIndex matched = form.ResultList().index(0, 3);
    QCOMPARE(form.ResultList().data(matched, Qt::DisplayRole).toString(),
             QStringLiteral("900150983CD24FB0D6963F7D28E17F72 <b>known bad</b>"));
    QCOMPARE(form.ResultList().data(form.ResultList().index(0, 1), Qt::DisplayRole).toString(),
             QStringLiteral("3"));
  }

  // The filters dialog's second group narrows the search as the command line's options do;
  // a value it cannot read is told, naming it, and no run begins.
  void theSecondFilterGroupNarrowsTheSearch() {
    TempTree tree;
    tree.File("keep/a.exe", "abc");
    tree.File("node_modules/b.exe", "abc");
    tree.File("keep/deeper/c.exe", "abc");
    tree.File("keep/big.exe", std::string(2048, 'x'));
    Windows windows;
    auto& form = *windows.form;
    Named<QLineEdit>(form, "edPath")->setText(Q(tree.Root()));
    Named<QLineEdit>(windows.filters, "edLeaveOut")->setText(QStringLiteral("node_modules"));
    Named<QSpinBox>(windows.filters, "spLevelsDown")->setValue(2);
    QVERIFY(SearchAndWait(form));
    QVERIFY(Entries(form) ==
                (std::vector<std::string>{tree.Path("keep/a.exe"), tree.Path("keep/big.exe")}) ||
            Entries(form) ==
                (std::vector<std::string>{tree.Path("keep/big.exe"), tree.Path("keep/a.exe")}));
    Named<QLineEdit>(windows.filters, "edAtLeast")->setText(QStringLiteral("2k"));
    QVERIFY(SearchAndWait(form));
    QVERIFY(Entries(form) == std::vector<std::string>{tree.Path("keep/big.exe")});

    Named<QLineEdit>(windows.filters, "edLaterThan")->setText(QStringLiteral("yesterday"));
    Named<QPushButton>(form, "btnSearch")->click();
    QCOMPARE(windows.messages.Texts().size(), 1);
    QVERIFY2(windows.messages.Texts()[0].startsWith(
                 QStringLiteral("The field \"Later than\" takes a duration back from now")),
             qPrintable(windows.messages.Texts()[0]));
    QVERIFY(windows.messages.Texts()[0].endsWith(QStringLiteral(", not 'yesterday'")));
    QVERIFY(!form.IsRunning());
  }

  // Once a run ends, the window says how many it found and how long it took.
  void theCountAndTheTimeShowOnceARunEnds() {
    TempTree tree;
    tree.File("a.exe");
    tree.File("sub/b.exe");
    Windows windows;
    auto& form = *windows.form;
    Named<QLineEdit>(form, "edPath")->setText(Q(tree.Root()));
    QVERIFY(Named<QLabel>(form, "RunSummary")->text().isEmpty());
    QVERIFY(SearchAndWait(form));
    const QRegularExpression summary(QStringLiteral("^2 found in \\d+[.,]\\d s$"));
    QVERIFY2(summary.match(Named<QLabel>(form, "RunSummary")->text()).hasMatch(),
             qPrintable(Named<QLabel>(form, "RunSummary")->text()));
  }

  void stopEndsTheRunAndTheNextSearchClearsTheSignal() {
    TempTree tree;
    MakeWideTree(tree, 3000);
    Windows windows;
    auto& form = *windows.form;
    Named<QLineEdit>(form, "edPath")->setText(Q(tree.Root()));
    QSignalSpy ended(&form, &tessaly::ui::MainWindow::runEnded);
    Named<QPushButton>(form, "btnSearch")->click();
    Named<QPushButton>(form, "btnStop")->click();
    Named<QPushButton>(form, "btnStop")->click();  // one signal, one handle
    QVERIFY(tessaly::IsStopRequested());
    QVERIFY(ended.wait(10000));
    QCOMPARE(Named<QLineEdit>(form, "StatusEdit")->text(), QStringLiteral("Scan stopped..."));
    QVERIFY(!Named<QPushButton>(form, "btnStop")->isEnabled());
    QVERIFY(Named<QPushButton>(form, "btnSearch")->isEnabled());

    // A failed validation leaves the signal standing.
    Named<QLineEdit>(form, "edFileMask")->setText(QString());
    Named<QPushButton>(form, "btnSearch")->click();
    QVERIFY(tessaly::IsStopRequested());

    Named<QLineEdit>(form, "edFileMask")->setText(QStringLiteral("*.exe"));
    Named<QPushButton>(form, "btnSearch")->click();
    QVERIFY(!tessaly::IsStopRequested());
    QVERIFY(ended.wait(20000));
    QCOMPARE(Named<QLineEdit>(form, "StatusEdit")->text(), QStringLiteral("Scan finished..."));
    QCOMPARE(form.ResultList().Count(), std::size_t{3000});
  }

  // Enter in the folder field starts the run; a second Enter meets Stop, which has the
  // focus, and not Exit, which follows the disabled inputs in the Tab order.
  void aSecondEnterDuringARunPressesStopAndTheWindowStays() {
    TempTree tree;
    MakeWideTree(tree, 3000);
    Windows windows;
    auto& form = *windows.form;
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    auto* path = Named<QLineEdit>(form, "edPath");
    path->setText(Q(tree.Root()));
    path->setFocus();
    QSignalSpy ended(&form, &tessaly::ui::MainWindow::runEnded);
    QTest::keyClick(path, Qt::Key_Return);
    QVERIFY(form.IsRunning());
    QCOMPARE(QApplication::focusWidget(), Named<QPushButton>(form, "btnStop"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(ended.wait(10000));
    QVERIFY(form.isVisible());
    QCOMPARE(Named<QLineEdit>(form, "StatusEdit")->text(), QStringLiteral("Scan stopped..."));
    QCOMPARE(QApplication::focusWidget(), Named<QPushButton>(form, "btnSearch"));
  }

  // A failure inside the worker ends the run as usual and is then shown in an error box.
  void aFailureInTheWorkerIsShownAfterTheRun() {
    TempTree tree;
    tree.File("a.exe", "a");
    tessaly::FileInfoOperations failing = tessaly::SystemFileInfoOperations();
    failing.digests = [](const tessaly::platform::FileLocation&, tessaly::DigestSet,
                         std::stop_token) -> tessaly::Reading<std::optional<tessaly::DigestTexts>> {
      throw std::runtime_error("the disk went away");
    };
    // Where the processor hashes several files at once, the workers use that operation.
    if (failing.md5SideBySide) {
      failing.md5SideBySide = [](tessaly::DigestQueue&, std::stop_token) {
        throw std::runtime_error("the disk went away");
      };
    }
    Windows windows(failing);
    auto& messages = windows.messages;
    auto& form = *windows.form;
    Named<QLineEdit>(form, "edPath")->setText(Q(tree.Root()));
    Named<QComboBox>(form, "cb")
        ->setCurrentIndex(tessaly::SearchTypeRowOf(tessaly::SearchType::MD5).windowIndex);
    const bool ended = SearchAndWait(form);
    QVERIFY(ended);
    QCOMPARE(Named<QLineEdit>(form, "StatusEdit")->text(), QStringLiteral("Scan finished..."));
    QVERIFY(StatesOf(form) == kIdle);
    QCOMPARE(messages.shown.size(), std::size_t{1});
    QVERIFY(messages.shown[0].icon == tessaly::ui::MessageIcon::Error);
    QVERIFY(messages.shown[0].text.contains(QStringLiteral("the disk went away")));
  }

  void theSignerSearchListsTheProgramsWhoseSignatureHolds() {
    TempTree tree;
    std::string failure;
    if (!MakeSignatureFixtures(tree.Path("made"), tree.Path("made.log"), failure)) {
      QSKIP(qPrintable(QStringLiteral("the signed fixtures could not be made: ") +
                       QString::fromStdString(failure)));
    }
    Windows windows;
    auto& form = *windows.form;
    auto* types = Named<QComboBox>(form, "cb");
    // The sixth type, after the five whose places stay as they were.
    QCOMPARE(types->itemText(tessaly::SearchTypeRowOf(tessaly::SearchType::Signer).windowIndex),
             QStringLiteral("Signer"));
    types->setCurrentIndex(tessaly::SearchTypeRowOf(tessaly::SearchType::Signer).windowIndex);
    Named<QLineEdit>(form, "edSearchString")->setText(QStringLiteral("quillmoor fixture*"));
    Named<QLineEdit>(form, "edPath")->setText(Q(tree.Path("made")));
    QVERIFY(SearchAndWait(form));
    std::vector<std::string> entries = Entries(form);
    std::sort(entries.begin(), entries.end());
    const std::vector<std::string> expected{tree.Path("made/signed-sha1.exe"),
                                            tree.Path("made/signed-sha256.exe")};
    QVERIFY(entries == expected);
  }

  void aStopSignalOfAnotherInstanceEndsTheRunAtOnce() {
    TempTree tree;
    MakeWideTree(tree, 200);
    Windows windows;
    auto& form = *windows.form;
    Named<QLineEdit>(form, "edPath")->setText(Q(tree.Root()));
    QSignalSpy ended(&form, &tessaly::ui::MainWindow::runEnded);
    Named<QPushButton>(form, "btnSearch")->click();  // clears only this window's own handle
    const auto otherInstance = tessaly::RaiseStopSignal();
    QVERIFY(ended.wait(10000));
    QCOMPARE(Named<QLineEdit>(form, "StatusEdit")->text(), QStringLiteral("Scan stopped..."));
  }

  void exitDuringARunStopsItAndClosesTheWindow() {
    TempTree tree;
    MakeWideTree(tree, 3000);
    Windows windows;
    auto& form = *windows.form;
    Named<QLineEdit>(form, "edPath")->setText(Q(tree.Root()));
    Named<QPushButton>(form, "btnSearch")->click();
    QVERIFY(form.IsRunning());
    Named<QPushButton>(form, "btnExit")->click();
    QVERIFY(!form.isVisible());
    QVERIFY(!form.IsRunning());
    QCOMPARE(Named<QLineEdit>(form, "StatusEdit")->text(), QStringLiteral("Scan stopped..."));
    QVERIFY(tessaly::IsStopRequested());
    QVERIFY(!tessaly::IsCloseRequested());
    windows.form.reset();
    QVERIFY(!tessaly::IsStopRequested());
  }

  void theCloseCommandRaisesTheCloseSignalAndEndsTheRun() {
    TempTree tree;
    MakeWideTree(tree, 3000);
    Windows windows;
    auto& form = *windows.form;
    Named<QLineEdit>(form, "edPath")->setText(Q(tree.Root()));
    Named<QPushButton>(form, "btnSearch")->click();
    form.close();  // what the close box and Alt+F4 do
    QVERIFY(!form.isVisible());
    QVERIFY(!form.IsRunning());
    QVERIFY(tessaly::IsCloseRequested());
    QVERIFY(!tessaly::IsStopRequested());
    QCOMPARE(Named<QLineEdit>(form, "StatusEdit")->text(), QStringLiteral("Scan finished..."));
    windows.form.reset();
    QVERIFY(!tessaly::IsCloseRequested());
  }

  void exitWithoutARunStillRaisesTheStopSignal() {
    Windows windows;
    Named<QAction>(*windows.form, "Exit1")->trigger();
    QVERIFY(!windows.form->isVisible());
    QVERIFY(tessaly::IsStopRequested());
    QVERIFY(!tessaly::IsCloseRequested());
    windows.form.reset();
  }

  void aStaleRunNeverReportsIntoALaterOne() {
    TempTree big;
    MakeWideTree(big, 6000);
    TempTree small;
    small.File("one.exe");
    small.File("two.exe");
    Windows windows;
    auto& form = *windows.form;
    QSignalSpy ended(&form, &tessaly::ui::MainWindow::runEnded);

    Named<QLineEdit>(form, "edPath")->setText(Q(big.Root()));
    Named<QPushButton>(form, "btnSearch")->click();
    // Raised before the window takes its first frame of reports, so the run ends stopped
    // while its worker is still walking.
    Named<QPushButton>(form, "btnStop")->click();
    QVERIFY(ended.wait(10000));
    QCOMPARE(Named<QLineEdit>(form, "StatusEdit")->text(), QStringLiteral("Scan stopped..."));

    QStringList statuses;
    connect(Named<QLineEdit>(form, "StatusEdit"), &QLineEdit::textChanged, this,
            [&](const QString& text) { statuses << text; });
    Named<QLineEdit>(form, "edPath")->setText(Q(small.Root()));
    Named<QPushButton>(form, "btnSearch")
        ->click();  // clears the named stop signal the first worker may still test
    QVERIFY(ended.count() == 2 || ended.wait(10000));
    QTest::qWait(200);  // a stale worker would have reported by now
    const std::vector<std::string> expected{small.Path("one.exe"), small.Path("two.exe")};
    std::vector<std::string> entries = Entries(form);
    std::sort(entries.begin(), entries.end());
    QVERIFY(entries == expected);
    for (const QString& status : statuses)
      QVERIFY2(!status.contains(Q(big.Root())), qPrintable(status));
    QCOMPARE(Named<QLineEdit>(form, "StatusEdit")->text(), QStringLiteral("Scan finished..."));
  }

  void aStaleWorkerStillDigestingNeverReportsIntoTheNextRun() {
    // The first run is stopped while its worker digests a large file: whatever that worker
    // still does once its run is over (the rest of the digest where it reads the file itself,
    // one more piece where a pool reads it) falls within the next run, which digests a larger
    // file, and none of it may reach that run's list, status line or end.
    TempTree first;
    first.SizedFile("first.bin", std::int64_t{128} << 20);
    TempTree second;
    second.File("small.bin", "x");
    second.SizedFile("larger.bin", std::int64_t{192} << 20);
    Windows windows;
    auto& form = *windows.form;
    auto* status = Named<QLineEdit>(form, "StatusEdit");
    QSignalSpy ended(&form, &tessaly::ui::MainWindow::runEnded);
    Named<QCheckBox>(windows.filters, "cbSkipByFileSize")->setChecked(false);  // over 25 MB
    Named<QLineEdit>(form, "edFileMask")->setText(QStringLiteral("*"));
    Named<QComboBox>(form, "cb")
        ->setCurrentIndex(tessaly::SearchTypeRowOf(tessaly::SearchType::MD5).windowIndex);

    Named<QLineEdit>(form, "edPath")->setText(Q(first.Root()));
    Named<QPushButton>(form, "btnSearch")->click();
    QTRY_VERIFY_WITH_TIMEOUT(status->text().endsWith(QStringLiteral("first.bin")), 10000);
    Named<QPushButton>(form, "btnStop")->click();
    QVERIFY(ended.wait(10000));
    QCOMPARE(status->text(), QStringLiteral("Scan stopped..."));

    QStringList statuses;
    connect(status, &QLineEdit::textChanged, this, [&](const QString& text) { statuses << text; });
    Named<QLineEdit>(form, "edPath")->setText(Q(second.Root()));
    Named<QPushButton>(form, "btnSearch")->click();
    QVERIFY(ended.count() == 2 || ended.wait(60000));
    QCOMPARE(status->text(), QStringLiteral("Scan finished..."));
    std::vector<std::string> entries = Entries(form);
    std::sort(entries.begin(), entries.end());
    const std::vector<std::string> expected{second.Path("larger.bin"), second.Path("small.bin")};
    QVERIFY(entries == expected);
    for (const QString& text : statuses)
      QVERIFY2(!text.contains(Q(first.Root())), qPrintable(text));
  }
};

std::unique_ptr<QObject> NewRunControlTest() { return std::make_unique<RunControlTest>(); }

#include "run_control_test.moc"
