// The Result list: the full paths of the matches in walk order, as the file system gave them
// (bytes), shown decoded in one column "File".
#pragma once

#include <QAbstractTableModel>
#include <string>
#include <vector>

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
  void Append(std::vector<std::string>&& paths);
  // Removes every entry as one update.
  void Clear();
  // Removes the entry at `row`; the others keep their order.
  void Remove(int row);

  std::size_t Count() const { return entries_.size(); }
  const std::string& EntryAt(std::size_t position) const { return entries_[position]; }
  const std::vector<std::string>& Entries() const { return entries_; }

 private:
  std::vector<std::string> entries_;
};

}  // namespace tessaly::ui
