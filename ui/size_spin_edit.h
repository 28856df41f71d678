// The filters dialog's number field: a text field with up and down arrows at its right edge.
// Its text is read by the size limit's reading rules, stepping clamps to the bounds, and
// keys that cannot be part of a number are refused with a beep.
#pragma once

#include <QWidget>
#include <cstdint>

class QLineEdit;
class QToolButton;

namespace tessaly::ui {

class SizeSpinEdit : public QWidget {
  Q_OBJECT
 public:
  explicit SizeSpinEdit(QWidget* parent = nullptr);

  QString text() const;
  void setText(const QString& text);

  // The field's value as the reading rules give it; not brought into range.
  std::int32_t Value() const;

  // Replaces a number outside the bounds by the nearer bound; text that is not a number
  // stays as it is.
  void CorrectToBounds();

  // value ± 1, brought into range and written back in plain decimal.
  void StepUp();
  void StepDown();

  // How wide the field must be to show `text` whole beside its arrows, at its height.
  int WidthShowing(const QString& text) const;

  QLineEdit* Edit() const { return edit_; }
  QToolButton* UpButton() const { return up_; }
  QToolButton* DownButton() const { return down_; }

  static constexpr int kRepeatDelayMs = 400;
  static constexpr int kRepeatIntervalMs = 100;

 signals:
  // A key was refused (the field beeps).
  void keyRefused();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void StepBy(int delta);
  int ArrowWidth() const;
  bool IsAcceptedCharacter(QChar c) const;

  QLineEdit* edit_;
  QToolButton* up_;
  QToolButton* down_;
};

}  // namespace tessaly::ui
