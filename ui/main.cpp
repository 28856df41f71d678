// The program's start-up: the application, the main window with its dialogs, and the main
// loop. No command line is read and no settings are loaded.
#include <QApplication>

#include "ui/program_start.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  tessaly::ui::PrepareApplication();
  tessaly::ui::ProgramWindows windows;
  windows.main.show();
  return app.exec();
}
