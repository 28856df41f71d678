#include "ui/filters_dialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <cmath>
#include <optional>

#include "scan/size_limit_text.h"
#include "ui/app_font.h"
#include "ui/message_boxes.h"
#include "ui/message_texts.h"
#include "ui/window_placement.h"

namespace tessaly::ui {

namespace {

// One pixel of the 96-dpi layout in the dialog's pixels.
int Px(double scale, int pixelsAt96Dpi) {
  return static_cast<int>(std::lround(pixelsAt96Dpi * scale));
}

void Place(QWidget* widget, double scale, int left, int top, int width, int height) {
  widget->setGeometry(Px(scale, left), Px(scale, top), Px(scale, width), Px(scale, height));
}

QCheckBox* CheckBox(QWidget* parent, double scale, const char* caption, bool ticked, int top) {
  auto* box = new QCheckBox(QString::fromLatin1(caption), parent);
  box->setChecked(ticked);
  Place(box, scale, 32, top, 473, 17);
  return box;
}

// The dialog's scale: the screen's dpi over 96, less where its frame would not fit the
// screen's work area at that size (a large dpi on a small screen), and then its text shrinks
// with it.
double FitScale(QWidget& dialog, int width, int height) {
  ScreenNeeds needs;
  needs.layout = QSize(Scaled(&dialog, width), Scaled(&dialog, height));
  needs.titleHeight = Scaled(&dialog, kTitleBarEstimate);
  needs.borderWidth = Scaled(&dialog, kBorderEstimate);
  const double fit = FitFactor(needs, AvailableArea(dialog));
  if (fit < 1.0) {
    QFont smaller = dialog.font();
    smaller.setPointSizeF(smaller.pointSizeF() * fit);
    dialog.setFont(smaller);
  }
  return LayoutScale(&dialog) * fit;
}

}  // namespace

namespace {

bool IsUsableSize(const QString& text) {
  const std::optional<std::int32_t> value = ParseSizeLimitText(text.toStdString());
  return value && *value >= kSizeLimitMinimum && *value <= kSizeLimitMaximum;
}

}  // namespace

FiltersDialog::FiltersDialog(MessageBoxes* messages, QWidget* parent)
    : CloseBoxDialog(parent), messages_(messages) {
  setObjectName(QStringLiteral("FrmFilters"));
  setWindowTitle(QStringLiteral("Filters"));
  setModal(true);
  const double scale = FitScale(*this, kClientWidth, kClientHeight);
  setFixedSize(Px(scale, kClientWidth), Px(scale, kClientHeight));

  recursiveCheck_ = CheckBox(this, scale, "Recursively scan also sub-folders", true, 24);
  skipHiddenCheck_ = CheckBox(this, scale, "Skip files marked as hidden", false, 51);
  skipSystemCheck_ = CheckBox(this, scale, "Skip files marked as system files", false, 78);
  skipBySizeCheck_ = CheckBox(this, scale, "Skip files bigger than N MBs in size", true, 106);
  recursiveCheck_->setObjectName(QStringLiteral("cbRecursive"));
  skipHiddenCheck_->setObjectName(QStringLiteral("cbSkipHidden"));
  skipSystemCheck_->setObjectName(QStringLiteral("cbSkipSystem"));
  skipBySizeCheck_->setObjectName(QStringLiteral("cbSkipByFileSize"));

  maxSizeEdit_ = new SizeSpinEdit(this);
  maxSizeEdit_->setObjectName(QStringLiteral("SpinEdit1"));
  maxSizeEdit_->setText(QStringLiteral("25"));
  lastUsableSize_ = maxSizeEdit_->text();
  connect(maxSizeEdit_->Edit(), &QLineEdit::textChanged, this, [this](const QString& text) {
    if (IsUsableSize(text)) lastUsableSize_ = text;
  });
  Place(maxSizeEdit_, scale, 48, 136, 49, 22);
  // The layout's 49 pixels leave the largest value, 10000000, cut beside the arrows: the
  // field grows to show it whole, and the unit label keeps its distance from it.
  const int wideEnough = maxSizeEdit_->WidthShowing(QString::number(kSizeLimitMaximum));
  if (maxSizeEdit_->width() < wideEnough) maxSizeEdit_->resize(wideEnough, maxSizeEdit_->height());

  auto* sizeUnit = new QLabel(QStringLiteral("MB(s)"), this);
  sizeUnit->setObjectName(QStringLiteral("Label1"));
  sizeUnit->move(maxSizeEdit_->geometry().right() + 1 + Px(scale, 108 - 48 - 49), Px(scale, 139));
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
  keepUsableSize();
}

// The close box, Alt+F4 and the system menu all end in done(); the field may still hold what
// was typed last, never checked because the focus never left it.
void FiltersDialog::keepUsableSize() {
  const QString typed = maxSizeEdit_->text();
  if (IsUsableSize(typed)) return;
  maxSizeEdit_->setText(lastUsableSize_);
  if (messages_ != nullptr) {
    messages_->Show(SizeLimitSetBackText(typed, lastUsableSize_), MessageIcon::Warning,
                    MessageButtons::Ok);
  }
}

}  // namespace tessaly::ui
