// What the program hands to the desktop: documents and web addresses to open, a file's
// properties, a file shown in its folder, the clipboard, and the folder picker. One seam,
// given to the windows when they are made, so tests can see what would have been opened
// instead of opening it.
#pragma once

#include <QFileDialog>
#include <QString>
#include <optional>
#include <string>

#include "ui/desktop_open.h"
#include "ui/path_text.h"

namespace tessaly::ui {

class DesktopShell {
 public:
  virtual ~DesktopShell() = default;
  // A path or web address handed to the desktop's default handler; `failed` hears, later,
  // when the desktop could not open it.
  virtual void OpenDocument(const QString& target, OpenFailed failed) = 0;
  // The folder picker, folders only; nothing when the user cancels.
  virtual std::optional<QString> BrowseForFolder(const QString& title, QWidget* parent) = 0;
  // The file manager's properties window for the file (a window of our own where none
  // answers); true when some window was shown.
  virtual bool ShowFileProperties(const std::string& path) = 0;
  // The containing folder opened with the file selected where the file manager offers it;
  // `failed` hears when neither the file manager nor the default handler could open it.
  virtual void ShowFileInFolder(const std::string& path, OpenFailed failed) = 0;
  // The clipboard holds `text` (the paths as they are shown, one a line) and, where given,
  // `uriList`: the same files as "file://" addresses of their exact bytes (text/uri-list),
  // for a program that takes files from the clipboard.
  virtual void SetClipboard(const QString& text, const QByteArray& uriList) = 0;
};

// The options of the real folder picker.
QFileDialog::Options FolderPickerOptions();

// The desktop this program runs on: its default handlers, its file manager (or windows of
// our own where none answers), its clipboard and Qt's folder picker.
class SystemDesktopShell final : public DesktopShell {
 public:
  void OpenDocument(const QString& target, OpenFailed failed) override;
  std::optional<QString> BrowseForFolder(const QString& title, QWidget* parent) override;
  bool ShowFileProperties(const std::string& path) override;
  void ShowFileInFolder(const std::string& path, OpenFailed failed) override;
  void SetClipboard(const QString& text, const QByteArray& uriList) override;
};

}  // namespace tessaly::ui
