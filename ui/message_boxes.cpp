#include "ui/message_boxes.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>

namespace tessaly::ui {

inline constexpr char kApplicationTitle[] = "Quillmoor Tessaly";

namespace {

// Room that a title bar takes besides its caption: the window icon and up to three boxes
// (minimise, maximise, close) with their margins, at 96 dpi.
constexpr int kTitleBarAllowance = 128;
// Room beside the text label inside the box: the icon and the margins, at 96 dpi.
constexpr int kIconAndMargins = 96;

// A message box sizes itself to its text and buttons whenever it is shown or laid out, so a
// width set from outside does not last and a long caption is cut. The text label's least
// width is the one setting its layout keeps, so the box is made wide enough through it.
void WidenForCaption(QMessageBox& box) {
  // Window managers commonly draw captions in a bold face, often larger than the desktop's
  // own font: measure at one and a half times its size so the estimate errs on the wide side.
  QFont font = QApplication::font("QMdiSubWindowTitleBar");
  font.setBold(true);
  if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * 1.5);
  const QFontMetrics title(font);
  const int dpi = box.logicalDpiX();
  const int width = MessageBoxWidthForCaption(box.windowTitle(), title, dpi);
  const int labelWidth = width - kIconAndMargins * dpi / 96;
  box.setStyleSheet(QStringLiteral("QLabel#qt_msgbox_label { min-width: %1px; }").arg(labelWidth));
}

}  // namespace

MessageAnswer DialogMessageBoxes::Show(const QString& text, MessageIcon icon,
                                       MessageButtons buttons) {
  QPointer<QMessageBox> box = new QMessageBox();
  box->setAttribute(Qt::WA_DeleteOnClose, false);
  box->setWindowTitle(QString::fromLatin1(kApplicationTitle));
  box->setText(text);
  box->setIcon(icon == MessageIcon::Error     ? QMessageBox::Critical
               : icon == MessageIcon::Warning ? QMessageBox::Warning
                                              : QMessageBox::Information);
  box->setStandardButtons(buttons == MessageButtons::YesNo ? QMessageBox::Yes | QMessageBox::No
                                                           : QMessageBox::Ok);
  box->setWindowModality(Qt::NonModal);
  box->setWindowFlag(Qt::WindowStaysOnTopHint, true);

  WidenForCaption(*box);

  QEventLoop waiting;
  QObject::connect(box, &QMessageBox::finished, &waiting, &QEventLoop::quit);
  box->show();
  box->raise();
  box->activateWindow();
  waiting.exec();

  MessageAnswer answer = buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
  if (box) {
    if (buttons == MessageButtons::YesNo && box->clickedButton() == box->button(QMessageBox::Yes))
      answer = MessageAnswer::Yes;
    box->deleteLater();
  }
  return answer;
}

int MessageBoxWidthForCaption(const QString& caption, const QFontMetrics& titleFont, int dpi) {
  return titleFont.horizontalAdvance(caption) + kTitleBarAllowance * dpi / 96;
}

}  // namespace tessaly::ui
