#pragma once

#include <QSortFilterProxyModel>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <cstdint>
#include <vector>

namespace zelvora {

class RecordListModel;

// Sorts and filters a RecordListModel: a search text looked for, ignoring
// case, in the chosen columns (every text column when none is chosen), and
// an optional test on the source row. Follows the model's row changes.
// The sort keys and the searched texts are kept per row and updated row by
// row, so a search or a sort on a long list converts no record again.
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
  bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

 private:
  // Per source row: the sort key of one column, and the searched text.
  struct RowCache {
    enum class Keys : std::uint8_t { variants, texts, numbers };
    int sortColumn = -1;  // -1: no keys kept
    // Texts in sortTexts; integers and dates in sortNumbers (sortEmpty where
    // there is none), 8 bytes a row; other values in sortKeys.
    Keys keys = Keys::variants;
    std::vector<QVariant> sortKeys;
    std::vector<QString> sortTexts;
    std::vector<std::int64_t> sortNumbers;
    std::vector<bool> sortEmpty;
    bool searchBuilt = false;
    std::vector<QString> searchTexts;
  };

  void resolveColumns();
  QVariant sortKeyOf(int row, int column) const;
  void buildSortKeys(int column) const;
  void putSortKey(int row, bool inserted) const;
  QString searchTextOf(int row) const;
  void forgetAll();
  void rowsCameIn(int first, int last);
  void rowsWentOut(int first, int last);
  void rowsChanged(int first, int last);

  RecordListModel* model_;
  QString search_;  // case-folded
  QStringList searchNames_;
  std::vector<int> searchColumns_;
  RowTest rowTest_;
  mutable RowCache cache_;
};

}  // namespace zelvora
