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

// A message box sizes itself to its text and buttons when it is shown, which leaves a long
// caption cut; once shown it is widened to what the caption needs.
void WidenForCaption(QMessageBox& box) {
  // Window managers commonly draw captions in a bold face of the desktop's font.
  QFont font = QApplication::font("QMdiSubWindowTitleBar");
  font.setBold(true);
  const QFontMetrics title(font);
  const int width = MessageBoxWidthForCaption(box.windowTitle(), title, box.logicalDpiX());
  if (box.width() < width) box.setFixedSize(width, box.height());
}

// A box with no owner window that stays on top. It is not modal: the main window keeps
// taking input while the handler that asked waits here in an event loop of its own.
class RealMessageBoxes final : public MessageBoxes {
 public:
  MessageAnswer Show(const QString& text, MessageIcon icon, MessageButtons buttons) override {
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

    QEventLoop waiting;
    QObject::connect(box, &QMessageBox::finished, &waiting, &QEventLoop::quit);
    box->show();
    WidenForCaption(*box);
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
};

RealMessageBoxes realBoxes;
MessageBoxes* current = nullptr;

}  // namespace

int MessageBoxWidthForCaption(const QString& caption, const QFontMetrics& titleFont, int dpi) {
  return titleFont.horizontalAdvance(caption) + kTitleBarAllowance * dpi / 96;
}

MessageBoxes& Messages() { return current ? *current : realBoxes; }

void SetMessages(MessageBoxes* boxes) { current = boxes; }

}  // namespace tessaly::ui
