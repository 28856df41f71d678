// The program's start-up: the application and its title, the main window with its filters
// dialog, and the main loop. No command line is read and no settings are loaded.
#include <QApplication>
#include <clocale>

#include "fileinfo/file_info_providers.h"
#include "scan/stop_signals.h"
#include "ui/about_dialog.h"
#include "ui/app_font.h"
#include "ui/application_icon.h"
#include "ui/desktop_shell.h"
#include "ui/filters_dialog.h"
#include "ui/main_window.h"
#include "ui/message_boxes.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::setlocale(LC_ALL, "");
  QApplication::setApplicationName(QStringLiteral("Quillmoor Tessaly"));
  tessaly::ui::InstallWindowFont();
  QApplication::setWindowIcon(tessaly::ui::ApplicationIcon());
  tessaly::InstallFileInfoProviders();
  // Closing the main window ends the main loop; a walk still under way reads the flag.
  QObject::connect(&app, &QCoreApplication::aboutToQuit,
                   [] { tessaly::SetApplicationTerminated(true); });

  // The dialogs are made first because the main window takes them; they are hidden until
  // their menu item or button shows them, and live as long as the window.
  tessaly::ui::DialogMessageBoxes messages;
  tessaly::ui::SystemDesktopShell shell;
  tessaly::ui::FiltersDialog filters;
  tessaly::ui::AboutDialog about(shell);
  tessaly::ui::MainWindow window(&filters, &about, messages, shell);
  window.show();
  return app.exec();
}
