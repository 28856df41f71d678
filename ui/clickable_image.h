// A picture that reports clicks (the header badges).
#pragma once

#include <QLabel>

namespace tessaly::ui {

class ClickableImage : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;

 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(class QMouseEvent* event) override;
};

}  // namespace tessaly::ui
