#include "ui/result_list_view.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

#include "ui/app_font.h"

namespace tessaly::ui {

namespace {

// Every row the same height, grown with the screen's dpi as the rest of the layout.
class FixedHeightRows final : public QStyledItemDelegate {
 public:
  FixedHeightRows(int height, QObject* parent) : QStyledItemDelegate(parent), height_(height) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), height_};
  }

 private:
  int height_;
};

}  // namespace

ResultListView::ResultListView(QWidget* parent) : QTreeView(parent) {
  setRootIsDecorated(false);
  setItemsExpandable(false);
  // Every row has the same height; the view then never measures a million rows.
  setUniformRowHeights(true);
  setItemDelegate(new FixedHeightRows(Scaled(this, kRowHeight), this));
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSortingEnabled(false);
  setAllColumnsShowFocus(true);
  setTextElideMode(Qt::ElideNone);
  header()->setSectionsClickable(false);
  header()->setSectionsMovable(false);
  header()->setSortIndicatorShown(false);
  header()->setStretchLastSection(false);
  header()->setHighlightSections(false);
}

void ResultListView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  QTreeView::drawRow(painter, option, index);
  // Grid lines: one under each row and one at the right edge of each column.
  painter->save();
  painter->setPen(palette().color(QPalette::Midlight).darker(110));
  const QRect row = option.rect;
  painter->drawLine(row.left(), row.bottom(), row.right(), row.bottom());
  for (int column = 0; column < header()->count(); ++column) {
    const int right = header()->sectionViewportPosition(column) + header()->sectionSize(column) - 1;
    painter->drawLine(right, row.top(), right, row.bottom());
  }
  painter->restore();
}

}  // namespace tessaly::ui
