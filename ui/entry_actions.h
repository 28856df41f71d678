// The commands of the result list's context menu: each acts on the selected entry's path,
// taken once when the command starts and kept to the end, because the message boxes leave
// the window usable and the selection may change while one is open.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

class QAction;
class QMenu;

namespace tessaly::ui {

class DesktopShell;
class MessageBoxes;

// The eight commands of the Result list's context menu, in menu order.
struct EntryMenuItems {
  QAction* showPropertiesItem = nullptr;
  QAction* openFolderItem = nullptr;
  QAction* deleteFileItem = nullptr;
  QAction* searchOnWebItem = nullptr;
  QAction* lookUpReputationItem = nullptr;
  QAction* copyPathItem = nullptr;
  QAction* copyFileItem = nullptr;
  QAction* deleteEntryItem = nullptr;
};

// Appends the eight commands to `menu` with a separator between every two and gives them
// back. Each command and separator carries its layout identifier as objectName.
EntryMenuItems AddEntryMenuItems(QMenu& menu);

// All the actions take from the main window: the selected entry's path, and the removal of
// that entry from the result list.
struct ResultListAccess {
  std::function<std::optional<std::string>()> selectedPath;
  std::function<void()> removeSelectedEntry;
};

// The engine operations that a test may point at a database, digest or copy of its own. Each
// runs on a worker, since each may take long (a large file, a large package database).
struct EntryEngine {
  // The MD5 text of a file (32 upper-case hexadecimal digits), or empty. It gives up, with
  // empty text, between two pieces of the file once `abandon` is requested.
  std::function<std::string(const std::string& path, std::stop_token abandon)> md5Text;
  std::function<bool(const std::string& path)> isProtectedSystemFile;
  // Copies a file to a path that must not exist yet; true when done.
  std::function<bool(const std::string& from, const std::string& to)> copyFile;
};

// The MD5 text as a look-up outside a run computes it, the platform's protection check and
// its copy that keeps an existing file.
EntryEngine DefaultEntryEngine();

class EntryActions : public QObject {
  Q_OBJECT

 public:
  EntryActions(ResultListAccess list, MessageBoxes& messages, DesktopShell& shell,
               EntryEngine engine = DefaultEntryEngine(), QObject* parent = nullptr);
  ~EntryActions() override;

  // Every command is enabled exactly while an entry is selected.
  void enableForSelection(const EntryMenuItems& items) const;
  // Connects each command's `triggered` to its handler, and the menu's opening to
  // enableForSelection.
  void Connect(QMenu& menu, const EntryMenuItems& items);

  void showFileProperties();
  void openContainingFolder();
  void deleteFile();
  void searchOnWeb();
  // The digest is computed on a worker under a busy cursor; the address opens when it is done.
  void lookUpReputation();
  void copyPathToClipboard();
  void copyFileToFolder();
  void deleteEntry();

 signals:
  // A look-up has opened its address (or was dropped because the file was gone).
  void lookupFinished();

 private:
  void Warn(const char* text) const;
  void Inform(const char* text) const;
  bool Ask(const char* text) const;

  ResultListAccess list_;
  MessageBoxes& messages_;
  DesktopShell& shell_;
  EntryEngine engine_;
  int lookupsRunning_ = 0;
  // Raised when the actions go (the window closes, the program quits): a look-up still
  // reading its file stops at the next piece instead of holding the process open.
  std::stop_source quitting_;
};

}  // namespace tessaly::ui
