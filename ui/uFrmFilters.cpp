/*
 * Builds a modal dialog of fixed size whose widgets hold the settings themselves, so
 * CurrentFilters can read them whether it is open or closed. ShowCentredOver places the window and
 * blocks in exec; showEvent then puts the focus back where it was, and done notes it again on the
 * way out, through lastFocus_. Meanwhile an application-wide focus signal tells the dialog when
 * the user moves from the size field to another control, and the field's text is then corrected.
 */
#include "ui/uFrmFilters.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>

#include "ui/app_font.h"

namespace tessaly::ui {

namespace {

// Scales layout units by the widget's window, so the widget needs its parent first: without one,
// window() would be the widget itself.
void Place(QWidget* widget, int left, int top, int width, int height) {
  const QWidget* window = widget->window();
  widget->setGeometry(Scaled(window, left), Scaled(window, top), Scaled(window, width),
                      Scaled(window, height));
}

QCheckBox* CheckBox(QWidget* parent, const char* caption, bool ticked, int top) {
  auto* box = new QCheckBox(QString::fromLatin1(caption), parent);
  box->setChecked(ticked);
  Place(box, 32, top, 473, 17);
  return box;
}

}  // namespace

TFrmFilters::TFrmFilters(QWidget* parent)
    : CloseBoxDialog(parent) {
  setObjectName(QStringLiteral("FrmFilters"));
  setWindowTitle(QStringLiteral("Filters"));
  setModal(true);
  setFixedSize(Scaled(this, 546), Scaled(this, 266));

  cbRecursive = CheckBox(this, "Recursively scan also sub-folders", true, 24);
  cbSkipHidden = CheckBox(this, "Skip files marked as hidden", false, 51);
  cbSkipSystem = CheckBox(this, "Skip files marked as system files", false, 78);
  cbSkipByFileSize = CheckBox(this, "Skip files bigger than N MBs in size", true, 106);
  cbRecursive->setObjectName(QStringLiteral("cbRecursive"));
  cbSkipHidden->setObjectName(QStringLiteral("cbSkipHidden"));
  cbSkipSystem->setObjectName(QStringLiteral("cbSkipSystem"));
  cbSkipByFileSize->setObjectName(QStringLiteral("cbSkipByFileSize"));

  SpinEdit1 = new SizeSpinEdit(this);
  SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
  SpinEdit1->setText(QStringLiteral("25"));
  Place(SpinEdit1, 48, 136, 49, 22);

  Label1 = new QLabel(QStringLiteral("MB(s)"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->move(Scaled(this, 108), Scaled(this, 139));
  Label1->adjustSize();

  // The size box and its field come right after the first box, ahead of two boxes created earlier.
  // The inner line edit is named because SizeSpinEdit itself takes no focus.
  setTabOrder(cbRecursive, cbSkipByFileSize);
  setTabOrder(cbSkipByFileSize, SpinEdit1->Edit());
  setTabOrder(SpinEdit1->Edit(), cbSkipHidden);
  setTabOrder(cbSkipHidden, cbSkipSystem);
  lastFocus_ = cbRecursive;

  // qApp reports focus changes in all the program's windows, hence the checks in OnFocusChanged;
  // the handle is kept for the destructor.
  focusWatch_ = connect(qApp, &QApplication::focusChanged, this, &TFrmFilters::OnFocusChanged);
}

ScanFilters TFrmFilters::CurrentFilters() const {
  ScanFilters filters;
  filters.Recursive = cbRecursive->isChecked();
  filters.SkipHidden = cbSkipHidden->isChecked();
  filters.SkipSystem = cbSkipSystem->isChecked();
  filters.SkipBySize = cbSkipByFileSize->isChecked();
  // The number as read, possibly outside the bounds, since correction waits for the focus to move
  // within the dialog.
  filters.MaxSizeMB = SpinEdit1->Value();
  return filters;
}

// The base class hides the dialog while it is destroyed, which moves the focus; by then this
// class's part is gone, so it must hear of that no more.
TFrmFilters::~TFrmFilters() { disconnect(focusWatch_); }

void TFrmFilters::ShowCentredOver(QWidget* owner) {
  if (owner) {
    const QRect frame = owner->frameGeometry();
    const QSize size =
        frameGeometry().size().isValid() && isVisible() ? frameGeometry().size() : this->size();
    // With an owner frame at left 100, 800 wide, and a dialog 546 wide, left becomes 100 + 254 / 2
    // = 227.
    QPoint topLeft(frame.left() + (frame.width() - size.width()) / 2,
                   frame.top() + (frame.height() - size.height()) / 2);
    const QRect desktop = owner->screen() ? owner->screen()->virtualGeometry() : QRect();
    topLeft.setX(std::max(topLeft.x(), desktop.left()));
    topLeft.setY(std::max(topLeft.y(), desktop.top()));
    move(topLeft);
  }
  exec();
}

// The field corrects itself only when the focus goes to another control of this dialog;
// closing the dialog, or switching to another window, leaves its text alone.
void TFrmFilters::OnFocusChanged(QWidget* old, QWidget* now) {
  if (!old || !now || now->window() != this) return;
  if (old == SpinEdit1->Edit() && now != SpinEdit1->Edit()) SpinEdit1->CorrectToBounds();
}


void TFrmFilters::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (lastFocus_) lastFocus_->setFocus(Qt::OtherFocusReason);
}

void TFrmFilters::done(int result) {
  // Must precede QDialog::done, which hides the dialog and can thereby move the focus.
  if (QWidget* focused = focusWidget(); focused && isAncestorOf(focused)) lastFocus_ = focused;
  QDialog::done(result);
}

}  // namespace tessaly::ui
