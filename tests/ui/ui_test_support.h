// What the window tests share: message boxes answered by the test, the window with its
// filters dialog, and waiting for a run to end.
#pragma once

#include <QSignalSpy>
#include <QString>
#include <memory>
#include <vector>

#include "ui/Unit1.h"
#include "ui/message_boxes.h"
#include "ui/uFrmAbout.h"
#include "ui/uFrmFilters.h"

namespace tessaly::testing {

struct ShownMessage {
  QString text;
  ui::MessageIcon icon;
  ui::MessageButtons buttons;
};

// Takes the place of the real message boxes for as long as it lives and answers OK.
class ScriptedMessages final : public ui::MessageBoxes {
 public:
  ScriptedMessages() { ui::SetMessages(this); }
  ~ScriptedMessages() override { ui::SetMessages(nullptr); }
  ui::MessageAnswer Show(const QString& text, ui::MessageIcon icon,
                         ui::MessageButtons buttons) override {
    shown.push_back({text, icon, buttons});
    return ui::MessageAnswer::Ok;
  }
  std::vector<ShownMessage> shown;
};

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
