// The filters dialog: its controls are the search's filters. No OK or Cancel, nothing saved;
// it is closed only from its title bar, and keeps its state between showings.
#pragma once

#include "ui/close_box_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>

#include "scan/scan_types.h"
#include "ui/size_spin_edit.h"

namespace tessaly::ui {

class TFrmFilters : public CloseBoxDialog {
  Q_OBJECT
 public:
  explicit TFrmFilters(QWidget* parent = nullptr);
  ~TFrmFilters() override;

  // The five settings as a search takes them.
  ScanFilters CurrentFilters() const;

  // Centres the dialog over `owner` (never above or left of the desktop's corner) and shows
  // it modally; returns when the user closes it.
  void ShowCentredOver(QWidget* owner);

  QCheckBox* cbRecursive;
  QCheckBox* cbSkipHidden;
  QCheckBox* cbSkipSystem;
  QCheckBox* cbSkipByFileSize;
  SizeSpinEdit* SpinEdit1;
  QLabel* Label1;

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void OnFocusChanged(QWidget* old, QWidget* now);

  QMetaObject::Connection focusWatch_;

  QPointer<QWidget> lastFocus_;
};

}  // namespace tessaly::ui
