// The about dialog: the product's name and version, the maker's notice, and links to the
// maker's pages and to the licence agreement beside the program.
#pragma once

#include "ui/close_box_dialog.h"

namespace tessaly::ui {

class ClickLabel;
class DesktopShell;

// The maker's notice and the web-address label, as the dialog shows them.
QString MakerNotice();
QString MakerWebAddressText();

class AboutDialog : public CloseBoxDialog {
  Q_OBJECT

 public:
  // `programFolder` is where the licence file is looked for: the executable's own folder
  // unless given.
  explicit AboutDialog(DesktopShell& shell, QWidget* parent = nullptr,
                       const QString& programFolder = QString());

  // The About menu item's part: nothing while the dialog is on screen; otherwise centred over
  // `mainWindow` (afresh each time) and shown modally until the user closes it.
  void ShowModalOver(QWidget* mainWindow);

 private:
  void openHomepage();
  void openLicence();
  void openFacebookPage();
  void openTwitterPage();

  DesktopShell& shell_;
  QString programFolder_;
};

}  // namespace tessaly::ui
