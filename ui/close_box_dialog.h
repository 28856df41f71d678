// The program's dialogs close only through their title bar (the close box, the system menu,
// Alt+F4): they have no minimise, maximise or help box, and Escape and Enter do nothing in
// them, since they hold no OK or Cancel button that those keys would stand for.
#pragma once

#include <QDialog>
#include <QKeyEvent>

namespace tessaly::ui {

class CloseBoxDialog : public QDialog {
 public:
  explicit CloseBoxDialog(QWidget* parent)
      : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    switch (event->key()) {
      case Qt::Key_Escape:
      case Qt::Key_Return:
      case Qt::Key_Enter:
        event->accept();
        return;
      default:
        QDialog::keyPressEvent(event);
    }
  }
};

}  // namespace tessaly::ui
