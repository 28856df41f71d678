// What the window tests share: the scripted seams (fake_seams.h), the window with its
// filters dialog, and waiting for a run to end.
#pragma once

#include <QSignalSpy>
#include <QString>
#include <memory>
#include <vector>

#include "fake_seams.h"
#include "ui/Unit1.h"
#include "ui/message_boxes.h"
#include "ui/uFrmAbout.h"
#include "ui/uFrmFilters.h"

namespace tessaly::testing {

// The main window and its filters dialog as the program makes them, shown.
struct Windows {
  Windows() : form(std::make_unique<ui::TForm1>(&filters, &about)) { form->show(); }
  ui::ShellInForce shell;
  ui::TFrmFilters filters;
  ui::TFrmAbout about{shell};
  std::unique_ptr<ui::TForm1> form;
};

// Presses Search and waits (without spinning) until the run has ended.
bool SearchAndWait(ui::TForm1& form, int timeoutMs = 20000);

// The entries of the Result list, in list order.
std::vector<std::string> Entries(ui::TForm1& form);

}  // namespace tessaly::testing
