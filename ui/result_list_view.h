// The view (object name "Lv") shows the Result list: a report with one column "File", grid lines,
// whole rows selected one at a time, nothing editable and a header that does nothing when clicked.
#pragma once

#include <QTreeView>

namespace tessaly::ui {

class ResultListView : public QTreeView {
  Q_OBJECT
 public:
  explicit ResultListView(QWidget* parent = nullptr);

  // The column's width and a row's height at 96 dpi. A row is taller than the font, so that
  // the grid line under it leaves underscores and the dots of capital umlauts alone.
  static constexpr int kFileColumnWidth = 751;
  static constexpr int kRowHeight = 17;

 protected:
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

}  // namespace tessaly::ui
