// The Result list: the full paths of the matches in walk order, as the file system gave them
// (bytes), with each match's size, last change and what it matched by. The paths are shown
// escaped (ui/path_text.h) in the column "File", then "Size", "Modified" and "Matched". The
// paths and the candidates are packed (PathList), so a list of a million stays well within the
// memory a desktop tool may take.
//
// The rows keep walk order until the list is sorted by a column; sorting orders the rows
// without touching the entries, and rows that a run adds after a sort go to the end, the
// order then being no column's any more.
#pragma once

#include <QAbstractTableModel>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "results/path_list.h"

namespace tessaly::ui {

// A match's file: its size (-1: not known, the file went away) and its last change, in
// seconds since 1970-01-01 00:00 UTC. A search does not ask for them: they are asked of the
// file when its row is first shown or sorted by, so that a search of a million files costs
// no more than its walk (`known` false until then).
struct MatchFacts {
  std::int64_t size = -1;
  std::int64_t modifiedSeconds = 0;
  bool known = false;
};

class ResultListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Column { kFileColumn, kSizeColumn, kModifiedColumn, kMatchedColumn, kColumnCount };

  using QAbstractTableModel::QAbstractTableModel;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // Numbers as numbers, times as times, texts by their bytes; a column below 0 gives walk
  // order back.
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

  // Whether the "Matched" column shows the file's name (a search by name, which matches by
  // the name itself) rather than the candidate each match came with.
  void SetMatchedByName(bool byName);
  // What the "Matched" column adds after a candidate (a digest list's description of the
  // digest); nothing by default.
  void SetCandidateDescription(std::function<std::string(std::string_view candidate)> describe);

  // Appends copies of the paths at the end, in their order, as one insertion; `facts` and
  // `candidates`, where given, hold one for each path. The batch keeps its room: a run's
  // worker fills it again, where growing a batch from nothing every frame would cost the walk
  // its allocations and page faults.
  void Append(const PathList& paths, std::vector<MatchFacts>&& facts = {},
              PathList&& candidates = {});
  // Removes every entry as one update.
  void Clear();
  // Removes the entry shown at `row`; the others keep their order.
  void Remove(int row);

  std::size_t Count() const { return entries_.Count(); }
  // The path of the entry shown at `row`.
  std::string EntryAt(std::size_t row) const { return entries_[EntryOfRow(row)]; }
  // The entries in walk order.
  const PathList& Entries() const { return entries_; }
  // The column the rows are sorted by, or -1 (walk order, or no column's order any more).
  int SortColumn() const { return sortColumn_; }

 signals:
  // Rows were added after a sort: the order is no column's any more.
  void sortLost();

 private:
  std::size_t EntryOfRow(std::size_t row) const { return order_.empty() ? row : order_[row]; }
  QString CellText(std::size_t entry, int column) const;

  PathList entries_;
  // Filled in as rows are shown or sorted by (see MatchFacts), and grown to the entry asked:
  // a run's million matches cost nothing here until their rows are looked at.
  mutable std::vector<MatchFacts> facts_;
  const MatchFacts& FactsOf(std::size_t entry) const;
  // What each entry matched by, up to the last entry that came with one; the entries after it
  // (every entry of a search by name) have none.
  PathList candidates_;
  PathList::Parts CandidateOf(std::size_t entry) const {
    return entry < candidates_.Count() ? candidates_.PartsAt(entry) : PathList::Parts{};
  }
  // The entry shown at each row; empty while the rows are in walk order.
  std::vector<std::uint32_t> order_;
  int sortColumn_ = -1;
  bool matchedByName_ = true;
  std::function<std::string(std::string_view)> describe_;
};

}  // namespace tessaly::ui
