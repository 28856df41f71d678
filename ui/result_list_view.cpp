#include "ui/result_list_view.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <utility>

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
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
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
  columns->setSectionsMovable(false);
  columns->setStretchLastSection(false);
  columns->setHighlightSections(false);
  // Walk order until a header is clicked: no column is the sorted one at start.
  columns->setSortIndicator(-1, Qt::AscendingOrder);
  columns->setSortIndicatorShown(true);
  columns->setSectionsClickable(true);
  setSortingEnabled(true);
}

void ResultListView::SetColumnWidths(double scale) {
  QHeaderView* columns = horizontalHeader();
  if (columns->count() < 4) return;
  const auto px = [scale](int pixels) { return static_cast<int>(pixels * scale + 0.5); };
  columns->setSectionResizeMode(0, QHeaderView::Stretch);
  columns->resizeSection(1, px(kSizeColumnWidth));
  columns->resizeSection(2, px(kModifiedColumnWidth));
  columns->resizeSection(3, px(kMatchedColumnWidth));
}

void ResultListView::ClearSortIndicator() {
  // The view would sort again on the indicator's change; the rows stay as they are.
  const QSignalBlocker quiet(horizontalHeader());
  horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  horizontalHeader()->viewport()->update();
}

void ResultListView::setModel(QAbstractItemModel* model) {
  NoteChange();
  QTableView::setModel(model);
  if (model == nullptr) return;
  // Every change of the model but an append lays the rows out and draws them again.
  connect(model, &QAbstractItemModel::layoutChanged, this, &ResultListView::NoteChange);
  connect(model, &QAbstractItemModel::modelReset, this, &ResultListView::NoteChange);
  connect(model, &QAbstractItemModel::rowsRemoved, this, &ResultListView::NoteChange);
  connect(model, &QAbstractItemModel::rowsMoved, this, &ResultListView::NoteChange);
  connect(model, &QAbstractItemModel::columnsInserted, this, &ResultListView::NoteChange);
  connect(model, &QAbstractItemModel::columnsRemoved, this, &ResultListView::NoteChange);
  connect(model, &QAbstractItemModel::columnsMoved, this, &ResultListView::NoteChange);
}

void ResultListView::rowsInserted(const QModelIndex& parent, int start, int end) {
  // Appended where the first new row begins at or below the bottom edge: out of sight. Every
  // row has the same height, so its place is a product; asking the header would add up the
  // heights of all rows before it, every frame.
  const QHeaderView* rows = verticalHeader();
  const bool appendedBelow =
      !parent.isValid() && start > 0 && end + 1 == model()->rowCount() &&
      qint64{start} * rows->defaultSectionSize() - rows->offset() >= viewport()->height();
  if (!appendedBelow) {
    NoteChange();
  } else if (pending_ == Pending::Nothing) {
    pending_ = Pending::AppendedBelow;
  }
  QTableView::rowsInserted(parent, start, end);
}

void ResultListView::reset() {
  NoteChange();
  QTableView::reset();
}

void ResultListView::changeEvent(QEvent* event) {
  NoteChange();
  QTableView::changeEvent(event);
}

void ResultListView::doItemsLayout() {
  const Pending pending = std::exchange(pending_, Pending::Nothing);
  if (pending == Pending::AppendedBelow) {
    updateGeometries();
    return;
  }
  QTableView::doItemsLayout();
}

void ResultListView::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    emit copyRequested();
    event->accept();
    return;
  }
  QTableView::keyPressEvent(event);
}

QModelIndex ResultListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
  if (cursorAction == MoveHome || cursorAction == MoveEnd) modifiers |= Qt::ControlModifier;
  return QTableView::moveCursor(cursorAction, modifiers);
}

}  // namespace tessaly::ui
