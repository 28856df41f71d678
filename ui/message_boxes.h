// Every message box of the program goes through this one seam: the application title as
// caption, the icon and buttons of its kind, and the main window still usable while it is
// open. The windows are given it when they are made; tests give them a scripted one that
// answers the questions.
#pragma once

#include <QFont>
#include <QString>

class QLabel;
class QMessageBox;
class QPaintDevice;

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

// The program's own message boxes. Each has no owner window and stays on top; it is not
// modal, so the main window keeps taking input while the handler that asked waits in an event
// loop of its own.
class DialogMessageBoxes final : public MessageBoxes {
 public:
  MessageAnswer Show(const QString& text, MessageIcon icon, MessageButtons buttons) override;
};

// A box as DialogMessageBoxes shows it, not shown yet: its text broken into lines no wider
// than MessageTextWidth, and its text label at least as wide as its longest line and as the
// caption needs.
QMessageBox* NewMessageBox(const QString& text, MessageIcon icon, MessageButtons buttons);

// The box's text label (Qt names it), or null.
QLabel* MessageTextLabel(const QMessageBox& box);

// The widest a line of message text may be in `box`, at its screen's dpi: about 420 pixels
// at 96 dpi, less where the screen is narrow.
int MessageTextWidth(const QMessageBox& box);

// `text` broken into lines no wider than `width` in `font` (on `device`): at spaces where it
// can be, inside a word only where a word alone is wider. Line breaks of its own stay.
QString WrapMessageText(const QString& text, const QFont& font, int width,
                        QPaintDevice* device = nullptr);

// The font a window manager may draw the caption in, erring on the large side, and the width
// a box must have for its title bar to show `caption` whole in it.
QFont CaptionFont();
int MessageBoxWidthForCaption(const QString& caption, const QFont& captionFont, int dpi);

}  // namespace tessaly::ui
