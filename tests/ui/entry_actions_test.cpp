// The context menu's commands on real temporary files, with scripted message boxes and shell.
#include "ui/entry_actions.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QListWidget>
#include <QMenu>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>

#include "../engine/temp_tree.h"
#include "fake_seams.h"
#include "platform/file_operations.h"
#include "platform/file_system.h"
#include "platform/package_database.h"
#include "platform/path_rules.h"
#include "results/web_settings.h"
#include "scan/stop_signals.h"
#include "ui/message_texts.h"
#include "ui_test_main.h"

using tessaly::testing::FakeMessages;
using tessaly::testing::FakeShell;
using tessaly::testing::MessageAnswer;
using tessaly::testing::MessageButtons;
using tessaly::testing::MessageIcon;
using tessaly::testing::ReadWholeFile;
using tessaly::testing::TempTree;
using tessaly::ui::EntryActions;
using tessaly::ui::EntryEngine;
using tessaly::ui::EntryMenuItems;

namespace {

// These texts are spelled out here and compared whole, so a changed wording in the program fails
// the tests that expect it.
const QString kConfirm = QStringLiteral("Are you sure you want to delete the file ?");
const QString kSystemFile =
    QStringLiteral("The file you want to delete is a system file. Do you want to continue ?");
const QString kFailedDelete = QStringLiteral(
    "Failed to delete the file... Do you want to delete the file on the next reboot ?");
const QString kNoFile = QStringLiteral("The file does not exist.");

// A real MD5 for the tests' own use, so the address can be checked against known digests.
std::string TestMd5(const std::string& path, std::stop_token = {}) {
  // A file that cannot be opened gives an empty digest, not an error. The hexadecimal digits are
  // turned to upper case because the lookup test expects them so in the address.
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5)
      .toHex()
      .toUpper()
      .toStdString();
}

// Makes deleting one file fail: the immutable flag where the tests run as root (who may
// delete anything else), a folder without write permission otherwise.
class Undeletable {
 public:
  // Whether the protection took hold depends on the user and the file system, so a test must ask
  // ok() before it relies on a deletion failing.
  explicit Undeletable(const std::string& path) : path_(path) {
    // Root is not held back by permission bits, so a folder of mode 0555 would not stop its
    // deletion; the immutable flag does.
    if (geteuid() == 0) {
      const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
      int flags = 0;
      // The present flags are read first and written back with one bit added, so the file's other
      // flags stay as they were.
      if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        flags |= FS_IMMUTABLE_FL;
        immutable_ = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
      }
      if (fd >= 0) close(fd);
      ok_ = immutable_;
    } else {
      // Removing a name needs write permission on the folder that holds it, not on the file, so it
      // is the folder that is locked.
      folder_ = tessaly::platform::FolderPart(path);
      ok_ = chmod(folder_.c_str(), 0555) == 0;
    }
  }
  // Undoes whichever protection was applied, so that the temporary tree can be removed afterwards.
  // An object local to a test function is destroyed when that function returns, which is before
  // cleanup() drops the tree.
  ~Undeletable() {
    if (immutable_) {
      const int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
      int flags = 0;
      if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        // Clears just the one bit, again on flags read afresh, and so leaves the others alone.
        flags &= ~FS_IMMUTABLE_FL;
        ioctl(fd, FS_IOC_SETFLAGS, &flags);
      }
      if (fd >= 0) close(fd);
    } else if (!folder_.empty()) {
      chmod(folder_.c_str(), 0755);
    }
  }
  bool ok() const { return ok_; }

 private:
  std::string path_;
  std::string folder_;
  bool immutable_ = false;
  bool ok_ = false;
};

}  // namespace

// Qt Test calls init() before and cleanup() after each test function, and for each row of its
// data. A test fills the list, selects a row, scripts the answers of the fakes, calls one command
// on actions and then compares what the fakes recorded and what is on disk. A test that needs
// another engine calls MakeActions() again.
class EntryActionsTest : public QObject {
  Q_OBJECT

 private:
  // The result list as the window shows it: rows holding the paths' bytes.
  QListWidget list;
  // The actions work on these two objects directly, so a test can script answers or read the
  // records at any time after init().
  FakeMessages messages;
  FakeShell shell;
  std::unique_ptr<TempTree> tree;
  std::unique_ptr<EntryActions> actions;
  // Folder of the made-up package database. Engine() reads it through this at each protection
  // check, so init() has to set it before a command runs.
  std::string protectedDb;

  // The text is only for display, since converting to QString loses bytes that are not UTF-8. The
  // user role holds the exact bytes, and they are what the actions and Entries() read. The list
  // given to the constructor owns the item.
  void AddEntry(const std::string& path) {
    auto* item = new QListWidgetItem(QString::fromStdString(path), &list);
    item->setData(Qt::UserRole, QByteArray::fromStdString(path));
  }
  void Select(int row) { list.setCurrentRow(row, QItemSelectionModel::ClearAndSelect); }
  std::vector<std::string> Entries() const {
    std::vector<std::string> entries;
    for (int i = 0; i < list.count(); ++i) {
      entries.push_back(list.item(i)->data(Qt::UserRole).toByteArray().toStdString());
    }
    return entries;
  }
  // The default engine uses the real package check and the real copy on the temporary files. Only
  // the database folder and the digest function are the tests' own.
  EntryEngine Engine() {
    return EntryEngine{TestMd5,
                       [this](const std::string& path) {
                         return tessaly::platform::IsOwnedByInstalledPackage(path, protectedDb);
                       },
                       tessaly::platform::CopyFileKeepingExisting};
  }
  // Connects the actions to the list through two callbacks: one returns the selected path, or
  // nullopt without a selection, the other removes the selected entry. Calling it again replaces
  // the actions, so a signal spy must be created after the last call.
  void MakeActions(EntryEngine engine) {
    tessaly::ui::ResultListAccess access{
        [this]() -> std::optional<std::string> {
          const auto selected = list.selectedItems();
          if (selected.isEmpty()) return std::nullopt;
          return selected.first()->data(Qt::UserRole).toByteArray().toStdString();
        },
        [this] {
          const auto selected = list.selectedItems();
          // Deleting a QListWidgetItem also takes it out of its list, so no separate removal of
          // the row is needed.
          if (!selected.isEmpty()) delete selected.first();
        }};
    actions = std::make_unique<EntryActions>(access, messages, shell, std::move(engine));
  }

 private slots:
  // Everything is renewed, so no scripted answer or recorded message passes from one test to the
  // next. The fakes are assigned in place and the actions are then built anew on them.
  void init() {
    list.clear();
    messages = FakeMessages();
    shell = FakeShell();
    tree = std::make_unique<TempTree>();
    // A package database that owns "sys/owned.bin".
    tree->File("db/info/base.list",
               "/.\n" + tree->Path("sys") + "\n" + tree->Path("sys/owned.bin"));
    protectedDb = tree->Path("db/info/");
    MakeActions(Engine());
  }
  // The actions go before the tree, because their commands work on files inside it.
  void cleanup() {
    actions.reset();
    tree.reset();
  }

  void menuHasTheEightCommandsEnabledExactlyWithASelection() {
    QMenu PopupMenu1;
    const EntryMenuItems items = tessaly::ui::AddEntryMenuItems(PopupMenu1);
    // Connect ties the items to the handlers and the menu's opening to the update of the enabled
    // states. That is why the test below has to open the menu before it reads those states.
    actions->Connect(PopupMenu1, items);
    QStringList captions;
    int separators = 0;
    for (QAction* action : PopupMenu1.actions()) {
      if (action->isSeparator()) {
        ++separators;
      } else {
        captions << action->text();
      }
    }
    QCOMPARE(captions, QStringList({"Show File Properties", "Open Containing Folder", "Delete File",
                                    "Search on Google", "Lookup on VirusTotal", "Copy to Clipboard",
                                    "Copy File to...", "Delete Entry"}));
    // Eight commands with one separator between each pair of neighbours make seven, and the menu
    // does not end with one.
    QCOMPARE(separators, 7);
    QVERIFY(!PopupMenu1.actions().last()->isSeparator());

    const auto enabledStates = [&PopupMenu1] {
      QList<bool> states;
      for (QAction* action : PopupMenu1.actions()) {
        if (!action->isSeparator()) states << action->isEnabled();
      }
      return states;
    };
    tree->File("a.bin", "a");
    AddEntry(tree->Path("a.bin"));
    list.clearSelection();
    PopupMenu1.popup(QPoint(10, 10));  // the opening runs enableForSelection
    // popup() returns at once, unlike exec(), so the menu is closed by hand. The states set at the
    // opening remain readable.
    PopupMenu1.close();
    QCOMPARE(enabledStates(), QList<bool>(8, false));
    Select(0);
    PopupMenu1.popup(QPoint(10, 10));
    PopupMenu1.close();
    QCOMPARE(enabledStates(), QList<bool>(8, true));

    // trigger() has no effect on a disabled action, so this also depends on the opening with a
    // selection just above.
    items.copyPathItem->trigger();  // the commands reach their handlers
    QCOMPARE(shell.clipboard, QStringList{QString::fromStdString(tree->Path("a.bin"))});
  }

  void noSelectionDoesNothingAtAll() {
    tree->File("a.bin", "a");
    AddEntry(tree->Path("a.bin"));
    list.clearSelection();
    // Answers and a folder are ready, so a command that wrongly went ahead would get as far as
    // touching a file or the shell and be noticed below.
    messages.answers = {MessageAnswer::Yes, MessageAnswer::Yes};
    shell.pickerAnswer = QString::fromStdString(tree->Path("db"));
    // The eight handlers share one signature, which lets a list of member pointers call each of
    // them in turn.
    for (auto handler : {&EntryActions::showFileProperties, &EntryActions::openContainingFolder,
                         &EntryActions::deleteFile, &EntryActions::searchOnWeb,
                         &EntryActions::lookUpReputation, &EntryActions::copyPathToClipboard,
                         &EntryActions::copyFileToFolder, &EntryActions::deleteEntry}) {
      (actions.get()->*handler)();
    }
    // A lookup does its work on another thread and comes back through the event loop, so the loop
    // runs for a while before the checks that nothing happened.
    QTest::qWait(50);
    QVERIFY(messages.shown.empty());
    QVERIFY(shell.Untouched());
    QCOMPARE(list.count(), 1);
    QVERIFY(tessaly::platform::FileExists(tree->Path("a.bin")));
  }

  void deleteAnsweredNoKeepsTheFile() {
    tree->File("a.bin", "a");
    AddEntry(tree->Path("a.bin"));
    Select(0);
    messages.answers = {MessageAnswer::No};
    actions->deleteFile();
    QCOMPARE(messages.Texts(), QStringList{kConfirm});
    QCOMPARE(messages.shown[0].icon, MessageIcon::Information);
    QCOMPARE(messages.shown[0].buttons, MessageButtons::YesNo);
    QVERIFY(tessaly::platform::FileExists(tree->Path("a.bin")));
  }

  // The order is part of the behaviour: the confirmation comes first, and only after Yes is the
  // file found to be missing.
  void deleteOfAVanishedFileAsksFirstThenWarns() {
    AddEntry(tree->Path("gone.bin"));
    Select(0);
    messages.answers = {MessageAnswer::Yes};
    actions->deleteFile();
    QCOMPARE(messages.Texts(), QStringList({kConfirm, kNoFile}));
    QCOMPARE(messages.shown[1].icon, MessageIcon::Warning);
    QCOMPARE(messages.shown[1].buttons, MessageButtons::Ok);
  }

  void deleteOfAReadOnlyFileDeletesItWithoutAMessageAndKeepsTheEntry() {
    tree->File("ro.bin", "r");
    // On Linux the file's own mode does not prevent its removal; the folder's permissions decide.
    // Mode 0444 therefore must lead neither to a failure nor to a further question.
    chmod(tree->Path("ro.bin").c_str(), 0444);
    AddEntry(tree->Path("ro.bin"));
    Select(0);
    messages.answers = {MessageAnswer::Yes};
    actions->deleteFile();
    QCOMPARE(messages.Texts(), QStringList{kConfirm});
    QVERIFY(!tessaly::platform::FileExists(tree->Path("ro.bin")));
    // Deleting the file leaves its row in the list. Removing the row is the separate command
    // deleteEntry.
    QCOMPARE(Entries(), std::vector<std::string>{tree->Path("ro.bin")});
  }

  void deleteOfAProtectedFileAsksAgain_data() {
    QTest::addColumn<bool>("goOn");
    QTest::newRow("no") << false;
    QTest::newRow("yes") << true;
  }
  void deleteOfAProtectedFileAsksAgain() {
    QFETCH(bool, goOn);
    // init() lists this very path in base.list, so the package check reports it as owned and the
    // second question appears.
    tree->File("sys/owned.bin", "o");
    AddEntry(tree->Path("sys/owned.bin"));
    Select(0);
    messages.answers = {MessageAnswer::Yes, goOn ? MessageAnswer::Yes : MessageAnswer::No};
    actions->deleteFile();
    QCOMPARE(messages.Texts(), QStringList({kConfirm, kSystemFile}));
    QCOMPARE(messages.shown[1].buttons, MessageButtons::YesNo);
    // With goOn false the second answer is No and the file must still exist; with goOn true both
    // answers are Yes and it must be gone.
    QCOMPARE(tessaly::platform::FileExists(tree->Path("sys/owned.bin")), !goOn);
  }

  // Linux cannot delete a file at the next restart, so a failed deletion offers nothing: it
  // says which file and why, in the system's words.
  void failedDeletionTellsTheFileAndTheSystemsReason() {
    tree->File("locked/held.bin", "h");
    chmod(tree->Path("locked/held.bin").c_str(), 0444);
    AddEntry(tree->Path("locked/held.bin"));
    Select(0);
    // The lock comes after the file has been created and its mode set, since the tree could no
    // longer be changed freely once it holds. It ends with this function, before cleanup() removes
    // the tree.
    Undeletable lock(tree->Path("locked/held.bin"));
    if (!lock.ok()) QSKIP("this file system cannot make a file undeletable");
    // The second Yes goes to the box that follows the confirmation. That box is a plain warning,
    // so the answer must change nothing.
    messages.answers = {MessageAnswer::Yes, MessageAnswer::Yes};
    actions->deleteFile();
    // Made undeletable as root by the immutable flag, otherwise by the folder's permissions.
    const QString reason = QString::fromLocal8Bit(std::strerror(geteuid() == 0 ? EPERM : EACCES));
    QCOMPARE(messages.Texts(),
             QStringList(
                 {kConfirm, tessaly::ui::DeleteFailedText(
                                QString::fromStdString(tree->Path("locked/held.bin")), reason)}));
    QVERIFY(messages.shown[1].text.startsWith("Failed to delete the file."));
    QCOMPARE(messages.shown[1].icon, MessageIcon::Warning);
    QCOMPARE(messages.shown[1].buttons, MessageButtons::Ok);
    QVERIFY(tessaly::platform::FileExists(tree->Path("locked/held.bin")));
    // The failed deletion also leaves the entry in the list.
    QCOMPARE(list.count(), 1);
  }

  void anActionKeepsThePathItTookAtItsStart() {
    tree->File("first.bin", "1");
    tree->File("second.bin", "2");
    AddEntry(tree->Path("first.bin"));
    AddEntry(tree->Path("second.bin"));
    Select(0);
    messages.answers = {MessageAnswer::Yes};
    // While the question is open the user selects the other entry.
    messages.onShow = [this] { Select(1); };
    actions->deleteFile();
    // By the time Yes is returned, second.bin is the selected entry. That first.bin goes shows
    // that deleteFile() took its path before asking and did not read the selection again.
    QVERIFY(!tessaly::platform::FileExists(tree->Path("first.bin")));
    QVERIFY(tessaly::platform::FileExists(tree->Path("second.bin")));
  }

  void copyIntoAnotherFolder() {
    tree->File("src/a.bin", "content");
    tree->Folder("dst");
    AddEntry(tree->Path("src/a.bin"));
    Select(0);
    shell.pickerAnswer = QString::fromStdString(tree->Path("dst"));  // no trailing "/"
    actions->copyFileToFolder();
    QCOMPARE(shell.pickerTitles, QStringList{"Select a folder..."});
    QCOMPARE(shell.pickerParents, std::vector<QWidget*>{nullptr});
    QCOMPARE(messages.Texts(), QStringList{"File copied successfully."});
    QCOMPARE(messages.shown[0].icon, MessageIcon::Information);
    QCOMPARE(ReadWholeFile(tree->Path("dst/a.bin")), std::string("content"));
  }

  void copyNeverOverwrites_data() {
    QTest::addColumn<QString>("folder");
    // In the first row the target is the source file itself, in the second a different file of the
    // same name. Both must fail and leave the two contents as they were.
    QTest::newRow("the file's own folder") << "src";
    QTest::newRow("a folder holding that name") << "dst/";
  }
  void copyNeverOverwrites() {
    QFETCH(QString, folder);
    tree->File("src/a.bin", "new");
    tree->File("dst/a.bin", "old");
    AddEntry(tree->Path("src/a.bin"));
    Select(0);
    // Root() ends with a slash, so the folder name can be appended directly. The rows "src" and
    // "dst/" thus also cover a picked folder without and with a trailing slash.
    shell.pickerAnswer = QString::fromStdString(tree->Root()) + folder;
    actions->copyFileToFolder();
    QCOMPARE(messages.Texts(), QStringList{"Failed to copy the file."});
    QCOMPARE(messages.shown[0].icon, MessageIcon::Warning);
    QCOMPARE(ReadWholeFile(tree->Path("src/a.bin")), std::string("new"));
    QCOMPARE(ReadWholeFile(tree->Path("dst/a.bin")), std::string("old"));
  }

  void copyWithThePickerCancelledShowsNothing_data() {
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::newRow("cancelled") << std::optional<QString>();
    // A picker can return text that holds nothing but white space; it counts as a cancelled
    // choice, not as a folder name.
    QTest::newRow("blank") << std::optional<QString>(QStringLiteral(" \t "));
  }
  void copyWithThePickerCancelledShowsNothing() {
    QFETCH(std::optional<QString>, answer);
    tree->File("src/a.bin", "a");
    AddEntry(tree->Path("src/a.bin"));
    Select(0);
    shell.pickerAnswer = answer;
    actions->copyFileToFolder();
    // The picker must have been shown exactly once; otherwise the missing messages could simply
    // mean that the command stopped earlier.
    QCOMPARE(shell.pickerTitles.size(), 1);
    QVERIFY(messages.shown.empty());
  }

  // The file is checked before a folder is asked for, so the user does not pick a target for a
  // copy that cannot happen.
  void copyOfAVanishedFileWarnsBeforeThePicker() {
    AddEntry(tree->Path("gone.bin"));
    Select(0);
    actions->copyFileToFolder();
    QCOMPARE(messages.Texts(), QStringList{kNoFile});
    QVERIFY(shell.pickerTitles.isEmpty());
  }

  void searchCarriesTheWholePath() {
    const std::string path = tree->Path("dir with space/a&b#c+d%e.exe");
    AddEntry(path);  // the search works for a file that is gone too
    Select(0);
    actions->searchOnWeb();
    // The temporary root is not under the test's control and may contain spaces, so they are
    // encoded here as the address would have them.
    const QString encodedRoot =
        QString::fromStdString(tree->Root()).replace(QLatin1Char(' '), QStringLiteral("%20"));
    // Characters with a meaning in an address must be encoded or the query would be cut or
    // changed: & becomes %26, # becomes %23, + becomes %2B and % becomes %25. The slashes stay as
    // they are.
    QCOMPARE(shell.opened,
             QStringList{QString::fromLatin1(tessaly::settings::kWebSearchBase) +
                         "/search?q=" + encodedRoot + "dir%20with%20space/a%26b%23c%2Bd%25e.exe"});
    QVERIFY(messages.shown.empty());
  }

  void lookupOpensTheReputationAddressOfTheMd5() {
    tree->File("abc.bin", "abc");
    AddEntry(tree->Path("abc.bin"));
    Select(0);
    // The digest runs on a worker, and the cursor shows that something is under way.
    QSemaphore release;
    std::atomic<QThread*> digestThread{nullptr};
    // The digest blocks on the semaphore, which holds the lookup in its middle for as long as the
    // checks need. The copy function is null because a lookup does not call it.
    MakeActions(EntryEngine{[&](const std::string& path, std::stop_token) {
                              digestThread = QThread::currentThread();
                              release.acquire();
                              return TestMd5(path);
                            },
                            [](const std::string&) { return false; }, nullptr});
    QSignalSpy finished(actions.get(), &EntryActions::lookupFinished);
    actions->lookUpReputation();
    // Waits until the worker has entered the digest, so the thread and cursor checks that follow
    // look at a lookup surely under way.
    QTRY_VERIFY(digestThread.load() != nullptr);
    QVERIFY(digestThread.load() != QThread::currentThread());
    QVERIFY(QGuiApplication::overrideCursor() != nullptr);
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
    // The digest has not returned yet, so no address can have been opened.
    QVERIFY(shell.opened.isEmpty());
    release.release();
    // wait() runs the event loop, through which the result comes back to the window's thread. The
    // address is compared only after the signal.
    QVERIFY(finished.wait(5000));
    // The digits are the well-known MD5 of the three bytes "abc", the content written above.
    QCOMPARE(shell.opened, QStringList{QString::fromLatin1(tessaly::settings::kReputationBase) +
                                       "/latest-scan/900150983CD24FB0D6963F7D28E17F72"});
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
  }

  void aLookupStillReadingStopsWhenTheActionsGo() {
    tree->File("large.bin", "stands for a file of many pieces");
    AddEntry(tree->Path("large.bin"));
    Select(0);
    // The digest reads "piece after piece" until the reading is abandoned, or gives up after
    // a while that no test should reach.
    std::atomic<bool> reading{false}, abandoned{false};
    MakeActions(EntryEngine{[&](const std::string&, std::stop_token abandon) {
                              reading = true;
                              QDeadlineTimer giveUp(10000);
                              while (!giveUp.hasExpired()) {
                                // The stop token is the only way for a running digest to learn
                                // that its result is no longer wanted, so it is asked between two
                                // pieces.
                                if (abandon.stop_requested()) {
                                  abandoned = true;
                                  return std::string();
                                }
                                QThread::msleep(1);
                              }
                              return std::string("NEVER ABANDONED");
                            },
                            [](const std::string&) { return false; }, nullptr});
    actions->lookUpReputation();
    // The digest must really be running before the actions are destroyed; otherwise the test could
    // pass without interrupting anything.
    QTRY_VERIFY(reading.load());
    actions.reset();  // the window closes
    // The digest writes to local variables of this function, so it must have ended before they go
    // out of scope. Waiting also makes the value of abandoned final for the check below.
    QVERIFY(QThreadPool::globalInstance()->waitForDone(5000));
    QVERIFY(abandoned.load());
    QVERIFY(shell.opened.isEmpty());
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
  }

  // The protection check and the copy run on a worker under the busy cursor; the window's
  // event loop goes on meanwhile. Each seam blocks until a timer of the window's thread lets
  // it go, which only happens while that thread keeps handling events.
  void slowActionsLeaveTheEventLoopRunning_data() {
    QTest::addColumn<bool>("copy");
    QTest::newRow("protection check of Delete File") << false;
    QTest::newRow("Copy File to") << true;
  }
  void slowActionsLeaveTheEventLoopRunning() {
    QFETCH(bool, copy);
    tree->File("slow.bin", "x");
    tree->Folder("target");
    AddEntry(tree->Path("slow.bin"));
    Select(0);
    std::atomic<bool> released{false}, timedOut{false};
    std::atomic<QThread*> seamThread{nullptr};
    // Stands in for slow work. It notes its thread and then waits for released; if ten seconds
    // pass without it, timedOut becomes true, so a blocked window thread fails the test instead of
    // hanging it.
    const auto block = [&] {
      seamThread = QThread::currentThread();
      QDeadlineTimer giveUp(10000);
      while (!released && !giveUp.hasExpired()) QThread::msleep(1);
      timedOut = !released.load();
    };
    // Only the step under test is replaced, and the rest of the engine stays real. For a copy the
    // wrapper still calls the real function once it is let go.
    EntryEngine engine = Engine();
    if (copy) {
      engine.copyFile = [&](const std::string& from, const std::string& to) {
        block();
        return tessaly::platform::CopyFileKeepingExisting(from, to);
      };
      shell.pickerAnswer = QString::fromStdString(tree->Path("target"));
    } else {
      engine.isProtectedSystemFile = [&](const std::string&) {
        block();
        return false;
      };
      // One answer is enough: the replaced check says the file is not protected, so the second
      // question does not come.
      messages.answers = {MessageAnswer::Yes};
    }
    MakeActions(std::move(engine));
    Qt::CursorShape cursorMeanwhile = Qt::ArrowCursor;
    // The timer is started before the command because the command returns only when its work is
    // done. It fires after 50 ms if the command keeps handling events; were the thread blocked,
    // released would stay false until the seam gives up.
    QTimer::singleShot(50, [&] {
      // This is the moment at which the seam is still waiting, so the cursor read here is the one
      // the user sees during the work. Without an override it stays an arrow and the later
      // comparison fails.
      if (const QCursor* cursor = QGuiApplication::overrideCursor())
        cursorMeanwhile = cursor->shape();
      released = true;
    });
    if (copy) {
      actions->copyFileToFolder();
    } else {
      actions->deleteFile();
    }
    QVERIFY(!timedOut.load());
    QVERIFY(seamThread.load() != QThread::currentThread());
    QCOMPARE(cursorMeanwhile, Qt::BusyCursor);
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    if (copy) {
      QVERIFY(QFile::exists(QString::fromStdString(tree->Path("target/slow.bin"))));
      QCOMPARE(messages.Texts(), QStringList{QStringLiteral("File copied successfully.")});
    } else {
      QVERIFY(!QFile::exists(QString::fromStdString(tree->Path("slow.bin"))));
    }
  }

  // An empty digest is what TestMd5 gives for an unreadable file. The lookup does not stop at it
  // but opens the address with nothing after the last slash.
  void lookupWithoutADigestStillOpensTheAddress() {
    tree->File("empty.bin", "");
    AddEntry(tree->Path("empty.bin"));
    Select(0);
    MakeActions(EntryEngine{[](const std::string&, std::stop_token) { return std::string(); },
                            [](const std::string&) { return false; }, nullptr});
    QSignalSpy finished(actions.get(), &EntryActions::lookupFinished);
    actions->lookUpReputation();
    QVERIFY(finished.wait(5000));
    QCOMPARE(shell.opened, QStringList{QString::fromLatin1(tessaly::settings::kReputationBase) +
                                       "/latest-scan/"});
  }

  void lookupOfAVanishedFileWarns() {
    AddEntry(tree->Path("gone.bin"));
    Select(0);
    actions->lookUpReputation();
    // Gives a lookup started by mistake time to open an address before the check that none was
    // opened.
    QTest::qWait(20);
    QCOMPARE(messages.Texts(), QStringList{kNoFile});
    QVERIFY(shell.opened.isEmpty());
  }

  void propertiesAndContainingFolder() {
    tree->File("dir/a.bin", "a");
    AddEntry(tree->Path("dir/a.bin"));
    AddEntry(tree->Path("dir/gone.bin"));
    AddEntry(tree->Path("nodir/gone.bin"));
    Select(0);
    actions->showFileProperties();
    actions->openContainingFolder();
    QCOMPARE(shell.properties, std::vector<std::string>{tree->Path("dir/a.bin")});
    Select(1);  // the file is gone but its folder is there: the folder still opens
    actions->showFileProperties();
    actions->openContainingFolder();
    Select(2);
    actions->openContainingFolder();
    QCOMPARE(shell.shownInFolder,
             std::vector<std::string>({tree->Path("dir/a.bin"), tree->Path("dir/gone.bin")}));
    // Showing the properties needs the file itself, so only the first entry reached the shell. The
    // second gave the first of the two messages, and the third, whose folder is missing too, gave
    // the other.
    QCOMPARE(shell.properties.size(), std::size_t{1});
    QCOMPARE(messages.Texts(), QStringList({kNoFile, "The folder does not exist."}));
    QCOMPARE(messages.shown[1].icon, MessageIcon::Warning);
  }

  // A command the desktop could not carry out says so: a warning that names the command, what
  // was to be opened and why. The list and the file are as after any other run of it.
  void commandsTheDesktopCannotCarryOutSaySo_data() {
    QTest::addColumn<QString>("caption");
    QTest::newRow("folder") << "Open Containing Folder";
    QTest::newRow("web search") << "Search on Google";
    QTest::newRow("reputation") << "Lookup on VirusTotal";
  }

  void commandsTheDesktopCannotCarryOutSaySo() {
    QFETCH(QString, caption);
    const std::map<QString, void (EntryActions::*)()> commands = {
        {"Open Containing Folder", &EntryActions::openContainingFolder},
        {"Search on Google", &EntryActions::searchOnWeb},
        {"Lookup on VirusTotal", &EntryActions::lookUpReputation},
    };
    tree->File("dir/a b.exe", "abc");
    AddEntry(tree->Path("dir/a b.exe"));
    Select(0);
    const QString reason = QStringLiteral("no program to open it was found");
    // From here on the fake shell reports this reason for what it is asked to open, and the
    // warning must repeat it word for word.
    shell.openingFails = reason;
    QSignalSpy lookedUp(actions.get(), &EntryActions::lookupFinished);
    (actions.get()->*commands.at(caption))();
    // The lookup opens its address only after the worker has finished, so its warning comes later.
    // The other two commands have already reported when they return.
    if (caption == "Lookup on VirusTotal") QVERIFY(lookedUp.wait(5000));
    // The web commands leave the address they tried in opened. Showing a folder records nothing
    // there, so the expected target is then the folder's path with its trailing slash.
    const QString target =
        shell.opened.isEmpty() ? QString::fromStdString(tree->Path("dir/")) : shell.opened.first();
    QCOMPARE(messages.Texts(), QStringList{tessaly::ui::ShellFailedText(caption, target, reason)});
    QVERIFY(messages.shown[0].text.startsWith(caption));
    QVERIFY(messages.shown[0].text.contains(target));
    QCOMPARE(messages.shown[0].icon, MessageIcon::Warning);
    QCOMPARE(Entries(), std::vector<std::string>{tree->Path("dir/a b.exe")});
  }

  // No file is created here: copying the path needs only the entry, not the file.
  void clipboardGetsThePath() {
    AddEntry(tree->Path("x y/a&b.exe"));
    Select(0);
    actions->copyPathToClipboard();
    QCOMPARE(shell.clipboard, QStringList{QString::fromStdString(tree->Path("x y/a&b.exe"))});
  }

  // A name that is not UTF-8 keeps its bytes from the list to every action: each reaches
  // the file itself, and the clipboard holds the name as shown, escaped, besides its exact
  // address.
  void everyActionReachesAFileWhoseNameIsNotUtf8() {
    // The bytes FF and FE do not occur in valid UTF-8. The second escape ends before the "u"
    // because that is no hexadecimal digit, so the rest of the name is read as plain text.
    const std::string name = "bad\xFF\xFEutf8.exe";
    tree->File("dir/" + name, "12345");
    tree->Folder("to");
    const std::string path = tree->Path("dir/" + name);
    AddEntry(path);
    Select(0);
    actions->showFileProperties();
    actions->openContainingFolder();
    actions->copyPathToClipboard();
    shell.pickerAnswer = QString::fromStdString(tree->Path("to"));
    actions->copyFileToFolder();
    QCOMPARE(shell.properties, std::vector<std::string>{path});
    QCOMPARE(shell.shownInFolder, std::vector<std::string>{path});
    // The doubled backslashes stand for single ones: the text form shows each bad byte as a
    // visible escape and so cannot lead back to the file.
    QCOMPARE(shell.clipboard,
             QStringList{QString::fromStdString(tree->Path("dir/")) + "bad\\xFF\\xFEutf8.exe"});
    // The address form keeps the bytes as %FF and %FE, from which the exact name can be recovered.
    // Lines of a URI list end with a carriage return and a line feed.
    QCOMPARE(
        shell.clipboardUris,
        QByteArrayList{QUrl::fromLocalFile(QString::fromStdString(tree->Path("dir/"))).toEncoded() +
                       "bad%FF%FEutf8.exe\r\n"});
    QCOMPARE(ReadWholeFile(tree->Path("to/" + name)), std::string("12345"));
    QCOMPARE(messages.Texts(), QStringList{"File copied successfully."});
  }

  void deleteEntryRemovesOnlyTheSelectedEntry() {
    tree->File("a.bin", "a");
    tree->File("b.bin", "b");
    AddEntry(tree->Path("a.bin"));
    AddEntry(tree->Path("b.bin"));
    Select(1);
    actions->deleteEntry();
    QCOMPARE(Entries(), std::vector<std::string>{tree->Path("a.bin")});
    QVERIFY(tessaly::platform::FileExists(tree->Path("b.bin")));
    // The selected row has just been removed, so the remaining entry is selected explicitly before
    // the next command.
    Select(0);
    actions->deleteEntry();  // the last entry
    QCOMPARE(list.count(), 0);
    QVERIFY(messages.shown.empty());
    QVERIFY(shell.Untouched());
  }
};

// The class with Q_OBJECT is defined in this source file, not in a header, so the generated moc
// code has to be included at its end.
TESSALY_UI_TEST_MAIN(EntryActionsTest)
#include "entry_actions_test.moc"
