#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/list/record_list_model.h"
#include "core/record/field.h"

namespace zelvora {

// The rows of a record type R, with one column per field of R's description.
// Include it where a list of R is built; views and delegates only need
// record_list_model.h.
template <record::Record R>
class RecordRows final : public RecordListAdapter {
 public:
  RecordRows() {
    record::forEachField<R>([&](const auto& f) {
      columns_.push_back(RecordColumn{QString::fromUtf8(f.name.data(), static_cast<qsizetype>(f.name.size())),
                                      typeOf(f.kind)});
    });
  }

  const std::type_info& recordType() const override { return typeid(R); }
  const std::vector<RecordColumn>& columns() const override { return columns_; }
  int size() const override { return static_cast<int>(records_.size()); }
  const void* recordAt(int row) const override { return &records_[static_cast<std::size_t>(row)]; }

  std::int64_t idOf(const void* record) const override {
    const auto& id = static_cast<const R*>(record)->id;
    if (!id) throw std::invalid_argument(std::string(R::kClassName) + " without id in a list");
    return *id;
  }

  QVariant display(int row, int column) const override {
    return kCells[static_cast<std::size_t>(column)](records_[static_cast<std::size_t>(row)], false);
  }
  QVariant sortValue(int row, int column) const override {
    return kCells[static_cast<std::size_t>(column)](records_[static_cast<std::size_t>(row)], true);
  }

  void insert(int row, const void* record) override {
    records_.insert(records_.begin() + row, *static_cast<const R*>(record));
  }
  void replace(int row, const void* record) override {
    records_[static_cast<std::size_t>(row)] = *static_cast<const R*>(record);
  }
  void remove(int row) override { records_.erase(records_.begin() + row); }
  void assign(void* records) override { records_ = std::move(*static_cast<std::vector<R>*>(records)); }
  const void* element(const void* records, int row) const override {
    return &(*static_cast<const std::vector<R>*>(records))[static_cast<std::size_t>(row)];
  }

 private:
  using Cell = QVariant (*)(const R&, bool sorting);

  static constexpr ColumnType typeOf(record::Kind kind) {
    switch (kind) {
      case record::Kind::Integer: return ColumnType::Integer;
      case record::Kind::Decimal: return ColumnType::Decimal;
      case record::Kind::Text: return ColumnType::Text;
      case record::Kind::Boolean: return ColumnType::Boolean;
      case record::Kind::DateTime: return ColumnType::DateTime;
      case record::Kind::Enumeration: return ColumnType::Choice;
      default: return ColumnType::Nested;
    }
  }

  // Scalars as Qt values; nested objects and lists have no cell value (a
  // delegate reads them from the record).
  template <class M>
  static QVariant valueOf([[maybe_unused]] const M& member, [[maybe_unused]] bool sorting) {
    if constexpr (requires { member.has_value(); }) {
      if (!member) return {};
      using V = typename M::value_type;
      if constexpr (std::is_same_v<V, std::int64_t>) {
        return QVariant::fromValue<qint64>(*member);
      } else if constexpr (std::is_same_v<V, double> || std::is_same_v<V, bool>) {
        return QVariant(*member);
      } else if constexpr (std::is_same_v<V, std::string>) {
        return QVariant(QString::fromStdString(*member));
      } else if constexpr (std::is_same_v<V, DateTime>) {
        const std::int64_t us = member->microsecondsSinceEpoch();
        if (sorting) return QVariant::fromValue<qint64>(us);
        return QVariant(QDateTime::fromMSecsSinceEpoch(
            member->millisecondsSinceEpoch(), member->isUtc() ? Qt::UTC : Qt::LocalTime));
      } else {
        const std::string_view label = enumLabel(*member);
        return QVariant(QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size())));
      }
    } else {
      return {};
    }
  }

  template <std::size_t I>
  static QVariant cell(const R& r, bool sorting) {
    return valueOf(r.*(record::kFields<R>.template get<I>().member), sorting);
  }

  template <std::size_t... I>
  static constexpr auto cells(std::index_sequence<I...>) {
    return std::array<Cell, sizeof...(I)>{&cell<I>...};
  }

  static constexpr auto kCells =
      cells(std::make_index_sequence<record::kFieldCount<R>>());

  std::vector<RecordColumn> columns_;
  std::vector<R> records_;
};

// A list model over records of type R, owned by parent (by the caller when
// parent is null).
template <record::Record R>
RecordListModel* makeRecordListModel(QObject* parent) {
  return new RecordListModel(std::make_unique<RecordRows<R>>(), parent);
}

}  // namespace zelvora
