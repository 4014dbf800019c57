#include "core/list/record_list_filter.h"

#include "core/list/record_list_model.h"

namespace zelvora {

RecordListFilter::RecordListFilter(RecordListModel* source, QObject* parent)
    : QSortFilterProxyModel(parent), model_(source) {
  setSourceModel(source);
  setSortRole(RecordListModel::SortRole);
  setSortCaseSensitivity(Qt::CaseInsensitive);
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

void RecordListFilter::setSearchText(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed == search_) return;
  search_ = trimmed;
  invalidateRowsFilter();
}

void RecordListFilter::setSearchColumns(const QStringList& names) {
  searchNames_ = names;
  resolveColumns();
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
  for (const int column : searchColumns_) {
    const QVariant value = model_->data(model_->index(sourceRow, column), Qt::DisplayRole);
    if (value.isValid() && value.toString().contains(search_, Qt::CaseInsensitive)) return true;
  }
  return false;
}

}  // namespace zelvora
