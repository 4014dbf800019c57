#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/list/record_rows.h"

namespace zelvora {

// Rows of R whose records are shared with the list that owns them
// (std::shared_ptr<const R>, given by RecordListModel::setShared): a page
// whose controller already holds every record shows them without a copy.
// Records given one by one (upsert) are copied once into a shared record.
template <record::Record R>
class SharedRecordRows final : public RecordListAdapter {
 public:
  using Shared = std::shared_ptr<const R>;

  const std::type_info& recordType() const override { return typeid(R); }
  const std::vector<RecordColumn>& columns() const override { return columns_.columns(); }
  int size() const override { return static_cast<int>(records_.size()); }
  const void* recordAt(int row) const override { return at(row).get(); }
  const void* peekAt(int row) const override { return at(row).get(); }
  std::int64_t idAt(int row) const override { return idOf(at(row).get()); }
  std::int64_t idOf(const void* record) const override { return columns_.idOf(record); }

  QVariant display(int row, int column) const override {
    return RecordRows<R>::cellOf(*at(row), column, false);
  }
  QVariant sortValue(int row, int column) const override {
    return RecordRows<R>::cellOf(*at(row), column, true);
  }

  void insert(int row, const void* record, bool) override {
    records_.insert(records_.begin() + row, std::make_shared<const R>(*static_cast<const R*>(record)));
  }
  void replace(int row, const void* record, bool) override {
    records_[static_cast<std::size_t>(row)] = std::make_shared<const R>(*static_cast<const R*>(record));
  }
  void remove(int row) override { records_.erase(records_.begin() + row); }
  void removeRows(const std::vector<int>& rows) override { dropRowPlaces(records_, rows, 1); }
  void assign(void* records) override {
    auto& given = *static_cast<std::vector<R>*>(records);
    std::vector<Shared> shared;
    shared.reserve(given.size());
    for (R& r : given) shared.push_back(std::make_shared<const R>(std::move(r)));
    assignShared(&shared);
  }
  void assignRows(void*) override {
    throw std::logic_error("Rows of " + std::string(R::kClassName) +
                           " shared with their owner are not built on demand");
  }
  void assignShared(void* records) override {
    auto& given = *static_cast<std::vector<Shared>*>(records);
    for (const Shared& r : given) {
      if (!r) throw std::invalid_argument("A null " + std::string(R::kClassName) + " in a list");
      idOf(r.get());  // throws for a record without id, before the rows change
    }
    records_ = std::move(given);
  }
  const void* element(const void* records, int row) const override {
    return &(*static_cast<const std::vector<R>*>(records))[static_cast<std::size_t>(row)];
  }

 private:
  const Shared& at(int row) const { return records_[static_cast<std::size_t>(row)]; }

  RecordRows<R> columns_;  // the columns and ids of R, no rows
  std::vector<Shared> records_;
};

// A list model over records of type R shared with their owner (setShared).
template <record::Record R>
RecordListModel* makeSharedRecordListModel(QObject* parent) {
  return new RecordListModel(std::make_unique<SharedRecordRows<R>>(), parent);
}

}  // namespace zelvora
