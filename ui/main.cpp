// The program's start-up: the application, the main window with its dialogs, and the main
// loop. Only --version and --help are read from the command line, before any window or
// display is needed; no settings are loaded.
#include <QApplication>
#include <cstdio>

#include "ui/command_line_answer.h"
#include "ui/program_start.h"

int main(int argc, char** argv) {
  if (const auto answer = tessaly::ui::CommandLineAnswer(argc, argv)) {
    const bool written = std::fputs(answer->c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
    return written ? 0 : 1;
  }
  QApplication app(argc, argv);
  tessaly::ui::PrepareApplication();
  tessaly::ui::ProgramWindows windows;
  windows.main.show();
  return app.exec();
}
