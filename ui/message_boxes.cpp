#include "ui/message_boxes.h"

#include <QApplication>
#include <QEventLoop>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QStringList>
#include <QTextLayout>
#include <algorithm>

#include "ui/app_font.h"

namespace tessaly::ui {

inline constexpr char kApplicationTitle[] = "Quillmoor Tessaly";

namespace {

// Room that a title bar takes besides its caption: the window icon and up to three boxes
// (minimise, maximise, close) with their margins, at 96 dpi.
constexpr int kTitleBarAllowance = 128;
// Room beside the text label inside the box, the icon and the margins, at 96 dpi, as the
// limit of the text's width reckons with it.
constexpr int kIconAndMargins = 96;
// The widest line of text at 96 dpi, as wide as a common message box lets its text run.
constexpr int kTextWidth = 420;
// Narrowest a line is ever made, at 96 dpi, however narrow the screen.
constexpr int kLeastTextWidth = 200;

QString WithoutTrailingSpaces(QString line) {
  while (!line.isEmpty() && line.back().isSpace()) line.chop(1);
  return line;
}

}  // namespace

QLabel* MessageTextLabel(const QMessageBox& box) {
  return box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
}

int MessageTextWidth(const QMessageBox& box) {
  const QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
  int width = Scaled(&box, kTextWidth);
  // On a narrow screen (a large dpi on a small monitor) the box takes at most five eighths of
  // the screen's width, text, icon and margins together.
  if (screen != nullptr) {
    width = std::min(width,
                     screen->availableGeometry().width() * 5 / 8 - Scaled(&box, kIconAndMargins));
  }
  return std::max(width, Scaled(&box, kLeastTextWidth));
}

QString WrapMessageText(const QString& text, const QFont& font, int width, QPaintDevice* device) {
  QStringList lines;
  for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
    if (paragraph.isEmpty()) {
      lines << QString();
      continue;
    }
    QTextLayout layout(paragraph, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      lines << WithoutTrailingSpaces(paragraph.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
  }
  return lines.join(QLatin1Char('\n'));
}

QFont CaptionFont() {
  // Window managers commonly draw captions in a bold face, often larger than the desktop's
  // own font: measured at one and a half times its size, the estimate errs on the wide side.
  QFont font = QApplication::font("QMdiSubWindowTitleBar");
  font.setBold(true);
  if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * 1.5);
  return font;
}

int MessageBoxWidthForCaption(const QString& caption, const QFont& captionFont, int dpi) {
  return QFontMetrics(captionFont).horizontalAdvance(caption) + kTitleBarAllowance * dpi / 96;
}

// A message box sizes itself whenever it is shown or laid out: from its text label's least
// width, or from a width of its own choosing when that is wider than it likes, and then
// lets the label wrap. So the text is broken into lines here, before the box sees it, and
// the label's least width is set to what the longest line and the caption need; the box
// then has no reason to wrap or cut anything.
QMessageBox* NewMessageBox(const QString& text, MessageIcon icon, MessageButtons buttons) {
  auto* box = new QMessageBox();
  box->setWindowTitle(QString::fromLatin1(kApplicationTitle));
  // Paths may hold "<" and "&": the text is never read as markup.
  box->setTextFormat(Qt::PlainText);
  box->setIcon(icon == MessageIcon::Error     ? QMessageBox::Critical
               : icon == MessageIcon::Warning ? QMessageBox::Warning
                                              : QMessageBox::Information);
  box->setStandardButtons(buttons == MessageButtons::YesNo ? QMessageBox::Yes | QMessageBox::No
                                                           : QMessageBox::Ok);
  box->setWindowModality(Qt::NonModal);
  box->setWindowFlag(Qt::WindowStaysOnTopHint, true);

  QLabel* label = MessageTextLabel(*box);
  if (label == nullptr) {
    box->setText(text);
    return box;
  }
  box->setText(WrapMessageText(text, label->font(), MessageTextWidth(*box), label));
  label->setWordWrap(false);
  const int textWidth = label->sizeHint().width();
  label->setMinimumWidth(textWidth);
  const int forCaption =
      MessageBoxWidthForCaption(box->windowTitle(), CaptionFont(), box->logicalDpiX());
  const int boxWidth = box->layout()->totalMinimumSize().width();
  if (boxWidth < forCaption) label->setMinimumWidth(textWidth + forCaption - boxWidth);
  return box;
}

MessageAnswer DialogMessageBoxes::Show(const QString& text, MessageIcon icon,
                                       MessageButtons buttons) {
  QPointer<QMessageBox> box = NewMessageBox(text, icon, buttons);
  box->setAttribute(Qt::WA_DeleteOnClose, false);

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

}  // namespace tessaly::ui
