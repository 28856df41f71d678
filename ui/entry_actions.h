// The commands of the result list's context menu: each acts on the selected entry's path,
// taken once when the command starts and kept to the end, because the message boxes leave
// the window usable and the selection may change while one is open.
#pragma once

#include <QObject>
#include <functional>
#include <optional>
#include <string>

class QAction;
class QMenu;

namespace tessaly::ui {

class DesktopShell;
class MessageBoxes;

// The eight commands of `PopupMenu1`, in menu order.
struct EntryMenuItems {
  QAction* Showfileproperties1 = nullptr;
  QAction* OpenContainingFolder1 = nullptr;
  QAction* DeleteFile1 = nullptr;
  QAction* SearchonGoogle1 = nullptr;
  QAction* LookuponVirusTotal1 = nullptr;
  QAction* CopytoClipboard1 = nullptr;
  QAction* CopyFileto1 = nullptr;
  QAction* DeleteEntry1 = nullptr;
};

// Appends the eight commands to `PopupMenu1` with a separator between every two (N1, N2, N7,
// N5, N3, N4, N6, as the window's layout names them) and gives them back.
EntryMenuItems AddEntryMenuItems(QMenu& PopupMenu1);

// All the actions take from the main window: the selected entry's path, and the removal of
// that entry from the result list.
struct ResultListAccess {
  std::function<std::optional<std::string>()> selectedPath;
  std::function<void()> removeSelectedEntry;
};

// The engine operations that a test may point at a database or digest of its own.
struct EntryEngine {
  // The MD5 text of a file (32 upper-case hexadecimal digits), or empty. Runs on a worker.
  std::function<std::string(const std::string& path)> md5Text;
  std::function<bool(const std::string& path)> isProtectedSystemFile;
};

// The MD5 text as a look-up outside a run computes it, and the platform's protection check.
EntryEngine DefaultEntryEngine();

class EntryActions : public QObject {
  Q_OBJECT

 public:
  EntryActions(ResultListAccess list, MessageBoxes& messages, DesktopShell& shell,
               EntryEngine engine = DefaultEntryEngine(), QObject* parent = nullptr);
  ~EntryActions() override;

  // Every command is enabled exactly while an entry is selected.
  void PopupMenu1Popup(const EntryMenuItems& items) const;
  // Connects each command's `triggered` to its handler, and the menu's opening to
  // PopupMenu1Popup.
  void Connect(QMenu& PopupMenu1, const EntryMenuItems& items);

  void Showfileproperties1Click();
  void OpenContainingFolder1Click();
  void DeleteFile1Click();
  void SearchonGoogle1Click();
  // The digest is computed on a worker under a busy cursor; the address opens when it is done.
  void LookuponVirusTotal1Click();
  void CopytoClipboard1Click();
  void CopyFileto1Click();
  void DeleteEntry1Click();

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
};

}  // namespace tessaly::ui
