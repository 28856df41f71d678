// Scripted stand-ins for the message boxes and the desktop shell: they record what the
// program would have shown or opened, and answer questions from a script.
#pragma once

#include <QByteArrayList>
#include <QStringList>
#include <QWidget>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/desktop_shell.h"
#include "ui/message_boxes.h"

namespace tessaly::testing {

using ui::MessageAnswer;
using ui::MessageButtons;
using ui::MessageIcon;

class FakeMessages : public ui::MessageBoxes {
 public:
  struct Shown {
    QString text;
    MessageIcon icon;
    MessageButtons buttons;
  };

  MessageAnswer Show(const QString& text, MessageIcon icon, MessageButtons buttons) override {
    shown.push_back({text, icon, buttons});
    if (onShow) onShow();
    if (buttons == MessageButtons::Ok) return MessageAnswer::Ok;
    if (answers.empty()) return MessageAnswer::No;
    const MessageAnswer answer = answers.front();
    answers.pop_front();
    return answer;
  }

  QStringList Texts() const {
    QStringList texts;
    for (const auto& s : shown) texts << s.text;
    return texts;
  }

  std::vector<Shown> shown;
  std::deque<MessageAnswer> answers;  // for Yes/No questions; No once they run out
  std::function<void()> onShow;       // runs while a box is "open"
};

class FakeShell : public ui::DesktopShell {
 public:
  // What the desktop answers to every opening: nothing (it opened), or why it could not.
  std::optional<QString> openingFails;

  void OpenDocument(const QString& target, ui::OpenFailed failed) override {
    opened << target;
    if (openingFails && failed) failed(*openingFails);
  }
  std::optional<QString> BrowseForFolder(const QString& title, QWidget* parent) override {
    pickerTitles << title;
    pickerParents.push_back(parent);
    return pickerAnswer;
  }
  bool ShowFileProperties(const std::string& path) override {
    properties.push_back(path);
    return true;
  }
  void ShowFileInFolder(const std::string& path, ui::OpenFailed failed) override {
    shownInFolder.push_back(path);
    if (openingFails && failed) failed(*openingFails);
  }
  void SetClipboard(const QString& text, const QByteArray& uriList) override {
    clipboard << text;
    clipboardUris << uriList;
  }

  bool Untouched() const {
    return opened.isEmpty() && pickerTitles.isEmpty() && properties.empty() &&
           shownInFolder.empty() && clipboard.isEmpty();
  }

  QStringList opened;
  QStringList pickerTitles;
  std::vector<QWidget*> pickerParents;
  std::optional<QString> pickerAnswer;
  std::vector<std::string> properties;
  std::vector<std::string> shownInFolder;
  QStringList clipboard;
  QByteArrayList clipboardUris;
};

}  // namespace tessaly::testing
