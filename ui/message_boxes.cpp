#include "ui/message_boxes.h"

#include <QApplication>
#include <QEventLoop>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>

namespace tessaly::ui {

inline constexpr char kApplicationTitle[] = "Quillmoor Tessaly";

namespace {

// Room that a title bar takes besides its caption: the window icon and the close box, with
// their margins, at 96 dpi.
constexpr int kTitleBarAllowance = 96;

// A message box is sized to its text and buttons; a short text would leave the caption cut.
// The box's layout gets a spacer as wide as the caption needs.
void WidenForCaption(QMessageBox& box) {
  const QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
  const int width = MessageBoxWidthForCaption(box.windowTitle(), title, box.logicalDpiX());
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
  } else {
    box.setMinimumWidth(width);
  }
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
    WidenForCaption(*box);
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

int MessageBoxWidthForCaption(const QString& caption, const QFontMetrics& titleFont, int dpi) {
  return titleFont.horizontalAdvance(caption) + kTitleBarAllowance * dpi / 96;
}

MessageBoxes& Messages() { return current ? *current : realBoxes; }

void SetMessages(MessageBoxes* boxes) { current = boxes; }

}  // namespace tessaly::ui
