// The filters dialog: its controls are the search's filters. No OK or Cancel, nothing saved;
// it is closed only from its title bar, and keeps its state between showings.
#pragma once

#include <QCheckBox>
#include <QPointer>

#include "scan/scan_types.h"
#include "ui/close_box_dialog.h"
#include "ui/size_spin_edit.h"

namespace tessaly::ui {

class FiltersDialog : public CloseBoxDialog {
  Q_OBJECT
 public:
  explicit FiltersDialog(QWidget* parent = nullptr);
  ~FiltersDialog() override;

  // The five settings as a search takes them.
  ScanFilters CurrentFilters() const;

  // Centres the dialog over `owner` (never above or left of the desktop's corner) and shows
  // it modally; returns when the user closes it.
  void ShowCentredOver(QWidget* owner);

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void onFocusChanged(QWidget* old, QWidget* now);

  QCheckBox* recursiveCheck_;
  QCheckBox* skipHiddenCheck_;
  QCheckBox* skipSystemCheck_;
  QCheckBox* skipBySizeCheck_;
  SizeSpinEdit* maxSizeEdit_;

  QMetaObject::Connection focusWatch_;

  QPointer<QWidget> lastFocus_;
};

}  // namespace tessaly::ui
