// The view (object name "Lv") shows the Result list: a report with one column "File", grid
// lines, whole rows selected one at a time, nothing editable and a header that does nothing
// when clicked.
//
// A table view, not a tree: every batch of matches a run adds costs the view as much as the
// batch, where a tree view lays out all of its rows again, and a run of a million matches
// would slow down the more it found.
#pragma once

#include <QTableView>

namespace tessaly::ui {

class ResultListView : public QTableView {
  Q_OBJECT
 public:
  explicit ResultListView(QWidget* parent = nullptr);

  // The column's width and a row's height at 96 dpi. A row is taller than the font, so that
  // the grid line under it leaves underscores and the dots of capital umlauts alone.
  static constexpr int kFileColumnWidth = 751;
  static constexpr int kRowHeight = 17;

 protected:
  // Home and End go to the first and the last entry, as in every list; the column never
  // changes, there being only one.
  QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
};

}  // namespace tessaly::ui
