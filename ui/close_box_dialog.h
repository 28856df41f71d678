// The program's dialogs close only through their title bar (the close box, the system menu,
// Alt+F4): they have no minimise, maximise or help box, and Escape and Enter do nothing in
// them, since they hold no OK or Cancel button that those keys would stand for.
#pragma once

#include <QDialog>
#include <QKeyEvent>
#include <QWindow>

namespace tessaly::ui {

class CloseBoxDialog : public QDialog {
 public:
  explicit CloseBoxDialog(QWidget* parent)
      : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {}

 protected:
  // Makes the dialog a transient window of `owner`'s window, without handing it over as a
  // child: the window manager keeps it above its owner and minimises and restores the two
  // together, so a dialog minimised on its own can never leave its owner blocked with
  // nothing on screen to close.
  void TieTo(QWidget& owner) {
    QWidget* ownerWindow = owner.window();
    // The native windows must exist for the one to name the other before it is shown.
    ownerWindow->winId();
    winId();
    if (windowHandle() != nullptr && ownerWindow->windowHandle() != nullptr)
      windowHandle()->setTransientParent(ownerWindow->windowHandle());
  }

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
