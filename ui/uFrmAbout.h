// The about dialog: the product's name and version, the maker's notice, and links to the
// maker's pages and to the licence agreement beside the program.
#pragma once

#include "ui/close_box_dialog.h"


class QFrame;
class QLabel;
class QWidget;

namespace tessaly::ui {

class ClickLabel;
class DesktopShell;

// The maker's notice and the web-address label, as the dialog shows them.
QString MakerNotice();
QString MakerWebAddressText();

class TFrmAbout : public CloseBoxDialog {
  Q_OBJECT

 public:
  // `programFolder` is where the licence file is looked for: the executable's own folder
  // unless given.
  explicit TFrmAbout(DesktopShell& shell, QWidget* parent = nullptr,
                     const QString& programFolder = QString());

  // About1Click's part: nothing while the dialog is on screen; otherwise centred over
  // `mainWindow` (afresh each time) and shown modally until the user closes it.
  void ShowModalOver(QWidget* mainWindow);

  void Label3Click();
  void Label4Click();
  void imgFacebookLikeClick();
  void imgTweetClick();

  QWidget* Panel1;
  QLabel* Image1;
  QFrame* Bevel2;
  QLabel* Label1;
  QLabel* Label7;
  QLabel* Label2;
  ClickLabel* Label3;
  ClickLabel* Label4;
  ClickLabel* imgFacebookLike;
  ClickLabel* imgTweet;

 private:
  DesktopShell& shell_;
  QString programFolder_;
};

}  // namespace tessaly::ui
