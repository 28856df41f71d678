#include "ui/result_list_model.h"

#include "ui/path_text.h"

namespace tessaly::ui {

int ResultListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(entries_.Count());
}

int ResultListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 1;
}

QVariant ResultListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.column() != 0 || index.row() >= rowCount()) return {};
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  // Only what is shown is decoded; the entry keeps the bytes every action needs.
  return PathText(entries_[static_cast<std::size_t>(index.row())]);
}

QVariant ResultListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && section == 0 && role == Qt::DisplayRole)
    return QStringLiteral("File");
  return {};
}

Qt::ItemFlags ResultListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void ResultListModel::Append(PathList&& paths) {
  if (paths.Empty()) return;
  const int first = rowCount();
  beginInsertRows({}, first, first + static_cast<int>(paths.Count()) - 1);
  entries_.Append(std::move(paths));
  endInsertRows();
}

void ResultListModel::Clear() {
  beginResetModel();
  entries_.Clear();
  endResetModel();
}

void ResultListModel::Remove(int row) {
  if (row < 0 || row >= rowCount()) return;
  beginRemoveRows({}, row, row);
  entries_.Remove(static_cast<std::size_t>(row));
  endRemoveRows();
}

}  // namespace tessaly::ui
