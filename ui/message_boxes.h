// Every message box of the program goes through this one seam: the application title as
// caption, the icon and buttons of its kind, and the main window still usable while it is
// open. The windows are given it when they are made; tests give them a scripted one that
// answers the questions.
#pragma once

#include <QFontMetrics>
#include <QString>

namespace tessaly::ui {

enum class MessageIcon { Error, Warning, Information };
enum class MessageButtons { Ok, YesNo };
enum class MessageAnswer { Ok, Yes, No };

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // Shows the message and waits for the answer (the event loop keeps running meanwhile).
  virtual MessageAnswer Show(const QString& text, MessageIcon icon, MessageButtons buttons) = 0;
};

// How wide a message box must be for its title bar to show `caption` whole.
int MessageBoxWidthForCaption(const QString& caption, const QFontMetrics& titleFont, int dpi);

// The program's own message boxes. Each has no owner window and stays on top; it is not
// modal, so the main window keeps taking input while the handler that asked waits in an event
// loop of its own.
class DialogMessageBoxes final : public MessageBoxes {
 public:
  MessageAnswer Show(const QString& text, MessageIcon icon, MessageButtons buttons) override;
};

}  // namespace tessaly::ui
