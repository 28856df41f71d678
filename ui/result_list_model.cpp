/*
 * Keeps the matches in the order they were appended and shows them through a permutation. `order_`
 * maps a row to its entry and is empty while rows and entries coincide, so sorting moves no entry.
 * `facts_` and `candidates_` run parallel to `entries_` but may be shorter, and facts are read
 * from the file system when first needed. Append, Remove and Clear must change all of these
 * together, between the begin and end calls that tell the views.
 */
#include "ui/result_list_model.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <numeric>

#include "platform/path_rules.h"
#include "platform/whole_file.h"
#include "ui/path_text.h"

namespace tessaly::ui {

namespace {

// Two paths kept as folder and name, compared as the whole paths' bytes.
int ComparePaths(const PathList::Parts& a, const PathList::Parts& b) {
  // Walks both paths across the join of folder and name without building strings, so "/a/" + "bc"
  // equals "/a/b" + "c".
  const std::string_view aParts[] = {a.folder, a.name};
  const std::string_view bParts[] = {b.folder, b.name};
  std::size_t ai = 0, bi = 0, at = 0, bt = 0;
  while (true) {
    while (ai < 2 && at == aParts[ai].size()) ++ai, at = 0;
    while (bi < 2 && bt == bParts[bi].size()) ++bi, bt = 0;
    // The path that runs out first sorts first: if only `a` has ended this gives 0 - 1 = -1, and
    // if both have, 0.
    if (ai == 2 || bi == 2) return (ai == 2 ? 0 : 1) - (bi == 2 ? 0 : 1);
    // Compared unsigned, so bytes from 0x80 up sort after ASCII, as std::string_view orders them
    // too.
    const auto ac = static_cast<unsigned char>(aParts[ai][at++]);
    const auto bc = static_cast<unsigned char>(bParts[bi][bt++]);
    if (ac != bc) return ac < bc ? -1 : 1;
  }
}

std::string Joined(const PathList::Parts& parts) {
  std::string text(parts.folder);
  text.append(parts.name);
  return text;
}

}  // namespace

int ResultListModel::rowCount(const QModelIndex& parent) const {
  // A flat table: a valid parent is a cell, and cells have no children.
  return parent.isValid() ? 0 : static_cast<int>(entries_.Count());
}

int ResultListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

const MatchFacts& ResultListModel::FactsOf(std::size_t entry) const {
  // Growing may move the elements, so a reference returned earlier does not outlast a call for an
  // entry past the end.
  if (entry >= facts_.size()) facts_.resize(entry + 1);
  MatchFacts& facts = facts_[entry];
  if (!facts.known) {
    // Asked through the entry's own bytes; a file gone since it matched has no facts.
    if (const auto read = platform::GetFileFacts(entries_[entry])) {
      facts.size = read->size;
      facts.modifiedSeconds = read->modifiedSeconds;
    }
    // Set after a failed read too, so a missing file is asked for only once and not at every
    // repaint.
    facts.known = true;
  }
  return facts;
}

QString ResultListModel::CellText(std::size_t entry, int column) const {
  switch (column) {
    case kFileColumn:
      // Only what is shown is escaped; the entry keeps the bytes every action needs.
      return ShownText(entries_[entry]);
    case kSizeColumn:
      return FactsOf(entry).size < 0 ? QString() : QLocale().toString(FactsOf(entry).size);
    case kModifiedColumn:
      // The negative size marks missing facts for both columns; the seconds alone could not tell.
      if (FactsOf(entry).size < 0) return QString();
      return QLocale().toString(QDateTime::fromSecsSinceEpoch(FactsOf(entry).modifiedSeconds),
                                QLocale::ShortFormat);
    case kMatchedColumn:
      if (matchedByName_) return ShownText(entries_.PartsAt(entry).name);
      if (describe_) {
        // The description is asked for with the candidate's raw bytes; escaping comes last, over
        // both together.
        const std::string candidate = Joined(CandidateOf(entry));
        const std::string description = describe_(candidate);
        if (!description.empty()) return ShownText(candidate + " " + description);
      }
      return ShownText(Joined(CandidateOf(entry)));
  }
  return QString();
}

QVariant ResultListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= kColumnCount) return {};
  // The view speaks in rows, while everything stored is indexed by entry.
  const std::size_t entry = EntryOfRow(static_cast<std::size_t>(index.row()));
  switch (role) {
    case Qt::DisplayRole:
      return CellText(entry, index.column());
    case Qt::ToolTipRole:
      return PlainToolTip(CellText(entry, index.column()));
    case Qt::TextAlignmentRole:
      if (index.column() == kSizeColumn) return int(Qt::AlignRight | Qt::AlignVCenter);
      return {};
  }
  return {};
}

QVariant ResultListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case kFileColumn:
      return QStringLiteral("File");
    case kSizeColumn:
      return QStringLiteral("Size");
    case kModifiedColumn:
      return QStringLiteral("Modified");
    case kMatchedColumn:
      return QStringLiteral("Matched");
  }
  return {};
}

Qt::ItemFlags ResultListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void ResultListModel::sort(int column, Qt::SortOrder order) {
  // A negative column is let through: it means back to walk order.
  if (column >= kColumnCount) return;
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  const QModelIndexList before = persistentIndexList();
  // Must be taken while `order_` still holds the old arrangement; afterwards the old rows could no
  // longer be traced to their entries.
  std::vector<std::size_t> entriesBefore;
  entriesBefore.reserve(static_cast<std::size_t>(before.size()));
  for (const QModelIndex& index : before)
    entriesBefore.push_back(EntryOfRow(static_cast<std::size_t>(index.row())));

  if (column < 0) {
    order_.clear();
  } else {
    // Every entry's facts are asked before the sort, which then only reads them.
    if (column == kSizeColumn || column == kModifiedColumn) {
      // Counting down makes the first call grow `facts_` to full length, so it never moves again
      // during the loop or the sort.
      for (std::size_t entry = entries_.Count(); entry-- > 0;) FactsOf(entry);
    }
    order_.resize(entries_.Count());
    // Starts from walk order each time, so an earlier sort leaves no trace among equal keys.
    std::iota(order_.begin(), order_.end(), 0u);
    const auto less = [this, column](std::uint32_t a, std::uint32_t b) {
      switch (column) {
        case kSizeColumn:
          return FactsOf(a).size < FactsOf(b).size;
        case kModifiedColumn:
          return FactsOf(a).modifiedSeconds < FactsOf(b).modifiedSeconds;
        case kMatchedColumn:
          if (matchedByName_) return entries_.PartsAt(a).name < entries_.PartsAt(b).name;
          return ComparePaths(CandidateOf(a), CandidateOf(b)) < 0;
        default:
          return ComparePaths(entries_.PartsAt(a), entries_.PartsAt(b)) < 0;
      }
    };
    // Equal keys keep walk order, whichever way the column is sorted.
    if (order == Qt::AscendingOrder) {
      std::stable_sort(order_.begin(), order_.end(), less);
    } else {
      // Swapping the arguments, rather than reversing the result, keeps ties in walk order: sizes
      // 5, 9, 5 give entries 1, 0, 2 here and 0, 2, 1 ascending.
      std::stable_sort(order_.begin(), order_.end(),
                       [&less](std::uint32_t a, std::uint32_t b) { return less(b, a); });
    }
  }
  sortColumn_ = column;

  // The selection and the current row follow their entries.
  std::vector<std::uint32_t> rowOfEntry(order_.empty() ? 0 : order_.size());
  // Inverts the permutation: with `order_` 2, 0, 1, entries 0, 1, 2 stand in rows 1, 2, 0.
  for (std::size_t row = 0; row < order_.size(); ++row) rowOfEntry[order_[row]] = row;
  QModelIndexList after;
  after.reserve(before.size());
  for (qsizetype i = 0; i < before.size(); ++i) {
    const std::size_t entry = entriesBefore[static_cast<std::size_t>(i)];
    const int row = static_cast<int>(order_.empty() ? entry : rowOfEntry[entry]);
    after << index(row, before[i].column());
  }
  // The two lists are matched by position, so `after` must have one index for each in `before`, in
  // the same order.
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ResultListModel::SetMatchedByName(bool byName) {
  if (matchedByName_ == byName) return;
  matchedByName_ = byName;
  // An empty list has no last row to name in the signal.
  if (rowCount() > 0)
    emit dataChanged(index(0, kMatchedColumn), index(rowCount() - 1, kMatchedColumn));
}

void ResultListModel::SetCandidateDescription(
    std::function<std::string(std::string_view candidate)> describe) {
  describe_ = std::move(describe);
}

void ResultListModel::Append(const PathList& paths, std::vector<MatchFacts>&& facts,
                             PathList&& candidates) {
  // An empty batch would announce a row range that ends before it begins.
  if (paths.Empty()) return;
  const std::size_t count = paths.Count();
  const int first = rowCount();
  // The last row is inclusive: 3 paths added to 10 rows announce rows 10 to 12.
  beginInsertRows({}, first, first + static_cast<int>(count) - 1);
  // In a sorted list the new entries go to the bottom unsorted. Their numbers come from the count
  // before `entries_` grows below.
  if (!order_.empty()) {
    for (std::size_t i = 0; i < count; ++i)
      order_.push_back(static_cast<std::uint32_t>(entries_.Count() + i));
  }
  // A batch without facts or candidates adds none: the entries past the end of either have
  // none (see FactsOf and CandidateOf).
  if (facts.size() == count) {
    // Pads for earlier entries that have no facts yet, so that the new facts line up with their
    // own entries.
    facts_.resize(entries_.Count());
    facts_.insert(facts_.end(), facts.begin(), facts.end());
  }
  if (candidates.Count() == count) {
    while (candidates_.Count() < entries_.Count()) candidates_.Append(std::string_view());
    candidates_.Append(std::move(candidates));
  }
  // Last of the three, because the padding above relies on the old count.
  entries_.Append(paths);
  endInsertRows();
  if (sortColumn_ >= 0) {
    // Reset before the signal, so later batches do not report the loss again until the next sort.
    sortColumn_ = -1;
    emit sortLost();
  }
}

void ResultListModel::Clear() {
  beginResetModel();
  entries_.Clear();
  facts_.clear();
  facts_.shrink_to_fit();
  candidates_.Clear();
  order_.clear();
  order_.shrink_to_fit();
  // No sortLost here: an empty list has no order to lose.
  sortColumn_ = -1;
  endResetModel();
}

void ResultListModel::Remove(int row) {
  if (row < 0 || row >= rowCount()) return;
  // Looked up before anything is erased, since the row's place in `order_` goes too.
  const std::size_t entry = EntryOfRow(static_cast<std::size_t>(row));
  beginRemoveRows({}, row, row);
  entries_.Remove(entry);
  // The parallel lists may end before this entry, and then hold nothing to erase.
  if (entry < facts_.size()) facts_.erase(facts_.begin() + static_cast<std::ptrdiff_t>(entry));
  if (entry < candidates_.Count()) candidates_.Remove(entry);
  if (!order_.empty()) {
    order_.erase(order_.begin() + row);
    // Entries behind the removed one have moved down by one. With `order_` 2, 0, 1, removing row 1
    // takes out entry 0 and leaves 2, 1, which becomes 1, 0.
    for (std::uint32_t& e : order_) {
      if (e > entry) --e;
    }
  }
  endRemoveRows();
}

}  // namespace tessaly::ui
