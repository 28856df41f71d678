// What every program that shows the windows does at start: the program itself, and the
// benchmark and screenshot driver, which must measure and show the same thing.
#pragma once

#include <QApplication>

#include "fileinfo/file_info_operations.h"
#include "ui/about_dialog.h"
#include "ui/desktop_shell.h"
#include "ui/filters_dialog.h"
#include "ui/main_window.h"
#include "ui/message_boxes.h"

namespace tessaly::ui {

// Once the QApplication exists: the user's locale, the application's name, the window font
// and icon.
void PrepareApplication();

// The three windows as the program makes them, with the real message boxes and desktop. The
// dialogs come first because the main window takes them; they stay hidden until their menu
// item or button shows them, and live as long as the main window.
struct ProgramWindows {
  DialogMessageBoxes messages;
  SystemDesktopShell shell;
  FiltersDialog filters{&messages};
  AboutDialog about{shell, messages};
  MainWindow main{&filters, &about, messages, shell, SystemFileInfoOperations()};
};

}  // namespace tessaly::ui
