#pragma once

#include <QAbstractItemModel>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "core/list/list_rows.h"

namespace zelvora {

// What a column holds, for sorting, searching and exports.
enum class ColumnType { Integer, Decimal, Text, Boolean, DateTime, Choice, Nested };

struct RecordColumn {
  QString name;  // the field's key
  ColumnType type;
};

// The rows of one record type, kept by the model. RecordRows<R>
// (core/list/record_rows.h) derives it from R's field description; records
// travel through it as const void* of the adapter's own record type. Rows are
// whole records (assign) or ids and keys whose records are built when asked
// (assignRows): recordAt's record then stays valid until the event loop turns
// and for at least the next 4,096 rows built.
class RecordListAdapter {
 public:
  virtual ~RecordListAdapter() = default;
  virtual const std::type_info& recordType() const = 0;
  virtual const std::vector<RecordColumn>& columns() const = 0;
  virtual int size() const = 0;
  virtual const void* recordAt(int row) const = 0;
  virtual std::int64_t idAt(int row) const = 0;
  // The row's record when it is at hand without being built; null otherwise.
  // Valid until the rows change or another is built.
  virtual const void* peekAt(int row) const = 0;
  // Throws std::invalid_argument for a record without id.
  virtual std::int64_t idOf(const void* record) const = 0;
  virtual QVariant display(int row, int column) const = 0;
  virtual QVariant sortValue(int row, int column) const = 0;
  // The display values of `columns` for every row, row after row
  // (size() * columns.size() values): a search's texts. Rows built on demand
  // read their text columns in one pass where their rows allow it.
  virtual std::vector<QVariant> displayColumns(const std::vector<int>& columns) const {
    std::vector<QVariant> values;
    values.reserve(static_cast<std::size_t>(size()) * columns.size());
    for (int row = 0; row < size(); ++row) {
      for (const int column : columns) values.push_back(display(row, column));
    }
    return values;
  }
  // `keep`: a row built on demand holds the record given; otherwise it keeps
  // only its keys and its record is read from the store when shown.
  virtual void insert(int row, const void* record, bool keep) = 0;
  virtual void replace(int row, const void* record, bool keep) = 0;
  virtual void remove(int row) = 0;
  // Removes these rows (ascending, each once) in one pass.
  virtual void removeRows(const std::vector<int>& rows) = 0;
  // Takes the records of a std::vector of the record type, moved from.
  virtual void assign(void* records) = 0;
  // Takes a ListRows of the record type, moved from.
  virtual void assignRows(void* rows) = 0;
  // Takes a std::vector of std::shared_ptr<const R>, moved from: rows that
  // share their records with their owner (SharedRecordRows<R> only).
  virtual void assignShared(void*) {
    throw std::logic_error("RecordListModel: rows that do not take shared records");
  }
  // The record at `row` of a std::vector of the record type.
  virtual const void* element(const void* records, int row) const = 0;
  // Reads the record of a row built on demand again, for the next time it
  // is shown; false when the store does not give it (true for whole records).
  virtual bool reread(std::int64_t) { return true; }

  // Told the id of a row built on demand whose record the store did not give
  // (gone since, or one that does not read); set by the model.
  std::function<void(std::int64_t)> missing;
};

// A list of records for views, delegates and exports: one column per field
// of the record, in declaration order; rows keyed by record id. Inserts,
// changes and removals by id are signalled row by row (no reset), so views
// keep their selection and scroll position. Record ids are unique in a list.
class RecordListModel final : public QAbstractItemModel {
  Q_OBJECT

 public:
  enum Role {
    SortRole = Qt::UserRole,  // numbers, texts, labels; dates as microseconds
    IdRole,
  };

  explicit RecordListModel(std::unique_ptr<RecordListAdapter> rows, QObject* parent = nullptr);
  ~RecordListModel() override;

  // Replaces every row (one reset: a first load or a full reload).
  template <class R>
  void setRecords(std::vector<R> records) {
    checkType(typeid(R));
    assignRows(&records);
  }
  // Replaces every row by rows whose records are built when they are shown
  // or asked for; sorts on the held key columns read no record.
  template <class R>
  void setRows(ListRows<R> rows) {
    checkType(typeid(R));
    beginResetModel();
    try {
      rows_->assignRows(&rows);  // refused rows leave the rows as they were
    } catch (...) {
      endResetModel();
      throw;
    }
    reindex();
    endResetModel();
  }
  // Replaces every row by records shared with their owner, without a copy
  // (a model made with SharedRecordRows<R>).
  template <class R>
  void setShared(std::vector<std::shared_ptr<const R>> records) {
    checkType(typeid(R));
    beginResetModel();
    try {
      rows_->assignShared(&records);
    } catch (...) {
      endResetModel();
      throw;
    }
    reindex();
    endResetModel();
  }
  // The same, except that records of the same ids in the same order as the
  // rows change those rows in place: a refresh that brings the list back
  // keeps the view's pressed row, so a click across it is not lost.
  template <class R>
  void refreshRecords(std::vector<R> records) {
    checkType(typeid(R));
    if (!sameIds(&records, static_cast<int>(records.size()))) {
      assignRows(&records);
      return;
    }
    for (const R& record : records) upsertRow(&record, true);
  }
  // Changes the row of the record's id in place, or appends the record.
  template <class R>
  void upsert(const R& record) {
    checkType(typeid(R));
    upsertRow(&record, true);
  }
  // The same for a record as the store holds it now: a row built on demand
  // takes its keys and drops what it held, its record read again from the
  // store when shown. A large commit so costs no copy per row.
  template <class R>
  void upsertStored(const R& record) {
    checkType(typeid(R));
    upsertRow(&record, false);
  }
  // Removes the row of that id; false when there is none. (A row built on
  // demand whose record the store does not give leaves by itself once the
  // event loop turns, unless the store gives it by then.)
  bool remove(std::int64_t id);
  // Removes the rows of these ids (those it has), in one pass over the rows:
  // one signal per run of neighbouring rows, or one reset when they lie in
  // more than kRemovedRuns runs. Returns the rows removed.
  int remove(const std::vector<std::int64_t>& ids);
  static constexpr int kRemovedRuns = 32;

  template <class R>
  const R& record(int row) const {
    checkType(typeid(R));
    return *static_cast<const R*>(rows_->recordAt(row));
  }
  // The record behind an index of this model or of a proxy over it; null
  // when the index is not one of a list of R.
  template <class R>
  static const R* recordAt(const QModelIndex& index) {
    const auto [model, row] = sourceOf(index);
    if (model == nullptr || model->rows_->recordType() != typeid(R)) return nullptr;
    return static_cast<const R*>(model->rows_->recordAt(row));
  }

  // The same when the record is at hand without being built (whole records,
  // or a row built or changed lately); null otherwise.
  template <class R>
  static const R* peekAt(const QModelIndex& index) {
    const auto [model, row] = sourceOf(index);
    if (model == nullptr || model->rows_->recordType() != typeid(R)) return nullptr;
    return static_cast<const R*>(model->rows_->peekAt(row));
  }

  // The display values of these columns for every row, row after row.
  std::vector<QVariant> displayColumns(const std::vector<int>& columns) const {
    return rows_->displayColumns(columns);
  }

  int rowOfId(std::int64_t id) const;  // -1 when absent
  int columnOf(const QString& name) const;  // -1 when absent
  const std::vector<RecordColumn>& columns() const { return rows_->columns(); }

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  struct Source {
    const RecordListModel* model;
    int row;
  };
  static Source sourceOf(QModelIndex index);
  void checkType(const std::type_info& type) const;
  void assignRows(void* records);
  void upsertRow(const void* record, bool keep);
  // Whether `records` (a std::vector of the record type, `count` long) has
  // the rows' ids in their order.
  bool sameIds(const void* records, int count) const;
  void reindex();

  std::unique_ptr<RecordListAdapter> rows_;
  const int columnCount_;
  std::unordered_map<std::int64_t, int> rowOfId_;
};

}  // namespace zelvora
