/*
 * Keeps the rows of one record type in one of two ways: whole records in a vector, or ids with a
 * few sort keys whose records are read from the store when a cell or record is asked for. In the
 * second way a lookup tries the records given by the caller, then a bounded cache, then the reader
 * function. Cached records sit in one of two newest-first lists, pinned or kept, and a queued call
 * moves the pinned ones back to the kept list. Cell values come from a compile-time table with one
 * function per field, indexed by column.
 */
#pragma once

#include <QDateTime>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QVariant>
#include <array>
#include <functional>
#include <list>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/list/record_list_model.h"
#include "core/record/field.h"

namespace zelvora {

// Drops the places of `rows` (ascending, each once) from `values`, `width`
// values a row, moving the others up in one pass.
template <class V>
void dropRowPlaces(V& values, const std::vector<int>& rows, std::size_t width) {
  // A list without key columns passes width 0 and has no values to drop; with no rows,
  // rows.front() would be invalid.
  if (width == 0 || rows.empty()) return;
  std::size_t out = static_cast<std::size_t>(rows.front()) * width;
  std::size_t next = 0;
  // Starts at the first dropped row, as the ones before it stay put. With values a b c d e, rows
  // {1, 3} and width 1, c moves to place 1 and e to place 2; `out` ends at 3 and the tail is
  // erased, leaving a c e.
  for (std::size_t row = static_cast<std::size_t>(rows.front()); row * width < values.size();
       ++row) {
    if (next < rows.size() && static_cast<std::size_t>(rows[next]) == row) {
      ++next;
      continue;
    }
    for (std::size_t k = 0; k < width; ++k) values[out++] = std::move(values[row * width + k]);
  }
  values.erase(values.begin() + static_cast<std::ptrdiff_t>(out), values.end());
}

// The rows of a record type R, with one column per field of R's description.
// Include it where a list of R is built; views and delegates only need
// record_list_model.h.
template <record::Record R>
class RecordRows final : public RecordListAdapter {
 public:
  // A column number must mean the same field in columns_ and in kCells; both are built from R's
  // field description.
  RecordRows() {
    record::forEachField<R>([&](const auto& f) {
      columns_.push_back(RecordColumn{QString::fromUtf8(f.name.data(), static_cast<qsizetype>(f.name.size())),
                                      typeOf(f.kind)});
    });
  }

  const std::type_info& recordType() const override { return typeid(R); }
  const std::vector<RecordColumn>& columns() const override { return columns_; }
  int size() const override {
    return static_cast<int>(lazy_ ? lazyIds_.size() : records_.size());
  }
  const void* recordAt(int row) const override {
    // Points into the vector, so it holds until records_ is next changed.
    if (!lazy_) return &records_[static_cast<std::size_t>(row)];
    // Pinned, because the caller keeps the pointer while other rows may be built; display() and
    // sortValue() use their record at once and do not pin.
    return &built(row, true);
  }
  // Neither reads the store nor moves the record up in its list, so peeking does not affect which
  // records are dropped next. A given record comes first, as in built().
  const void* peekAt(int row) const override {
    if (!lazy_) return &records_[static_cast<std::size_t>(row)];
    const std::int64_t id = lazyIds_[static_cast<std::size_t>(row)];
    if (const auto g = given_.find(id); g != given_.end()) return &g->second;
    if (const auto c = cache_.find(id); c != cache_.end()) return &c->second.record;
    return nullptr;
  }
  std::int64_t idAt(int row) const override {
    if (lazy_) return lazyIds_[static_cast<std::size_t>(row)];
    return idOf(&records_[static_cast<std::size_t>(row)]);
  }

  std::int64_t idOf(const void* record) const override {
    const auto& id = static_cast<const R*>(record)->id;
    if (!id) throw std::invalid_argument(std::string(R::kClassName) + " without id in a list");
    return *id;
  }

  QVariant display(int row, int column) const override {
    // In a lazy list this may read the store, and may report the row as missing.
    return kCells[static_cast<std::size_t>(column)](rowRecord(row), false);
  }
  QVariant sortValue(int row, int column) const override {
    // Key columns are answered from keys_ without building a record, which keeps a sort from
    // reading the store once per row. With 2 key columns, the second key of row 3 is at 3 * 2 + 1
    // = 7.
    if (lazy_) {
      for (std::size_t k = 0; k < keyColumns_.size(); ++k) {
        if (keyColumns_[k] != column) continue;
        const std::int64_t key = keys_[static_cast<std::size_t>(row) * keyColumns_.size() + k];
        // An invalid QVariant, the same as a built record gives for an empty field.
        if (key == ListRows<R>::kNoKey) return {};
        return QVariant::fromValue<qint64>(key);
      }
    }
    return kCells[static_cast<std::size_t>(column)](rowRecord(row), true);
  }

  // The value of a record's column, as display() and sortValue() give it.
  static QVariant cellOf(const R& r, int column, bool sorting) {
    return kCells[static_cast<std::size_t>(column)](r, sorting);
  }

  std::vector<QVariant> displayColumns(const std::vector<int>& columns) const override {
    // The one-pass read needs a text reader and text columns alone; otherwise the base class asks
    // display() cell by cell.
    if (!lazy_ || !texts_ || columns.empty()) return RecordListAdapter::displayColumns(columns);
    std::vector<std::string> names;
    for (const int column : columns) {
      const RecordColumn& c = columns_[static_cast<std::size_t>(column)];
      if (c.type != ColumnType::Text) return RecordListAdapter::displayColumns(columns);
      names.push_back(c.name.toStdString());
    }
    const std::size_t width = columns.size();
    // The reader hands over texts by id, in whatever order it likes, so each id needs its row.
    std::unordered_map<std::int64_t, std::size_t> rowOf;
    rowOf.reserve(lazyIds_.size());
    for (std::size_t row = 0; row < lazyIds_.size(); ++row) rowOf.emplace(lazyIds_[row], row);
    std::vector<QVariant> values(lazyIds_.size() * width);
    std::vector<bool> read(lazyIds_.size(), false);
    const bool answered = texts_(
        names, [&](std::int64_t id, std::span<const std::optional<std::string_view>> texts) {
          const auto at = rowOf.find(id);
          // A record given by the caller may differ from what the store holds, so its row stays
          // unread here and is filled from display() below. Ids not in the list are passed over.
          if (at == rowOf.end() || given_.contains(id) || texts.size() != width) return;
          for (std::size_t k = 0; k < width; ++k) {
            // An absent text leaves an invalid QVariant, as display() does for an empty field; the
            // row still counts as read.
            if (!texts[k]) continue;
            values[at->second * width + k] = QVariant(QString::fromUtf8(
                texts[k]->data(), static_cast<qsizetype>(texts[k]->size())));
          }
          read[at->second] = true;
        });
    // Texts already delivered are discarded when the reader reports that it could not answer.
    if (!answered) return RecordListAdapter::displayColumns(columns);
    // Rows it left out (given a record since, or no longer in the query) are
    // read from their records.
    for (std::size_t row = 0; row < lazyIds_.size(); ++row) {
      if (read[row]) continue;
      for (std::size_t k = 0; k < width; ++k) {
        values[row * width + k] = display(static_cast<int>(row), columns[k]);
      }
    }
    return values;
  }

  void insert(int row, const void* record, bool keep) override {
    const R& r = *static_cast<const R*>(record);
    if (!lazy_) {
      records_.insert(records_.begin() + row, r);
      return;
    }
    // idOf throws for a record without id, before the ids or keys have changed.
    const std::int64_t id = idOf(record);
    lazyIds_.insert(lazyIds_.begin() + row, id);
    const auto at = static_cast<std::ptrdiff_t>(row) * static_cast<std::ptrdiff_t>(keyColumns_.size());
    // Opens one slot per key column so that keys_ stays in step with lazyIds_; with 2 key columns,
    // row 3 starts at 6. take() then overwrites the slots, and it finds the id through lazyIds_,
    // so both inserts must come first.
    keys_.insert(keys_.begin() + at, keyColumns_.size(), ListRows<R>::kNoKey);
    take(row, r, keep);
  }
  void replace(int row, const void* record, bool keep) override {
    const R& r = *static_cast<const R*>(record);
    if (!lazy_) {
      records_[static_cast<std::size_t>(row)] = r;
      return;
    }
    take(row, r, keep);
  }
  void remove(int row) override {
    if (!lazy_) {
      records_.erase(records_.begin() + row);
      return;
    }
    // Read before the erase, since given_ and the cache are cleared by id.
    const std::int64_t id = lazyIds_[static_cast<std::size_t>(row)];
    lazyIds_.erase(lazyIds_.begin() + row);
    const auto at = static_cast<std::ptrdiff_t>(row) * static_cast<std::ptrdiff_t>(keyColumns_.size());
    keys_.erase(keys_.begin() + at, keys_.begin() + at + static_cast<std::ptrdiff_t>(keyColumns_.size()));
    given_.erase(id);
    forget(id);
  }
  void removeRows(const std::vector<int>& rows) override {
    if (rows.empty()) return;
    if (!lazy_) {
      dropRowPlaces(records_, rows, 1);
      return;
    }
    // The ids are needed to clear given_ and the cache, so this runs before their places are
    // dropped.
    for (const int row : rows) {
      const std::int64_t id = lazyIds_[static_cast<std::size_t>(row)];
      given_.erase(id);
      forget(id);
    }
    dropRowPlaces(lazyIds_, rows, 1);
    dropRowPlaces(keys_, rows, keyColumns_.size());
  }
  void assign(void* records) override {
    // Also clears lazy_, without which the other methods would go on reading the ids instead of
    // records_.
    dropLazy();
    records_ = std::move(*static_cast<std::vector<R>*>(records));
  }
  void assignRows(void* rows) override {
    ListRows<R>& given = *static_cast<ListRows<R>*>(rows);
    std::vector<int> keyColumns;
    for (const std::string& name : given.keyNames) {
      const QString key = QString::fromStdString(name);
      int found = -1;
      for (std::size_t c = 0; c < columns_.size(); ++c) {
        // Keys are held as 64-bit integers, and these two types have such a sort value: the number
        // itself, or a date's microseconds.
        if (columns_[c].name == key && (columns_[c].type == ColumnType::Integer ||
                                        columns_[c].type == ColumnType::DateTime)) {
          found = static_cast<int>(c);
        }
      }
      if (found < 0) {
        throw std::invalid_argument("No integer or date column \"" + name + "\" in a list of " +
                                    std::string(R::kClassName));
      }
      keyColumns.push_back(found);
    }
    // 3 ids with 2 key names need exactly 6 keys. All checks come before the first change, so a
    // throw leaves the old rows whole, which setRows relies on.
    if (given.keys.size() != given.ids.size() * keyColumns.size() || !given.read) {
      throw std::invalid_argument("Rows of " + std::string(R::kClassName) +
                                  " without their keys or their reader");
    }
    // Must precede the moves below, as it empties the same members and would otherwise wipe the
    // new rows.
    dropLazy();
    records_.clear();
    records_.shrink_to_fit();
    lazy_ = true;
    lazyIds_ = std::move(given.ids);
    keyColumns_ = std::move(keyColumns);
    keys_ = std::move(given.keys);
    read_ = std::move(given.read);
    texts_ = std::move(given.texts);
  }
  const void* element(const void* records, int row) const override {
    return &(*static_cast<const std::vector<R>*>(records))[static_cast<std::size_t>(row)];
  }
  bool reread(std::int64_t id) override {
    // A given record is the row's own and needs no store; for whole records there is nothing to
    // read.
    if (!lazy_ || given_.contains(id)) return true;
    std::vector<R> found = read_({id});
    if (found.empty() || found.front().id != id) return false;
    // Assigned in place, so pointers handed out by recordAt stay valid and see the new content. A
    // record that is not cached is not added; it is read when next shown.
    if (const auto it = cache_.find(id); it != cache_.end()) it->second.record = std::move(found.front());
    return true;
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
    // Members without has_value() are the nested ones and give an invalid value.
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
        // QDateTime holds milliseconds, so sorting uses the microseconds to keep apart two times
        // within the same millisecond.
        if (sorting) return QVariant::fromValue<qint64>(us);
        return QVariant(QDateTime::fromMSecsSinceEpoch(
            member->millisecondsSinceEpoch(), member->isUtc() ? Qt::UTC : Qt::LocalTime));
      } else {
        // Choices show and sort by their label.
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
    // One function pointer per field, so a column number picks its code without a search or a
    // switch.
    return std::array<Cell, sizeof...(I)>{&cell<I>...};
  }

  static constexpr auto kCells =
      cells(std::make_index_sequence<record::kFieldCount<R>>());

  // Records built for rows: those handed out by recordAt are pinned until the
  // event loop turns (at most kMaxPinned, oldest dropped first); the others
  // are kept for the last kKeptRows rows read.
  static constexpr std::size_t kKeptRows = 256;
  static constexpr std::size_t kMaxPinned = 4096;
  // `at` is the record's place in pinned_ when `pinned` is set, else in kept_. Flag and list must
  // change together, or a later splice or erase would name the wrong list.
  struct Built {
    R record;
    bool pinned = false;
    typename std::list<std::int64_t>::iterator at;
  };

  const R& rowRecord(int row) const {
    if (!lazy_) return records_[static_cast<std::size_t>(row)];
    return built(row, false);
  }

  // Finds or reads a lazy row's record and marks it as the newest. The reference points into a map
  // node, which stays put when the map grows; without `pin` it may be dropped by the building of
  // later rows.
  const R& built(int row, bool pin) const {
    const std::int64_t id = lazyIds_[static_cast<std::size_t>(row)];
    if (const auto g = given_.find(id); g != given_.end()) return g->second;
    auto it = cache_.find(id);
    if (it == cache_.end()) {
      std::vector<R> found = read_({id});
      R record{};
      if (!found.empty() && found.front().id == id) {
        record = std::move(found.front());
      } else {
        // Gone from the store since, or not readable: the row shows its id
        // alone until it leaves the list.
        record.id = id;
        if (missing) missing(id);
      }
      // The list entry comes first because Built stores the iterator to it.
      kept_.push_front(id);
      it = cache_.emplace(id, Built{std::move(record), false, kept_.begin()}).first;
    } else {
      auto& from = it->second.pinned ? pinned_ : kept_;
      // splice relinks the node without invalidating the stored iterator.
      from.splice(from.begin(), from, it->second.at);
    }
    Built& b = it->second;
    if (pin && !b.pinned) {
      // Moves the node from kept_ to pinned_; `at` stays valid and now belongs to the other list.
      pinned_.splice(pinned_.begin(), kept_, b.at);
      b.pinned = true;
      // One queued settle() serves all records pinned before it runs.
      if (!settleQueued_) {
        settleQueued_ = true;
        // This class is no QObject, so settleGuard_ is the context: when the rows are destroyed it
        // goes with them, and the pending call is dropped rather than run on a dead `this`.
        QMetaObject::invokeMethod(
            settleGuard_.get(), [this] { settle(); }, Qt::QueuedConnection);
      }
    }
    // Runs last, so the record is already at the front of its list; passing its id keeps the
    // reference returned below valid.
    trim(id);
    return b.record;
  }

  // Drops the oldest records past the bounds, never `keep`.
  void trim(std::int64_t keep) const {
    // At 257 kept records the oldest goes. Map entry and list entry are dropped together, since
    // settle() looks up each listed id without checking.
    while (kept_.size() > kKeptRows && kept_.back() != keep) {
      cache_.erase(kept_.back());
      kept_.pop_back();
    }
    while (pinned_.size() > kMaxPinned && pinned_.back() != keep) {
      cache_.erase(pinned_.back());
      pinned_.pop_back();
    }
  }

  void settle() const {
    // Cleared first, so that a later pin queues a new call.
    settleQueued_ = false;
    for (const std::int64_t id : pinned_) cache_.find(id)->second.pinned = false;
    // Pinned records go ahead of the older kept ones. With 300 pinned and 100 kept, trim() drops
    // 144 of the 400: the 100 kept before and the 44 oldest pinned.
    kept_.splice(kept_.begin(), pinned_);
    // No record is in use here, so there is no id to spare.
    trim(ListRows<R>::kNoKey);
  }

  void forget(std::int64_t id) const {
    const auto it = cache_.find(id);
    if (it == cache_.end()) return;
    (it->second.pinned ? pinned_ : kept_).erase(it->second.at);
    cache_.erase(it);
  }

  // A record given for a lazy row (an insert or a change): its keys taken,
  // the record kept with the row (`keep`), or else only where a built one
  // was (the store gives it again when the row is shown).
  void take(int row, const R& r, bool keep) {
    const std::int64_t id = lazyIds_[static_cast<std::size_t>(row)];
    for (std::size_t k = 0; k < keyColumns_.size(); ++k) {
      // Keys are taken from the record with the same sort functions that built rows use, so both
      // paths order alike.
      const QVariant v = kCells[static_cast<std::size_t>(keyColumns_[k])](r, true);
      keys_[static_cast<std::size_t>(row) * keyColumns_.size() + k] =
          v.isValid() ? v.toLongLong() : ListRows<R>::kNoKey;
    }
    if (keep) {
      // Held until the row is removed, replaced without `keep`, or all rows are assigned anew;
      // trim() does not touch it.
      given_.insert_or_assign(id, r);
    } else {
      given_.erase(id);
    }
    // Overwritten in place, so a pointer from an earlier recordAt shows the change instead of
    // dangling.
    if (const auto it = cache_.find(id); it != cache_.end()) it->second.record = r;
  }

  // Forgets all lazy state. settleQueued_ keeps its value: a call already queued still runs, finds
  // pinned_ empty or newly filled, and clears the flag.
  void dropLazy() {
    lazy_ = false;
    lazyIds_.clear();
    keyColumns_.clear();
    keys_.clear();
    read_ = nullptr;
    texts_ = nullptr;
    given_.clear();
    cache_.clear();
    kept_.clear();
    pinned_.clear();
  }

  std::vector<RecordColumn> columns_;
  std::vector<R> records_;
  // Rows built on demand.
  bool lazy_ = false;
  std::vector<std::int64_t> lazyIds_;
  std::vector<int> keyColumns_;
  // Row after row, lazyIds_.size() * keyColumns_.size() values; kNoKey marks an empty field.
  std::vector<std::int64_t> keys_;
  std::function<std::vector<R>(const std::vector<std::int64_t>&)> read_;
  std::function<bool(const std::vector<std::string>&, const typename ListRows<R>::TextsFn&)>
      texts_;
  std::unordered_map<std::int64_t, R> given_;
  // Mutable, as const reads such as display() build records. Each id here stands in exactly one of
  // the two lists below.
  mutable std::unordered_map<std::int64_t, Built> cache_;
  mutable std::list<std::int64_t> kept_;    // newest first
  mutable std::list<std::int64_t> pinned_;  // newest first
  mutable bool settleQueued_ = false;
  std::unique_ptr<QObject> settleGuard_ = std::make_unique<QObject>();
};

// A list model over records of type R, owned by parent (by the caller when
// parent is null).
template <record::Record R>
RecordListModel* makeRecordListModel(QObject* parent) {
  return new RecordListModel(std::make_unique<RecordRows<R>>(), parent);
}

}  // namespace zelvora
