// What the window tests share: the scripted seams (fake_seams.h), the window with its
// filters dialog, and waiting for a run to end.
#pragma once

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QString>
#include <memory>
#include <vector>

#include "fake_seams.h"
#include "fileinfo/file_info_operations.h"
#include "ui/about_dialog.h"
#include "ui/click_label.h"
#include "ui/filters_dialog.h"
#include "ui/main_window.h"
#include "ui/message_boxes.h"
#include "ui/named_widget.h"
#include "ui/result_list_view.h"
#include "ui/size_spin_edit.h"

namespace tessaly::testing {

using ui::Named;

// The main window and its filters dialog as the program makes them, shown, with scripted
// message boxes and desktop shell.
struct Windows {
  explicit Windows(FileInfoOperations fileInfo = SystemFileInfoOperations())
      : form(std::make_unique<ui::MainWindow>(&filters, &about, messages, shell,
                                              std::move(fileInfo))) {
    form->show();
  }
  FakeMessages messages;
  FakeShell shell;
  ui::FiltersDialog filters{&messages};
  ui::AboutDialog about{shell, messages};
  std::unique_ptr<ui::MainWindow> form;
};

// Presses Search and waits (without spinning) until the run has ended.
bool SearchAndWait(ui::MainWindow& form, int timeoutMs = 20000);

// The entries of the Result list, in list order.
std::vector<std::string> Entries(ui::MainWindow& form);

}  // namespace tessaly::testing
