/*
 * Builds the menu of commands for a list entry and carries them out. AddEntryMenuItems makes the
 * actions and Connect ties them to the handlers, which read the selection afresh, return when
 * there is none, and then use the platform functions, the message boxes or the desktop shell. The
 * protection check and the copy are waited for on a worker, whereas a look-up's digest is computed
 * in the background and comes back through a watcher. Look-ups share quitting_ and lookupsRunning_
 * with the constructor and destructor, which stop them and take back their cursors.
 */
#include "ui/entry_actions.h"

#include <QAction>
#include <QCoreApplication>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QMenu>
#include <QtConcurrent/QtConcurrentRun>

#include "fileinfo/file_hashes.h"
#include "platform/file_operations.h"
#include "platform/file_system.h"
#include "platform/path_rules.h"
#include "results/web_addresses.h"
#include "ui/desktop_shell.h"
#include "ui/message_boxes.h"
#include "ui/message_texts.h"
#include "ui/path_text.h"
#include "ui/worker_call.h"

namespace tessaly::ui {
namespace {

// The look-up is no part of a run: its digest is computed whatever stop or close signal
// stands, unlike the digest operation of a run, which its run's stop ends.
std::string Md5OutsideRun(const std::string& path, std::stop_token abandon) {
  return GetFileHashesOutsideRun(path, false, std::move(abandon));
}

// The captions of the commands that hand something to the desktop, also the names by which a
// message says which of them the desktop could not carry out.
constexpr char kOpenFolderCaption[] = "Open Containing Folder";
constexpr char kSearchOnWebCaption[] = "Search on Google";
constexpr char kLookUpCaption[] = "Lookup on VirusTotal";

}  // namespace

// The file work is passed in as functions that can be replaced. Any of them may be empty: no
// digest function gives an empty text, and no copy function counts as a failed copy.
EntryEngine DefaultEntryEngine() {
  return EntryEngine{Md5OutsideRun, platform::IsProtectedSystemFile,
                     platform::CopyFileKeepingExisting};
}

EntryMenuItems AddEntryMenuItems(QMenu& menu) {
  EntryMenuItems items;
  // `separator` names the separator that follows the item; null, as for the last item, adds none.
  const auto add = [&menu](const char* name, const char* caption, const char* separator) {
    QAction* action = menu.addAction(QString::fromLatin1(caption));
    action->setObjectName(QString::fromLatin1(name));
    if (separator != nullptr) menu.addSeparator()->setObjectName(separator);
    return action;
  };
  items.showPropertiesItem = add("Showfileproperties1", "Show File Properties", "N1");
  items.openFolderItem = add("OpenContainingFolder1", kOpenFolderCaption, "N2");
  items.deleteFileItem = add("DeleteFile1", "Delete File", "N7");
  items.searchOnWebItem = add("SearchonGoogle1", kSearchOnWebCaption, "N5");
  items.lookUpReputationItem = add("LookuponVirusTotal1", kLookUpCaption, "N3");
  items.copyPathItem = add("CopytoClipboard1", "Copy to Clipboard", "N4");
  items.copyFileItem = add("CopyFileto1", "Copy File to...", "N6");
  items.deleteEntryItem = add("DeleteEntry1", "Delete Entry", nullptr);
  return items;
}

EntryActions::EntryActions(ResultListAccess list, MessageBoxes& messages, DesktopShell& shell,
                           EntryEngine engine, QObject* parent)
    : QObject(parent),
      list_(std::move(list)),
      messages_(messages),
      shell_(shell),
      engine_(std::move(engine)) {
  // Quitting must reach running look-ups before this object is destroyed, so that their digests
  // can be abandoned and no page is opened on the way out.
  connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { quitting_.request_stop(); });
}

EntryActions::~EntryActions() {
  // The finished handlers, which normally restore the cursor, will not run once this object is
  // gone.
  quitting_.request_stop();
  // A look-up still running when the window goes must not leave the busy cursor behind.
  for (; lookupsRunning_ > 0; --lookupsRunning_) QGuiApplication::restoreOverrideCursor();
}

// Runs whenever the menu is about to show, so the items follow the selection of that moment. Null
// items are skipped, which allows a menu with only some of the commands.
void EntryActions::enableForSelection(const EntryMenuItems& items) const {
  const bool selected = list_.selectedPath().has_value();
  for (QAction* item : {items.showPropertiesItem, items.openFolderItem, items.deleteFileItem,
                        items.searchOnWebItem, items.lookUpReputationItem, items.copyPathItem,
                        items.copyFileItem, items.deleteEntryItem}) {
    if (item != nullptr) item->setEnabled(selected);
  }
}

void EntryActions::Connect(QMenu& menu, const EntryMenuItems& items) {
  // The lambda keeps its own copy of the pointers, as it runs long after Connect has returned.
  connect(&menu, &QMenu::aboutToShow, this, [this, items] { enableForSelection(items); });
  const std::pair<QAction*, void (EntryActions::*)()> handlers[] = {
      {items.showPropertiesItem, &EntryActions::showFileProperties},
      {items.openFolderItem, &EntryActions::openContainingFolder},
      {items.deleteFileItem, &EntryActions::deleteFile},
      {items.searchOnWebItem, &EntryActions::searchOnWeb},
      {items.lookUpReputationItem, &EntryActions::lookUpReputation},
      {items.copyPathItem, &EntryActions::copyPathToClipboard},
      {items.copyFileItem, &EntryActions::copyFileToFolder},
      {items.deleteEntryItem, &EntryActions::deleteEntry},
  };
  for (const auto& [item, handler] : handlers) {
    if (item != nullptr) connect(item, &QAction::triggered, this, handler);
  }
}

void EntryActions::Warn(const char* text) const {
  messages_.Show(QString::fromLatin1(text), MessageIcon::Warning, MessageButtons::Ok);
}

void EntryActions::Inform(const char* text) const {
  messages_.Show(QString::fromLatin1(text), MessageIcon::Information, MessageButtons::Ok);
}

// Anything but Yes counts as a refusal, and the callers stop there.
bool EntryActions::Ask(const char* text) const {
  return messages_.Show(QString::fromLatin1(text), MessageIcon::Information,
                        MessageButtons::YesNo) == MessageAnswer::Yes;
}

void EntryActions::showFileProperties() {
  const auto path = list_.selectedPath();
  if (!path) return;
  // The entry is only a path in a list; the file may have gone since it was put there.
  if (!platform::FileExists(*path)) return Warn(kFileMissingMessage);
  shell_.ShowFileProperties(*path);
}

void EntryActions::openContainingFolder() {
  const auto path = list_.selectedPath();
  if (!path) return;
  // Only the folder has to exist; a missing file does not stop this command.
  if (!platform::FolderExists(platform::FolderPart(*path))) {
    return Warn(kFolderMissingForEntryMessage);
  }
  shell_.ShowFileInFolder(
      *path, TellWhenNotOpened(this, messages_, QString::fromLatin1(kOpenFolderCaption),
                               ShownText(platform::FolderPart(*path))));
}

void EntryActions::deleteFile() {
  const auto path = list_.selectedPath();
  if (!path) return;
  if (!Ask(kDeleteQuestion)) return;
  // Tested after the question, because the file can disappear while the box is open.
  if (!platform::FileExists(*path)) return Warn(kFileMissingMessage);
  // The worker gets copies of the check and the path and touches no member. An exception is caught
  // there so that it does not cross into the waiting thread.
  const bool isProtected = CallOnWorker([check = engine_.isProtectedSystemFile, file = *path] {
    try {
      return check && check(file);
    } catch (...) {
      return false;
    }
  });
  if (isProtected && !Ask(kSystemFileQuestion)) return;
  // Comes after the questions above, so a No to either leaves the file as it was.
  platform::ClearFileAttributes(*path);
  std::string failure;
  // Success is silent, and the entry is not removed from the list here; that is deleteEntry's
  // part.
  if (platform::RemoveFile(*path, &failure)) return;
  // Where the system cannot delete at the next restart, offering it could only fail.
  if (!platform::CanDeleteOnReboot()) {
    messages_.Show(DeleteFailedText(ShownText(*path), QString::fromLocal8Bit(failure)),
                   MessageIcon::Warning, MessageButtons::Ok);
    return;
  }
  // Reached only when the removal failed and the system can delete at a restart. A No ends the
  // command without another message.
  if (!Ask(kDeleteOnRebootQuestion)) return;
  if (platform::MarkForDeletionOnReboot(*path)) {
    Inform(kDeleteOnRebootNotice);
  } else {
    Warn(kDeleteOnRebootFailedMessage);
  }
}

void EntryActions::searchOnWeb() {
  const auto path = list_.selectedPath();
  if (!path) return;
  const QString address = QString::fromStdString(WebSearchAddress(*path));
  shell_.OpenDocument(
      address,
      TellWhenNotOpened(this, messages_, QString::fromLatin1(kSearchOnWebCaption), address));
}

void EntryActions::lookUpReputation() {
  const auto path = list_.selectedPath();
  if (!path) return;
  if (!platform::FileExists(*path)) {
    Warn(kFileMissingMessage);
    // Sent on this early end too, so a listener waiting for the look-up is not left hanging.
    emit lookupFinished();
    return;
  }
  // A large file takes a while to read; the window stays usable meanwhile and the cursor
  // says that something is under way.
  QGuiApplication::setOverrideCursor(Qt::BusyCursor);
  // Override cursors stack, one for each look-up, and this counts them. With two running it stands
  // at 2; the first to finish takes one cursor off and the window still shows busy.
  ++lookupsRunning_;
  auto* watcher = new QFutureWatcher<std::string>(this);
  // Connected before setFuture, so that a digest that is ready at once is not missed. The handler
  // runs in this object's thread, where the cursor and the shell may be used.
  connect(watcher, &QFutureWatcher<std::string>::finished, this, [this, watcher] {
    --lookupsRunning_;
    QGuiApplication::restoreOverrideCursor();
    // While quitting, the digest may have been cut short, so its result is not even read; the
    // cleanup and the signal still follow.
    if (!quitting_.stop_requested()) {
      const QString address = QString::fromStdString(ReputationAddress(watcher->result()));
      shell_.OpenDocument(address, TellWhenNotOpened(this, messages_,
                                                     QString::fromLatin1(kLookUpCaption), address));
    }
    // The watcher is still delivering its own signal here, so it is deleted later from the event
    // loop.
    watcher->deleteLater();
    emit lookupFinished();
  });
  // The task owns copies of the function, the path and the stop token, so it does not depend on
  // this object still existing. Exceptions become an empty text, as result() would otherwise throw
  // them again in the handler.
  watcher->setFuture(QtConcurrent::run(
      [md5Text = engine_.md5Text, path = *path, quitting = quitting_.get_token()] {
        try {
          return md5Text ? md5Text(path, quitting) : std::string();
        } catch (...) {
          return std::string();
        }
      }));
}

void EntryActions::copyPathToClipboard() {
  const auto path = list_.selectedPath();
  if (!path) return;
  shell_.SetClipboard(ClipboardText({*path}), ClipboardUriList({*path}));
}

void EntryActions::copyFileToFolder() {
  const auto path = list_.selectedPath();
  if (!path) return;
  if (!platform::FileExists(*path)) return Warn(kFileMissingMessage);
  // No owner: the picker belongs to the application, not to the main window.
  const auto folder = shell_.BrowseForFolder(QStringLiteral("Select a folder..."), nullptr);
  // A cancelled picker and a blank name both end the command without a message.
  if (!folder || folder->trimmed().isEmpty()) return;
  // The file keeps its name in the new folder: "/data/a.txt" copied to "/srv/out" goes to
  // "/srv/out/a.txt". Without the separator the two would run together as "/srv/outa.txt".
  const std::string destination =
      platform::WithTrailingSeparator(PathBytes(*folder)) + platform::FileNamePart(*path);
  // False stands for a failed copy, an exception and an empty copy function alike, so all three
  // lead to the same warning.
  const bool copied = CallOnWorker([copy = engine_.copyFile, from = *path, to = destination] {
    try {
      return copy && copy(from, to);
    } catch (...) {
      return false;
    }
  });
  if (copied) {
    Inform(kFileCopiedMessage);
  } else {
    Warn(kCopyFailedMessage);
  }
}

void EntryActions::deleteEntry() {
  // Only the list is asked to change; unlike deleteFile, this calls no file operation and asks no
  // question.
  if (!list_.selectedPath()) return;
  list_.removeSelectedEntry();
}

}  // namespace tessaly::ui
