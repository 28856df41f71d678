// The about dialog: the product's name and version, the maker's notice, and links to the
// maker's pages and to the licence agreement beside the program.
#pragma once

#include "ui/close_box_dialog.h"

namespace tessaly::ui {

class ClickLabel;
class DesktopShell;
class MessageBoxes;

// The maker's notice and the web-address label, as the dialog shows them.
QString MakerNotice();
QString MakerWebAddressText();

class AboutDialog : public CloseBoxDialog {
  Q_OBJECT

 public:
  // `programFolder` is where the licence file is looked for: the executable's own folder
  // unless given. A link the desktop could not open is told through `messages`.
  AboutDialog(DesktopShell& shell, MessageBoxes& messages, QWidget* parent = nullptr,
              const QString& programFolder = QString());

  // The About menu item's part: nothing while the dialog is on screen; otherwise tied to
  // `mainWindow`, centred over it (afresh each time) and shown modally until the user closes
  // it.
  void ShowModalOver(QWidget* mainWindow);

 private:
  void open(const QString& action, const QString& target);

  DesktopShell& shell_;
  MessageBoxes& messages_;
  QString programFolder_;
};

}  // namespace tessaly::ui
