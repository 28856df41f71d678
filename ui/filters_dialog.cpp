#include "ui/filters_dialog.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "scan/size_limit_text.h"
#include "ui/app_font.h"
#include "ui/message_boxes.h"
#include "ui/message_texts.h"
#include "ui/window_placement.h"

namespace tessaly::ui {

namespace {

// Where the second group begins, below the first group's last control.
constexpr int kSecondGroupTop = 176;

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

  // The second group: what the command line's entry filters set, laid out below the first.
  auto* group = new QGroupBox(QStringLiteral("Narrow the search"), this);
  group->setObjectName(QStringLiteral("grpNarrow"));
  Place(group, scale, 16, kSecondGroupTop, 514, 160);
  const auto label = [group, scale](const char* caption, QWidget* buddy, int left, int top,
                                    int width) {
    auto* shown = new QLabel(QString::fromLatin1(caption), group);
    shown->setBuddy(buddy);
    Place(shown, scale, left, top + 3, width, 17);
    return shown;
  };
  const auto edit = [group, scale](const char* name, const char* placeholder, int left, int top,
                                   int width) {
    auto* field = new QLineEdit(group);
    field->setObjectName(QString::fromLatin1(name));
    field->setPlaceholderText(QString::fromLatin1(placeholder));
    Place(field, scale, left, top, width, 22);
    return field;
  };

  timeFieldCombo_ = new QComboBox(group);
  timeFieldCombo_->setObjectName(QStringLiteral("cbTimeField"));
  for (const char* caption : {"Modified", "Changed (inode)", "Born", "Accessed"}) {
    timeFieldCombo_->addItem(QString::fromLatin1(caption));
  }
  Place(timeFieldCombo_, scale, 112, 24, 150, 22);
  label("Time:", timeFieldCombo_, 16, 24, 90)->setObjectName(QStringLiteral("lblTimeField"));
  afterEdit_ = edit("edLaterThan", "3d, 12h, 2026-03-01", 112, 54, 150);
  label("Later than:", afterEdit_, 16, 54, 90);
  notAfterEdit_ = edit("edAtOrBefore", "30min, 2026-03-01", 362, 54, 136);
  label("At or before:", notAfterEdit_, 272, 54, 88);
  excludedEdit_ = edit("edLeaveOut", "node_modules; *.bak; home/*/.cache", 112, 86, 386);
  label("Leave out:", excludedEdit_, 16, 86, 90);
  leastSizeEdit_ = edit("edAtLeast", "10k, 5M, 1G", 112, 118, 150);
  label("At least:", leastSizeEdit_, 16, 118, 90);
  mostDepthSpin_ = new QSpinBox(group);
  mostDepthSpin_->setObjectName(QStringLiteral("spLevelsDown"));
  mostDepthSpin_->setRange(0, kLargestDepth);
  mostDepthSpin_->setSpecialValueText(QStringLiteral("any"));
  Place(mostDepthSpin_, scale, 418, 118, 80, 22);
  label("Levels down at most:", mostDepthSpin_, 272, 118, 142);

  setTabOrder(recursiveCheck_, skipBySizeCheck_);
  setTabOrder(skipBySizeCheck_, maxSizeEdit_->Edit());
  setTabOrder(maxSizeEdit_->Edit(), skipHiddenCheck_);
  setTabOrder(skipHiddenCheck_, skipSystemCheck_);
  setTabOrder(skipSystemCheck_, timeFieldCombo_);
  setTabOrder(timeFieldCombo_, afterEdit_);
  setTabOrder(afterEdit_, notAfterEdit_);
  setTabOrder(notAfterEdit_, excludedEdit_);
  setTabOrder(excludedEdit_, leastSizeEdit_);
  setTabOrder(leastSizeEdit_, mostDepthSpin_);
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

EntryFilterTexts FiltersDialog::CurrentEntryFilterTexts() const {
  static constexpr FileTimeField kFields[] = {FileTimeField::Modified, FileTimeField::Changed,
                                              FileTimeField::Born, FileTimeField::Accessed};
  EntryFilterTexts texts;
  texts.timeField = kFields[std::clamp(timeFieldCombo_->currentIndex(), 0, 3)];
  texts.after = afterEdit_->text().trimmed().toStdString();
  texts.notAfter = notAfterEdit_->text().trimmed().toStdString();
  texts.excluded = excludedEdit_->text().toStdString();
  texts.leastSize = leastSizeEdit_->text().trimmed().toStdString();
  if (mostDepthSpin_->value() > 0) texts.mostDepth = std::to_string(mostDepthSpin_->value());
  return texts;
}

EntryFiltersReading FiltersDialog::ReadEntryFilters(FileTime now) const {
  EntryFilterCaptions captions;
  captions.after = "The field \"Later than\"";
  captions.notAfter = "The field \"At or before\"";
  captions.excluded = "The field \"Leave out\"";
  captions.leastSize = "The field \"At least\"";
  captions.mostDepth = "The field \"Levels down at most\"";
  return ReadEntryFilterTexts(CurrentEntryFilterTexts(), now, captions);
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
