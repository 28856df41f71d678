// The view (object name "Lv") shows the Result list: a report with the columns "File", "Size",
// "Modified" and "Matched", grid lines, whole rows selected (several with Shift and Ctrl),
// nothing editable, and a header that sorts by the column clicked. Until one is clicked the
// rows keep walk order. "File" takes whatever width the other columns leave, so the list
// never scrolls sideways at the layout's size or larger.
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

  // A row's height at 96 dpi. A row is taller than the font, so that the grid line under it
  // leaves underscores and the dots of capital umlauts alone.
  static constexpr int kRowHeight = 17;
  // The widths of the columns after "File" at 96 dpi.
  static constexpr int kSizeColumnWidth = 90;
  static constexpr int kModifiedColumnWidth = 130;
  static constexpr int kMatchedColumnWidth = 150;

  // The columns' widths at the window's scale (one 96-dpi pixel in the window's pixels);
  // call once the model is set.
  void SetColumnWidths(double scale);

  // No column's order any more (rows were added after a sort): the header says so, and the
  // rows stay as they are.
  void ClearSortIndicator();

  void setModel(QAbstractItemModel* model) override;
  // Rows appended below the last row shown change nothing shown but the scroll bar: the
  // layout that follows them sets the scroll bar and draws no row again. A run appends a
  // batch every frame, and drawing the rows shown each time took the window as long as the
  // walk took the worker.
  void doItemsLayout() override;

 signals:
  // Ctrl+C (the platform's copy key) in the list.
  void copyRequested();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  // Home and End go to the first and the last entry, as in every list; the column never
  // changes, there being only one.
  QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
  void rowsInserted(const QModelIndex& parent, int start, int end) override;
  void reset() override;
  void changeEvent(QEvent* event) override;

 private:
  // What changed since the rows were last laid out: nothing, only rows appended below the
  // last row shown, or anything else (which lays them out and draws them again).
  enum class Pending { Nothing, AppendedBelow, Anything };
  Pending pending_ = Pending::Anything;
  void NoteChange() { pending_ = Pending::Anything; }
};

}  // namespace tessaly::ui
