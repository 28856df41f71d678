#include "ui/message_boxes.h"

#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>

namespace tessaly::ui {

inline constexpr char kApplicationTitle[] = "Quillmoor Tessaly";

namespace {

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

MessageBoxes& Messages() { return current ? *current : realBoxes; }

void SetMessages(MessageBoxes* boxes) { current = boxes; }

}  // namespace tessaly::ui
