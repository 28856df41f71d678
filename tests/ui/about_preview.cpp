// Shows the about dialog on its own, for looking at it (and for screenshots under Xvfb):
//   about_preview [--add-font FILE]... [--save PNG]
// Links print the address they would open instead of opening it.
#include <QApplication>
#include <QFontDatabase>
#include <QScreen>
#include <QTimer>
#include <cstdio>

#include "ui/about_dialog.h"
#include "ui/desktop_shell.h"
#include "ui/message_boxes.h"

namespace {

// Only opening a link leaves a trace here. The other desktop services answer as if nothing was
// chosen or done, so the dialog runs without touching the real desktop.
class PrintingShell final : public tessaly::ui::DesktopShell {
 public:
  void OpenDocument(const QString& target, tessaly::ui::OpenFailed) override {
    std::printf("open %s\n", qPrintable(target));
    std::fflush(stdout);
  }
  std::optional<QString> BrowseForFolder(const QString&, QWidget*) override { return {}; }
  bool ShowFileProperties(const std::string&) override { return false; }
  void ShowFileInFolder(const std::string&, tessaly::ui::OpenFailed) override {}
  void SetClipboard(const QString&, const QByteArray&) override {}
};

class PrintingMessages final : public tessaly::ui::MessageBoxes {
 public:
  tessaly::ui::MessageAnswer Show(const QString& text, tessaly::ui::MessageIcon,
                                  tessaly::ui::MessageButtons) override {
    std::printf("message %s\n", qPrintable(text));
    std::fflush(stdout);
    return tessaly::ui::MessageAnswer::Ok;
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QString grab;
  // Arguments are read as option and value pairs, and i + 1 < argc guarantees the value exists.
  // With "--save" alone argc is 2, so the test 2 < 2 fails and the option is ignored.
  for (int i = 1; i + 1 < argc; i += 2) {
    const QString option = QString::fromLocal8Bit(argv[i]);
    if (option == "--add-font")
      QFontDatabase::addApplicationFont(QString::fromLocal8Bit(argv[i + 1]));
    if (option == "--save") grab = QString::fromLocal8Bit(argv[i + 1]);
  }
  PrintingShell shell;
  PrintingMessages messages;
  // The shell and the message boxes are declared first, so they outlive the dialog that was given
  // them.
  tessaly::ui::AboutDialog aboutDialog(shell, messages);
  aboutDialog.move(40, 40);
  if (!grab.isEmpty()) {
    // The timer can fire only inside app.exec(), by which time show() has run and the dialog has
    // had 800 ms to paint.
    QTimer::singleShot(800, &aboutDialog, [&] {
      aboutDialog.grab().save(grab);
      app.quit();
    });
  }
  aboutDialog.show();
  return app.exec();
}
