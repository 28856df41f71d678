// Access keys of a menu: each item, in order and skipping separators, takes the first
// character of its caption that, upper-cased, is a letter A to Z or a digit and that no
// earlier item of the same menu has taken.
#pragma once

#include <QStringList>

class QMenu;
class QMenuBar;

namespace tessaly::ui {

// The captions with "&" before each chosen character ("&&" for a literal ampersand).
QStringList WithAccessKeys(const QStringList& captions);

// Gives the actions of `menu` (or of the menu bar) their access keys from their plain
// captions.
void AssignAccessKeys(QMenu* menu);
void AssignAccessKeys(QMenuBar* menuBar);

}  // namespace tessaly::ui
