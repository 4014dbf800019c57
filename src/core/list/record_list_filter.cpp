#include "core/list/record_list_filter.h"

#include "core/list/record_list_model.h"

namespace zelvora {

RecordListFilter::RecordListFilter(RecordListModel* source, QObject* parent)
    : QSortFilterProxyModel(parent), model_(source) {
  // Connected before the proxy's own handlers, so its re-sorting and
  // re-filtering of changed rows read fresh keys.
  connect(source, &QAbstractItemModel::modelReset, this, &RecordListFilter::forgetAll);
  connect(source, &QAbstractItemModel::rowsInserted, this,
          [this](const QModelIndex&, int first, int last) { rowsCameIn(first, last); });
  connect(source, &QAbstractItemModel::rowsRemoved, this,
          [this](const QModelIndex&, int first, int last) { rowsWentOut(first, last); });
  connect(source, &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex& from, const QModelIndex& to) {
            rowsChanged(from.row(), to.row());
          });
  setSourceModel(source);
  setSortRole(RecordListModel::SortRole);
  setDynamicSortFilter(true);
  resolveColumns();
}

void RecordListFilter::resolveColumns() {
  searchColumns_.clear();
  const auto& columns = model_->columns();
  if (searchNames_.isEmpty()) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (columns[i].type == ColumnType::Text) searchColumns_.push_back(static_cast<int>(i));
    }
    return;
  }
  for (const QString& name : searchNames_) {
    if (const int column = model_->columnOf(name); column >= 0) searchColumns_.push_back(column);
  }
}

QVariant RecordListFilter::sortKeyOf(int row, int column) const {
  QVariant key = model_->data(model_->index(row, column), RecordListModel::SortRole);
  if (key.typeId() == QMetaType::QString) return key.toString().toCaseFolded();
  return key;
}

QString RecordListFilter::searchTextOf(int row) const {
  QString text;
  for (const int column : searchColumns_) {
    const QVariant value = model_->data(model_->index(row, column), Qt::DisplayRole);
    if (!value.isValid()) continue;
    if (!text.isEmpty()) text += QChar('\n');
    text += value.toString().toCaseFolded();
  }
  return text;
}

void RecordListFilter::forgetAll() {
  cache_.sortColumn = -1;
  cache_.sortKeys.clear();
  cache_.searchBuilt = false;
  cache_.searchTexts.clear();
}

void RecordListFilter::rowsCameIn(int first, int last) {
  if (cache_.sortColumn >= 0) {
    for (int row = first; row <= last; ++row) {
      cache_.sortKeys.insert(cache_.sortKeys.begin() + row, sortKeyOf(row, cache_.sortColumn));
    }
  }
  if (cache_.searchBuilt) {
    for (int row = first; row <= last; ++row) {
      cache_.searchTexts.insert(cache_.searchTexts.begin() + row, searchTextOf(row));
    }
  }
}

void RecordListFilter::rowsWentOut(int first, int last) {
  if (cache_.sortColumn >= 0) {
    cache_.sortKeys.erase(cache_.sortKeys.begin() + first, cache_.sortKeys.begin() + last + 1);
  }
  if (cache_.searchBuilt) {
    cache_.searchTexts.erase(cache_.searchTexts.begin() + first,
                             cache_.searchTexts.begin() + last + 1);
  }
}

void RecordListFilter::rowsChanged(int first, int last) {
  for (int row = first; row <= last; ++row) {
    if (cache_.sortColumn >= 0) {
      cache_.sortKeys[static_cast<std::size_t>(row)] = sortKeyOf(row, cache_.sortColumn);
    }
    if (cache_.searchBuilt) cache_.searchTexts[static_cast<std::size_t>(row)] = searchTextOf(row);
  }
}

void RecordListFilter::setSearchText(const QString& text) {
  const QString folded = text.trimmed().toCaseFolded();
  if (folded == search_) return;
  search_ = folded;
  invalidateRowsFilter();
}

void RecordListFilter::setSearchColumns(const QStringList& names) {
  searchNames_ = names;
  resolveColumns();
  cache_.searchBuilt = false;
  cache_.searchTexts.clear();
  invalidateRowsFilter();
}

void RecordListFilter::setRowTest(RowTest test) {
  rowTest_ = std::move(test);
  invalidateRowsFilter();
}

bool RecordListFilter::sortBy(const QString& name, Qt::SortOrder order) {
  const int column = model_->columnOf(name);
  if (column < 0) return false;
  sort(column, order);
  return true;
}

bool RecordListFilter::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
  if (rowTest_ && !rowTest_(sourceRow)) return false;
  if (search_.isEmpty()) return true;
  if (!cache_.searchBuilt) {
    const int n = model_->rowCount();
    cache_.searchTexts.clear();
    cache_.searchTexts.reserve(static_cast<std::size_t>(n));
    for (int row = 0; row < n; ++row) cache_.searchTexts.push_back(searchTextOf(row));
    cache_.searchBuilt = true;
  }
  return cache_.searchTexts[static_cast<std::size_t>(sourceRow)].contains(search_);
}

bool RecordListFilter::lessThan(const QModelIndex& left, const QModelIndex& right) const {
  const int column = left.column();
  if (cache_.sortColumn != column) {
    const int n = model_->rowCount();
    cache_.sortKeys.clear();
    cache_.sortKeys.reserve(static_cast<std::size_t>(n));
    for (int row = 0; row < n; ++row) cache_.sortKeys.push_back(sortKeyOf(row, column));
    cache_.sortColumn = column;
  }
  const QVariant& a = cache_.sortKeys[static_cast<std::size_t>(left.row())];
  const QVariant& b = cache_.sortKeys[static_cast<std::size_t>(right.row())];
  // Empty values first.
  if (!a.isValid() || !b.isValid()) return !a.isValid() && b.isValid();
  if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString) {
    return *static_cast<const QString*>(a.constData()) < *static_cast<const QString*>(b.constData());
  }
  return QVariant::compare(a, b) == QPartialOrdering::Less;
}

}  // namespace zelvora
