// The Result list: the full paths of the matches in walk order, as the file system gave them
// (bytes), shown decoded in one column "File". The paths are packed (PathList), so a list of
// a million stays well within the memory a desktop tool may take.
#pragma once

#include <QAbstractTableModel>
#include <string>

#include "results/path_list.h"

namespace tessaly::ui {

class ResultListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  using QAbstractTableModel::QAbstractTableModel;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // Appends the paths at the end, in their order, as one insertion.
  void Append(PathList&& paths);
  void Append(const PathList& paths) { Append(PathList(paths)); }
  // Removes every entry as one update.
  void Clear();
  // Removes the entry at `row`; the others keep their order.
  void Remove(int row);

  std::size_t Count() const { return entries_.Count(); }
  std::string EntryAt(std::size_t position) const { return entries_[position]; }
  const PathList& Entries() const { return entries_; }

 private:
  PathList entries_;
};

}  // namespace tessaly::ui
