#include "ui/result_list_view.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

#include "ui/app_font.h"

namespace tessaly::ui {

namespace {

// Each entry as the style draws it, with a grid line under the row and one at the right
// edge of the column. Only rows that hold an entry get lines; the empty part of the list
// stays blank.
class GridLinedEntries final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyledItemDelegate::paint(painter, option, index);
    painter->save();
    painter->setPen(option.palette.color(QPalette::Midlight).darker(110));
    const QRect cell = option.rect;
    painter->drawLine(cell.left(), cell.bottom(), cell.right(), cell.bottom());
    painter->drawLine(cell.right(), cell.top(), cell.right(), cell.bottom());
    painter->restore();
  }
};

}  // namespace

ResultListView::ResultListView(QWidget* parent) : QTableView(parent) {
  setItemDelegate(new GridLinedEntries(this));
  setShowGrid(false);
  setWordWrap(false);
  setCornerButtonEnabled(false);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSortingEnabled(false);
  // A path too long for the column keeps both ends, its root and its file name, and loses its
  // middle; the tooltip shows it whole.
  setTextElideMode(Qt::ElideMiddle);
  // Tab and Shift+Tab leave the list for the next control, as in every other control of the
  // window; the arrow keys move between entries.
  setTabKeyNavigation(false);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

  // Every row the same height, grown with the screen's dpi as the rest of the layout.
  QHeaderView* rows = verticalHeader();
  rows->hide();
  rows->setMinimumSectionSize(1);
  rows->setSectionResizeMode(QHeaderView::Fixed);
  rows->setDefaultSectionSize(Scaled(this, kRowHeight));

  QHeaderView* columns = horizontalHeader();
  columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  columns->setSectionsClickable(false);
  columns->setSectionsMovable(false);
  columns->setSortIndicatorShown(false);
  columns->setStretchLastSection(false);
  columns->setHighlightSections(false);
}

QModelIndex ResultListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
  if (cursorAction == MoveHome || cursorAction == MoveEnd) modifiers |= Qt::ControlModifier;
  return QTableView::moveCursor(cursorAction, modifiers);
}

}  // namespace tessaly::ui
