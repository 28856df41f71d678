// Stand-ins that pass every call on to whichever message boxes and desktop shell are in force
// at the moment of the call, for a window that hands the seams to the entry actions and the
// about dialog once at start-up while tests swap them later.
#pragma once

#include "ui/desktop_shell.h"
#include "ui/message_boxes.h"

namespace tessaly::ui {

class MessagesInForce final : public MessageBoxes {
 public:
  MessageAnswer Show(const QString& text, MessageIcon icon, MessageButtons buttons) override {
    return Messages().Show(text, icon, buttons);
  }
};

class ShellInForce final : public DesktopShell {
 public:
  void OpenDocument(const QString& target) override { Shell().OpenDocument(target); }
  std::optional<QString> BrowseForFolder(const QString& title, QWidget* parent) override {
    return Shell().BrowseForFolder(title, parent);
  }
  bool ShowFileProperties(const std::string& path) override {
    return Shell().ShowFileProperties(path);
  }
  void ShowFileInFolder(const std::string& path) override { Shell().ShowFileInFolder(path); }
  void SetClipboardText(const QString& text) override { Shell().SetClipboardText(text); }
};

}  // namespace tessaly::ui
