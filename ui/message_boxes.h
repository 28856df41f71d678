// Every message box of the program goes through this one seam: the application title as
// caption, the icon and buttons of its kind, and the main window still usable while it is
// open. Tests put a scripted implementation in its place and answer the questions.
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

// The seam in force: the real message boxes unless a test has put its own in place.
MessageBoxes& Messages();

// Puts `boxes` in place (nullptr: the real message boxes again). The caller keeps ownership.
void SetMessages(MessageBoxes* boxes);

}  // namespace tessaly::ui
