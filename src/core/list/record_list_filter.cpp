/*
 * Sorts and filters source rows from values kept per source row, so comparing or testing a row
 * doesn't go back to the model. The sort keys are built the first time a column is compared and
 * the searched texts the first time a non-empty search is tested. After that, the model's signals
 * patch both row by row, and a model reset drops them. The cached vectors are indexed by source
 * row, so they must take in each row change before the proxy sorts or filters again.
 */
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

// Leaves cache_ alone, so a caller that changes the columns must drop the searched texts itself.
void RecordListFilter::resolveColumns() {
  searchColumns_.clear();
  const auto& columns = model_->columns();
  if (searchNames_.isEmpty()) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (columns[i].type == ColumnType::Text) searchColumns_.push_back(static_cast<int>(i));
    }
    return;
  }
  // Unknown names are passed over. If none is known the column list stays empty, each row's text
  // is empty, and a non-empty search finds nothing.
  for (const QString& name : searchNames_) {
    if (const int column = model_->columnOf(name); column >= 0) searchColumns_.push_back(column);
  }
}

// Texts are folded here, before they are cached, so that sorting ignores case without folding at
// each comparison.
QVariant RecordListFilter::sortKeyOf(int row, int column) const {
  QVariant key = model_->data(model_->index(row, column), RecordListModel::SortRole);
  if (key.typeId() == QMetaType::QString) return key.toString().toCaseFolded();
  return key;
}

namespace {

// A row's searched text: its values case-folded, one line each, empty ones left out.
QString foldedSearchText(const QVariant* values, std::size_t count) {
  // The line break keeps a match within one column: "ab" and "cd" become "ab\ncd", in which "bc"
  // is not found.
  QString text;
  for (std::size_t k = 0; k < count; ++k) {
    if (!values[k].isValid()) continue;
    if (!text.isEmpty()) text += QChar('\n');
    text += values[k].toString().toCaseFolded();
  }
  return text;
}

}  // namespace

// Must give the same text as the bulk build in filterAcceptsRow, since both fill the same vector.
QString RecordListFilter::searchTextOf(int row) const {
  std::vector<QVariant> values;
  values.reserve(searchColumns_.size());
  for (const int column : searchColumns_) {
    values.push_back(model_->data(model_->index(row, column), Qt::DisplayRole));
  }
  return foldedSearchText(values.data(), values.size());
}

void RecordListFilter::buildSortKeys(int column) const {
  const int n = model_->rowCount();
  // Set before the keys are filled, because putSortKey reads the column and the kind of keys from
  // the cache.
  cache_.sortColumn = column;
  const ColumnType type = model_->columns()[static_cast<std::size_t>(column)].type;
  using Keys = RowCache::Keys;
  cache_.keys = type == ColumnType::Text ? Keys::texts
                : type == ColumnType::Integer || type == ColumnType::DateTime ? Keys::numbers
                                                                             : Keys::variants;
  cache_.sortKeys.clear();
  cache_.sortTexts.clear();
  cache_.sortNumbers.clear();
  cache_.sortEmpty.clear();
  const auto rows = static_cast<std::size_t>(n);
  switch (cache_.keys) {
    case Keys::texts: cache_.sortTexts.reserve(rows); break;
    case Keys::numbers:
      cache_.sortNumbers.reserve(rows);
      cache_.sortEmpty.reserve(rows);
      break;
    case Keys::variants: cache_.sortKeys.reserve(rows); break;
  }
  // Rows go in ascending order, so each insertion falls at the end of the vectors and moves
  // nothing.
  for (int row = 0; row < n; ++row) putSortKey(row, true);
}

// Empty texts sort as the empty text.
void RecordListFilter::putSortKey(int row, bool inserted) const {
  const auto at = static_cast<std::size_t>(row);
  QVariant key = sortKeyOf(row, cache_.sortColumn);
  switch (cache_.keys) {
    case RowCache::Keys::texts: {
      QString text = key.toString();
      if (inserted) {
        cache_.sortTexts.insert(cache_.sortTexts.begin() + row, std::move(text));
      } else {
        cache_.sortTexts[at] = std::move(text);
      }
      break;
    }
    case RowCache::Keys::numbers: {
      const bool empty = !key.isValid();
      // The 0 is a filler for an empty value; the flag beside it tells it from a real 0.
      const std::int64_t number = empty ? 0 : key.toLongLong();
      if (inserted) {
        cache_.sortNumbers.insert(cache_.sortNumbers.begin() + row, number);
        cache_.sortEmpty.insert(cache_.sortEmpty.begin() + row, empty);
      } else {
        cache_.sortNumbers[at] = number;
        cache_.sortEmpty[at] = empty;
      }
      break;
    }
    case RowCache::Keys::variants:
      if (inserted) {
        cache_.sortKeys.insert(cache_.sortKeys.begin() + row, std::move(key));
      } else {
        cache_.sortKeys[at] = std::move(key);
      }
      break;
  }
}

// With the column at -1, the next comparison rebuilds the sort keys. The chosen columns and the
// search text are kept.
void RecordListFilter::forgetAll() {
  cache_.sortColumn = -1;
  cache_.sortKeys.clear();
  cache_.sortTexts.clear();
  cache_.sortNumbers.clear();
  cache_.sortEmpty.clear();
  cache_.searchBuilt = false;
  cache_.searchTexts.clear();
}

void RecordListFilter::rowsCameIn(int first, int last) {
  if (cache_.sortColumn >= 0) {
    // Ascending order puts each key at its final index: for rows 2 to 3, the key of row 2 goes in
    // first, then that of row 3 right after it.
    for (int row = first; row <= last; ++row) putSortKey(row, true);
  }
  if (cache_.searchBuilt) {
    for (int row = first; row <= last; ++row) {
      cache_.searchTexts.insert(cache_.searchTexts.begin() + row, searchTextOf(row));
    }
  }
}

void RecordListFilter::rowsWentOut(int first, int last) {
  if (cache_.sortColumn >= 0) {
    const auto cut = [first, last](auto& keys) {
      // Vectors of the kinds not in use are empty and must be skipped. `last` is included, so rows
      // 2 to 4 erase three entries.
      if (!keys.empty()) keys.erase(keys.begin() + first, keys.begin() + last + 1);
    };
    cut(cache_.sortTexts);
    cut(cache_.sortNumbers);
    cut(cache_.sortEmpty);
    cut(cache_.sortKeys);
  }
  if (cache_.searchBuilt) {
    cache_.searchTexts.erase(cache_.searchTexts.begin() + first,
                             cache_.searchTexts.begin() + last + 1);
  }
}

void RecordListFilter::rowsChanged(int first, int last) {
  for (int row = first; row <= last; ++row) {
    if (cache_.sortColumn >= 0) putSortKey(row, false);
    if (cache_.searchBuilt) cache_.searchTexts[static_cast<std::size_t>(row)] = searchTextOf(row);
  }
}

void RecordListFilter::setSearchText(const QString& text) {
  const QString folded = text.trimmed().toCaseFolded();
  // "  Abc " and "abc" fold to the same search, so going from one to the other filters nothing
  // again.
  if (folded == search_) return;
  search_ = folded;
  invalidateRowsFilter();
}

void RecordListFilter::setSearchColumns(const QStringList& names) {
  searchNames_ = names;
  resolveColumns();
  // The kept texts were made from the former columns. They must go before the filter is
  // invalidated, as that may test rows at once.
  cache_.searchBuilt = false;
  cache_.searchTexts.clear();
  invalidateRowsFilter();
}

// An empty function removes the test.
void RecordListFilter::setRowTest(RowTest test) {
  rowTest_ = std::move(test);
  invalidateRowsFilter();
}

// An unknown name leaves the current sort as it is.
bool RecordListFilter::sortBy(const QString& name, Qt::SortOrder order) {
  const int column = model_->columnOf(name);
  if (column < 0) return false;
  sort(column, order);
  return true;
}

bool RecordListFilter::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
  // The row test comes first, so a row it refuses never causes the searched texts to be built.
  if (rowTest_ && !rowTest_(sourceRow)) return false;
  if (search_.isEmpty()) return true;
  if (!cache_.searchBuilt) {
    // Every row's texts at once: rows built on demand read them in one pass.
    const std::size_t n = static_cast<std::size_t>(model_->rowCount());
    const std::size_t width = searchColumns_.size();
    const std::vector<QVariant> values = model_->displayColumns(searchColumns_);
    cache_.searchTexts.clear();
    cache_.searchTexts.reserve(n);
    for (std::size_t row = 0; row < n; ++row) {
      // Values lie row by row, `width` to a row: with 3 columns, those of row 2 start at index 6.
      cache_.searchTexts.push_back(foldedSearchText(values.data() + row * width, width));
    }
    cache_.searchBuilt = true;
  }
  return cache_.searchTexts[static_cast<std::size_t>(sourceRow)].contains(search_);
}

bool RecordListFilter::lessThan(const QModelIndex& left, const QModelIndex& right) const {
  const int column = left.column();
  // Keys are held for one column at a time, so sorting on another replaces them.
  if (cache_.sortColumn != column) buildSortKeys(column);
  const auto l = static_cast<std::size_t>(left.row());
  const auto r = static_cast<std::size_t>(right.row());
  if (cache_.keys == RowCache::Keys::texts) return cache_.sortTexts[l] < cache_.sortTexts[r];
  // Two empty values give false both ways and so count as equal, which keeps the order consistent
  // for the sort.
  if (cache_.keys == RowCache::Keys::numbers) {
    // Empty values first.
    if (cache_.sortEmpty[l] || cache_.sortEmpty[r]) return cache_.sortEmpty[l] && !cache_.sortEmpty[r];
    return cache_.sortNumbers[l] < cache_.sortNumbers[r];
  }
  const QVariant& a = cache_.sortKeys[l];
  const QVariant& b = cache_.sortKeys[r];
  // Empty values first.
  if (!a.isValid() || !b.isValid()) return !a.isValid() && b.isValid();
  // Values that can't be ordered against each other also give false, as equal ones do.
  return QVariant::compare(a, b) == QPartialOrdering::Less;
}

}  // namespace zelvora
