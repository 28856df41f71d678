// The filters dialog: its controls are the search's filters. No OK or Cancel, nothing saved;
// it is closed only from its title bar, and keeps its state between showings.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>

#include "scan/entry_filters.h"
#include "scan/scan_types.h"
#include "ui/close_box_dialog.h"
#include "ui/size_spin_edit.h"

namespace tessaly::ui {

class MessageBoxes;

class FiltersDialog : public CloseBoxDialog {
  Q_OBJECT
 public:
  // `messages` tells the user when the size field had to be set back as the dialog closed.
  explicit FiltersDialog(MessageBoxes* messages = nullptr, QWidget* parent = nullptr);

  // The client area at 96 dpi: the first group's layout as it has always been, and the
  // second group's below it.
  static constexpr int kClientWidth = 546;
  static constexpr int kClientHeight = 352;
  ~FiltersDialog() override;

  // The five settings as a search takes them.
  ScanFilters CurrentFilters() const;

  // The second group's fields as typed (a depth of "any" as the empty text), which a search
  // reads as the command line reads its options.
  EntryFilterTexts CurrentEntryFilterTexts() const;
  // Those fields read, a duration counting back from `now`; the message for the first one
  // that cannot be.
  EntryFiltersReading ReadEntryFilters(FileTime now) const;

  // Centres the dialog over `owner` (never above or left of the desktop's corner) and shows
  // it modally; returns when the user closes it.
  void ShowCentredOver(QWidget* owner);

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void onFocusChanged(QWidget* old, QWidget* now);
  // However the dialog closes, a size that a search could not use is set back to the last
  // one it could, and the user is told.
  void keepUsableSize();

  QCheckBox* recursiveCheck_;
  QCheckBox* skipHiddenCheck_;
  QCheckBox* skipSystemCheck_;
  QCheckBox* skipBySizeCheck_;
  SizeSpinEdit* maxSizeEdit_;

  QComboBox* timeFieldCombo_;
  QLineEdit* afterEdit_;
  QLineEdit* notAfterEdit_;
  QLineEdit* excludedEdit_;
  QLineEdit* leastSizeEdit_;
  QSpinBox* mostDepthSpin_;

  QMetaObject::Connection focusWatch_;

  QPointer<QWidget> lastFocus_;
  MessageBoxes* messages_;
  QString lastUsableSize_;
};

}  // namespace tessaly::ui
