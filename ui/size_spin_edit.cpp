#include "ui/size_spin_edit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>
#include <algorithm>

#include "scan/size_limit_text.h"

namespace tessaly::ui {

SizeSpinEdit::SizeSpinEdit(QWidget* parent)
    : QWidget(parent),
      edit_(new QLineEdit(this)),
      up_(new QToolButton(this)),
      down_(new QToolButton(this)) {
  edit_->installEventFilter(this);
  // The text field takes the focus; the frame around it is no stop of its own in the Tab
  // order.
  setFocusPolicy(Qt::NoFocus);
  for (QToolButton* arrow : {up_, down_}) {
    arrow->setFocusPolicy(Qt::NoFocus);
    arrow->setAutoRepeat(true);
    arrow->setAutoRepeatDelay(kRepeatDelayMs);
    arrow->setAutoRepeatInterval(kRepeatIntervalMs);
    arrow->setIconSize(QSize(7, 4));
    // Pressing an arrow puts the focus into the field, as a click into the text would.
    connect(arrow, &QToolButton::pressed, edit_, [this] { edit_->setFocus(Qt::MouseFocusReason); });
  }
  up_->setArrowType(Qt::UpArrow);
  down_->setArrowType(Qt::DownArrow);
  connect(up_, &QToolButton::clicked, this, &SizeSpinEdit::StepUp);
  connect(down_, &QToolButton::clicked, this, &SizeSpinEdit::StepDown);
  connect(this, &SizeSpinEdit::keyRefused, this, [] { QApplication::beep(); });
}

QString SizeSpinEdit::text() const { return edit_->text(); }

void SizeSpinEdit::setText(const QString& text) { edit_->setText(text); }

std::int32_t SizeSpinEdit::Value() const {
  return ReadSizeLimitText(edit_->text().toStdString(), kSizeLimitMinimum);
}

void SizeSpinEdit::CorrectToBounds() {
  const std::int32_t value = Value();
  if (value < kSizeLimitMinimum) setText(QString::number(kSizeLimitMinimum));
  if (value > kSizeLimitMaximum) setText(QString::number(kSizeLimitMaximum));
}

void SizeSpinEdit::StepUp() { StepBy(+1); }

void SizeSpinEdit::StepDown() { StepBy(-1); }

void SizeSpinEdit::StepBy(int delta) {
  const std::int64_t stepped = static_cast<std::int64_t>(Value()) + delta;
  const std::int64_t clamped =
      std::clamp<std::int64_t>(stepped, kSizeLimitMinimum, kSizeLimitMaximum);
  setText(QString::number(clamped));
}

bool SizeSpinEdit::IsAcceptedCharacter(QChar c) const {
  if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) return false;
  if (c.unicode() < 0x20 || c.unicode() == 0x7F) return true;  // Backspace, Ctrl+V and the like
  if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) return true;
  if (c == QLatin1Char('+') || c == QLatin1Char('-')) return true;
  return QLocale().decimalPoint() == QString(c);
}

bool SizeSpinEdit::eventFilter(QObject* watched, QEvent* event) {
  if (watched != edit_ || event->type() != QEvent::KeyPress)
    return QWidget::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
    StepBy(key->key() == Qt::Key_Up ? +1 : -1);
    return true;
  }
  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
    emit keyRefused();
    return true;
  }
  const QString typed = key->text();
  if (typed.isEmpty()) return false;  // arrows, Home, Delete and other keys without a character
  for (QChar c : typed) {
    if (!IsAcceptedCharacter(c)) {
      emit keyRefused();
      return true;
    }
  }
  return false;
}

int SizeSpinEdit::ArrowWidth() const { return std::max(11, height() * 13 / 22); }

int SizeSpinEdit::WidthShowing(const QString& text) const {
  // A line edit keeps its frame and a margin of two pixels on either side of the text, and
  // room for the cursor after it; the arrows cover the right end but for one pixel.
  QStyleOptionFrame frame;
  frame.initFrom(edit_);
  const int frameWidth = edit_->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, edit_);
  constexpr int kTextMargin = 2;
  constexpr int kCursorRoom = 2;
  return edit_->fontMetrics().horizontalAdvance(text) + 2 * frameWidth + 2 * kTextMargin +
         kCursorRoom + ArrowWidth() - 1;
}

void SizeSpinEdit::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int arrowWidth = ArrowWidth();
  const int half = height() / 2;
  edit_->setGeometry(0, 0, width(), height());
  edit_->setTextMargins(0, 0, arrowWidth - 1, 0);
  up_->setGeometry(width() - arrowWidth - 1, 1, arrowWidth, half - 1);
  down_->setGeometry(width() - arrowWidth - 1, half, arrowWidth, height() - half - 1);
  up_->raise();
  down_->raise();
}

}  // namespace tessaly::ui
