#include "ui/filters_dialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>

#include "scan/size_limit_text.h"
#include "ui/app_font.h"
#include "ui/window_placement.h"

namespace tessaly::ui {

namespace {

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

FiltersDialog::FiltersDialog(QWidget* parent) : CloseBoxDialog(parent) {
  setObjectName(QStringLiteral("FrmFilters"));
  setWindowTitle(QStringLiteral("Filters"));
  setModal(true);
  setFixedSize(Scaled(this, 546), Scaled(this, 266));

  recursiveCheck_ = CheckBox(this, "Recursively scan also sub-folders", true, 24);
  skipHiddenCheck_ = CheckBox(this, "Skip files marked as hidden", false, 51);
  skipSystemCheck_ = CheckBox(this, "Skip files marked as system files", false, 78);
  skipBySizeCheck_ = CheckBox(this, "Skip files bigger than N MBs in size", true, 106);
  recursiveCheck_->setObjectName(QStringLiteral("cbRecursive"));
  skipHiddenCheck_->setObjectName(QStringLiteral("cbSkipHidden"));
  skipSystemCheck_->setObjectName(QStringLiteral("cbSkipSystem"));
  skipBySizeCheck_->setObjectName(QStringLiteral("cbSkipByFileSize"));

  maxSizeEdit_ = new SizeSpinEdit(this);
  maxSizeEdit_->setObjectName(QStringLiteral("SpinEdit1"));
  maxSizeEdit_->setText(QStringLiteral("25"));
  Place(maxSizeEdit_, 48, 136, 49, 22);
  // The layout's 49 pixels leave the largest value, 10000000, cut beside the arrows: the
  // field grows to show it whole, and the unit label keeps its distance from it.
  const int wideEnough = maxSizeEdit_->WidthShowing(QString::number(kSizeLimitMaximum));
  if (maxSizeEdit_->width() < wideEnough) maxSizeEdit_->resize(wideEnough, maxSizeEdit_->height());

  auto* sizeUnit = new QLabel(QStringLiteral("MB(s)"), this);
  sizeUnit->setObjectName(QStringLiteral("Label1"));
  sizeUnit->move(maxSizeEdit_->geometry().right() + 1 + Scaled(this, 108 - 48 - 49),
                 Scaled(this, 139));
  sizeUnit->adjustSize();

  setTabOrder(recursiveCheck_, skipBySizeCheck_);
  setTabOrder(skipBySizeCheck_, maxSizeEdit_->Edit());
  setTabOrder(maxSizeEdit_->Edit(), skipHiddenCheck_);
  setTabOrder(skipHiddenCheck_, skipSystemCheck_);
  lastFocus_ = recursiveCheck_;

  focusWatch_ = connect(qApp, &QApplication::focusChanged, this, &FiltersDialog::onFocusChanged);
}

ScanFilters FiltersDialog::CurrentFilters() const {
  ScanFilters filters;
  filters.recursive = recursiveCheck_->isChecked();
  filters.skipHidden = skipHiddenCheck_->isChecked();
  filters.skipSystem = skipSystemCheck_->isChecked();
  filters.skipBySize = skipBySizeCheck_->isChecked();
  filters.maxSizeMB = maxSizeEdit_->Value();
  return filters;
}

// The base class hides the dialog while it is destroyed, which moves the focus; by then this
// class's part is gone, so it must hear of that no more.
FiltersDialog::~FiltersDialog() { disconnect(focusWatch_); }

void FiltersDialog::ShowCentredOver(QWidget* owner) {
  if (owner) {
    TieTo(*owner);
    CentreFrameOver(*this, owner->frameGeometry(), owner);
  }
  exec();
}

// The field corrects itself only when the focus goes to another control of this dialog;
// closing the dialog, or switching to another window, leaves its text alone.
void FiltersDialog::onFocusChanged(QWidget* old, QWidget* now) {
  if (!old || !now || now->window() != this) return;
  if (old == maxSizeEdit_->Edit() && now != maxSizeEdit_->Edit()) maxSizeEdit_->CorrectToBounds();
}

void FiltersDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (lastFocus_) lastFocus_->setFocus(Qt::OtherFocusReason);
}

void FiltersDialog::done(int result) {
  if (QWidget* focused = focusWidget(); focused && isAncestorOf(focused)) lastFocus_ = focused;
  QDialog::done(result);
}

}  // namespace tessaly::ui
