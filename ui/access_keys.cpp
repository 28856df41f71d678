/*
 * Gives the items of a menu the underlined letters that the keyboard can reach. The menu functions
 * gather the captions of all non-separator actions, reduce them to plain text, let WithAccessKeys
 * choose for the whole list at once and write the results back by position. Since old markers are
 * stripped first, a second run over an unchanged menu gives the same captions. A menu bar and its
 * menus each start with no keys taken.
 */
#include "ui/access_keys.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSet>

namespace tessaly::ui {

namespace {

bool CanBeAccessKey(QChar upper) {
  const char16_t c = upper.unicode();
  return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

QString PlainCaption(const QAction* action) {
  QString text = action->text();
  // A literal "&&" is parked as U+FFFF, a noncharacter, while the single markers go; otherwise "A
  // && B" would lose its ampersand.
  text.replace(QLatin1String("&&"), QString(QChar(0xFFFF)));
  text.remove(QLatin1Char('&'));
  text.replace(QChar(0xFFFF), QLatin1Char('&'));
  return text;
}

void AssignToActions(const QList<QAction*>& actions) {
  QStringList captions;
  QList<QAction*> items;
  for (QAction* action : actions) {
    if (action->isSeparator()) continue;
    items << action;
    captions << PlainCaption(action);
  }
  const QStringList marked = WithAccessKeys(captions);
  for (qsizetype i = 0; i < items.size(); ++i) items[i]->setText(marked[i]);
}

}  // namespace

QStringList WithAccessKeys(const QStringList& captions) {
  QSet<QChar> taken;
  QStringList result;
  for (const QString& caption : captions) {
    QString marked;
    bool chosen = false;
    for (QChar c : caption) {
      const QChar upper = c.toUpper();
      // After "Show File Properties" has taken S, "Search on Google" becomes "S&earch on Google".
      // A caption with no free character stays without a key.
      if (!chosen && CanBeAccessKey(upper) && !taken.contains(upper)) {
        taken.insert(upper);
        marked += QLatin1Char('&');
        chosen = true;
      } else if (c == QLatin1Char('&')) {
        marked += QLatin1Char('&');
      }
      marked += c;
    }
    result << marked;
  }
  return result;
}

void AssignAccessKeys(QMenu* menu) { AssignToActions(menu->actions()); }

void AssignAccessKeys(QMenuBar* menuBar) {
  AssignToActions(menuBar->actions());
  for (QAction* action : menuBar->actions())
    if (action->menu()) AssignAccessKeys(action->menu());
}

}  // namespace tessaly::ui
