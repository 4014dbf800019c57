/*
 * Puts a flat Qt table model over a type-erased set of rows: the adapter holds the records, the
 * model holds the signals and a map from record id to row. The header's templates check the record
 * type, then pass untyped pointers to assignRows, sameIds and upsertRow here. Rows are added,
 * removed or reset between the matching begin and end calls, with rowOfId_ brought up to date
 * before the end call, so that slots it triggers can already look ids up. Views read back through
 * data(), which asks the adapter by row and column.
 */
#include "core/list/record_list_model.h"

#include <QAbstractProxyModel>
#include <algorithm>
#include <utility>
#include <vector>
#include <stdexcept>
#include <string>

namespace zelvora {

// rows_ is declared before columnCount_ in the class, so it is already filled when the count is
// read from it; swapping the two members would read an unset pointer.
RecordListModel::RecordListModel(std::unique_ptr<RecordListAdapter> rows, QObject* parent)
    : QAbstractItemModel(parent),
      rows_(std::move(rows)),
      columnCount_(static_cast<int>(rows_->columns().size())) {
  reindex();
  // Asked while a view paints: the row goes once the loop turns.
  rows_->missing = [this](std::int64_t id) {
    // With the model as context, the queued call is dropped if the model is destroyed first.
    // Removing the row at once would change the rows while data() is still reading them.
    QMetaObject::invokeMethod(
        this,
        [this, id] {
          if (!rows_->reread(id)) {
            remove(id);
          } else if (const int row = rowOfId(id); row >= 0) {
            // The store gave the record after all, so the row that showed its id alone is painted
            // again.
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
          }
        },
        Qt::QueuedConnection);
  };
}

RecordListModel::~RecordListModel() = default;

void RecordListModel::checkType(const std::type_info& type) const {
  if (type != rows_->recordType()) {
    throw std::logic_error(std::string("RecordListModel: a list of ") + rows_->recordType().name() +
                           " given a " + type.name());
  }
}

// Rebuilds the whole map, for changes that can move any row. Were an id there twice, its last row
// would win.
void RecordListModel::reindex() {
  rowOfId_.clear();
  const int n = rows_->size();
  rowOfId_.reserve(static_cast<std::size_t>(n));
  for (int row = 0; row < n; ++row) rowOfId_[rows_->idAt(row)] = row;
}

void RecordListModel::assignRows(void* records) {
  beginResetModel();
  rows_->assign(records);
  reindex();
  endResetModel();
}

// Ids [1, 2, 3] against rows [1, 3, 2] differ at row 1, so refreshRecords resets instead of
// changing rows in place.
bool RecordListModel::sameIds(const void* records, int count) const {
  if (count != rows_->size()) return false;
  for (int row = 0; row < count; ++row) {
    if (rows_->idOf(rows_->element(records, row)) != rows_->idAt(row)) return false;
  }
  return true;
}

void RecordListModel::upsertRow(const void* record, bool keep) {
  // Taken before any signal: idOf throws for a record without id, and the model is then unchanged.
  const std::int64_t id = rows_->idOf(record);
  if (const auto it = rowOfId_.find(id); it != rowOfId_.end()) {
    const int row = it->second;
    rows_->replace(row, record, keep);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    return;
  }
  const int row = rows_->size();
  // Appending moves no other row, so one new map entry is enough: with 5 rows the new one is row
  // 5.
  beginInsertRows({}, row, row);
  rows_->insert(row, record, keep);
  rowOfId_[id] = row;
  endInsertRows();
}

bool RecordListModel::remove(std::int64_t id) { return remove(std::vector{id}) == 1; }

int RecordListModel::remove(const std::vector<std::int64_t>& ids) {
  std::vector<int> rows;
  for (const std::int64_t id : ids) {
    if (const auto it = rowOfId_.find(id); it != rowOfId_.end()) rows.push_back(it->second);
  }
  if (rows.empty()) return 0;
  // removeRows needs ascending rows without repeats, and an id given twice must count once in the
  // result.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  // The runs of neighbouring rows, as [first, end) places in `rows`.
  std::vector<std::pair<std::size_t, std::size_t>> runs;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Rows 2, 3, 7 give the runs [0, 2) and [2, 3): 3 follows 2 and extends the first run, 7
    // starts another.
    if (i == 0 || rows[i] != rows[i - 1] + 1) runs.emplace_back(i, i);
    runs.back().second = i + 1;
  }
  const auto count = static_cast<int>(rows.size());
  // Each run removed below renumbers the rows after it; past this bound a single reset with one
  // reindex() replaces that repeated work.
  if (runs.size() > static_cast<std::size_t>(kRemovedRuns)) {
    beginResetModel();
    rows_->removeRows(rows);
    reindex();
    endResetModel();
    return count;
  }
  // From the last run up: the rows above a run keep their places.
  for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
    const int first = rows[run->first];
    const int last = rows[run->second - 1];
    beginRemoveRows({}, first, last);
    // The ids must be read while the rows are still there; after removeRows these places hold
    // other rows.
    for (int row = first; row <= last; ++row) rowOfId_.erase(rows_->idAt(row));
    rows_->removeRows(std::vector<int>(rows.begin() + static_cast<std::ptrdiff_t>(run->first),
                                       rows.begin() + static_cast<std::ptrdiff_t>(run->second)));
    for (int row = first; row < rows_->size(); ++row) rowOfId_[rows_->idAt(row)] = row;
    endRemoveRows();
  }
  return count;
}

int RecordListModel::rowOfId(std::int64_t id) const {
  const auto it = rowOfId_.find(id);
  return it == rowOfId_.end() ? -1 : it->second;
}

int RecordListModel::columnOf(const QString& name) const {
  const auto& columns = rows_->columns();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

RecordListModel::Source RecordListModel::sourceOf(QModelIndex index) {
  // Steps down through stacked proxies. An index that a proxy cannot map comes back invalid with a
  // null model, which ends the loop and gives the empty result.
  while (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(index.model())) {
    index = proxy->mapToSource(index);
  }
  const auto* model = qobject_cast<const RecordListModel*>(index.model());
  if (model == nullptr || !index.isValid()) return {nullptr, -1};
  return {model, index.row()};
}

QModelIndex RecordListModel::index(int row, int column, const QModelIndex& parent) const {
  if (row < 0 || column < 0 || column >= columnCount_ || parent.isValid() ||
      row >= rows_->size()) {
    return {};
  }
  return createIndex(row, column);
}

QModelIndex RecordListModel::parent(const QModelIndex&) const { return {}; }

int RecordListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_->size();
}

int RecordListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : columnCount_;
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const {
  // A proxy's index carries the proxy's own row numbers, which would pick the wrong record here.
  if (!index.isValid() || index.model() != this) return {};
  switch (role) {
    case Qt::DisplayRole:
      return rows_->display(index.row(), index.column());
    case SortRole:
      return rows_->sortValue(index.row(), index.column());
    case IdRole:
      return QVariant::fromValue<qint64>(rows_->idAt(index.row()));
    default:
      return {};
  }
}

QVariant RecordListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= columnCount()) {
    return {};
  }
  return rows_->columns()[static_cast<std::size_t>(section)].name;
}

}  // namespace zelvora
