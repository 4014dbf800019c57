#pragma once

#include <QSortFilterProxyModel>
#include <QStringList>
#include <functional>
#include <vector>

namespace zelvora {

class RecordListModel;

// Sorts and filters a RecordListModel: a search text looked for, ignoring
// case, in the chosen columns (every text column when none is chosen), and
// an optional test on the source row. Follows the model's row changes.
class RecordListFilter final : public QSortFilterProxyModel {
  Q_OBJECT

 public:
  using RowTest = std::function<bool(int sourceRow)>;

  explicit RecordListFilter(RecordListModel* source, QObject* parent = nullptr);

  void setSearchText(const QString& text);
  // Columns by field key; unknown keys are ignored.
  void setSearchColumns(const QStringList& names);
  void setRowTest(RowTest test);
  // Sorts on a column by field key; false when there is no such column.
  bool sortBy(const QString& name, Qt::SortOrder order = Qt::AscendingOrder);

 protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

 private:
  void resolveColumns();

  RecordListModel* model_;
  QString search_;
  QStringList searchNames_;
  std::vector<int> searchColumns_;
  RowTest rowTest_;
};

}  // namespace zelvora
