#pragma once

// The query operations the repositories run on a collection, as members of a
// typed query value: clients(db).deleteAtIsNull().structureIdEqualTo(id)
// .sortByUpdateAtDesc().findAll(). Each step returns a new query (a temporary's
// plan moves along the chain).

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/list/list_rows.h"
#include "platform/objectdb/collection.h"
#include "platform/objectdb/object_db.h"
#include "platform/objectdb/object_db_error.h"
#include "platform/objectdb/query.h"

namespace zelvora::store {

// The records of these ids as stored now, in the ids' order; ids not stored
// are left out. One read transaction.
template <class R>
std::vector<R> storedRecordsOf(objectdb::ObjectDb& db, const std::vector<std::int64_t>& ids) {
  std::vector<R> found;
  found.reserve(ids.size());
  auto records = db.collection<R>();
  db.read([&](const objectdb::Txn& txn) {
    for (const std::int64_t id : ids) {
      if (std::optional<R> record = records.get(txn, id)) found.push_back(std::move(*record));
    }
  });
  return found;
}

template <class R, class Self>
class QueryOps {
 public:
  explicit QueryOps(objectdb::Query<R> query) : query_(std::move(query)) {}

  // Where clause: the record stored under this id, whatever its deletion.
  Self idEqualTo(std::int64_t id) const& { return Self(query_.idEqualTo(id)); }
  Self idEqualTo(std::int64_t id) && { return Self(std::move(query_).idEqualTo(id)); }

  // Filters.
  Self deleteAtIsNull() const& { return filter(objectdb::Filter::isNull("deleteAt")); }
  Self deleteAtIsNull() && { return std::move(*this).filter(objectdb::Filter::isNull("deleteAt")); }
  // Null finds the records without a structure.
  Self structureIdEqualTo(std::optional<std::int64_t> id) const&
    requires requires(R r) { r.structureId; }
  {
    return filter(objectdb::Filter::equalTo("structureId", objectdb::QueryValue(id)));
  }
  Self structureIdEqualTo(std::optional<std::int64_t> id) &&
    requires requires(R r) { r.structureId; }
  {
    return std::move(*this).filter(
        objectdb::Filter::equalTo("structureId", objectdb::QueryValue(id)));
  }

  // Sort: the most recent change first.
  Self sortByUpdateAtDesc() const& { return Self(query_.sortByDesc("updateAt")); }
  Self sortByUpdateAtDesc() && { return Self(std::move(query_).sortByDesc("updateAt")); }

  std::vector<R> findAll() const { return query_.findAll(); }
  // The results as rows of a list whose records are built when shown: the
  // ids and the change times (read along the lists' index from its keys when
  // it answers the query, else from the stored fields; no record built), and
  // a reader of `db`'s records as stored when a row is shown. Further integer
  // or date keys may be held after "updateAt" (`keyNames`, updateAt first).
  ListRows<R> findRows(std::shared_ptr<objectdb::ObjectDb> db,
                       std::vector<std::string> keyNames = {"updateAt"}) const {
    ListRows<R> rows;
    rows.keyNames = std::move(keyNames);
    query_.forEachFields(rows.keyNames,
                         [&rows](std::int64_t id, std::span<const objectdb::FieldValue> v) {
                           rows.ids.push_back(id);
                           for (const objectdb::FieldValue& key : v) {
                             rows.keys.push_back(key.isNull() ? ListRows<R>::kNoKey : key.i);
                           }
                         });
    rows.read = [db](const std::vector<std::int64_t>& ids) {
      return storedRecordsOf<R>(*db, ids);
    };
    // A search's texts: the same query, its named text fields read from the
    // stored bytes. A name the collection does not store reads nothing.
    rows.texts = [db, query = query_](const std::vector<std::string>& names,
                                      const typename ListRows<R>::TextsFn& fn) {
      std::vector<std::optional<std::string_view>> texts(names.size());
      try {
        query.forEachFields(names, [&](std::int64_t id,
                                       std::span<const objectdb::FieldValue> values) {
          for (std::size_t k = 0; k < texts.size(); ++k) {
            texts[k] = values[k].kind == objectdb::FieldValue::Kind::Text
                           ? std::optional<std::string_view>(values[k].text)
                           : std::nullopt;
          }
          fn(id, texts);
        });
      } catch (const objectdb::ObjectDbError&) {
        return false;
      }
      return true;
    };
    return rows;
  }
  // The same rows newest change first ("updateAt", the first key, descending,
  // none last; equal ones in id order, as a sort of the query orders them),
  // the query run unsorted and its rows put in order here: an index whose
  // entries carry the keys (the periods' index) answers it without reading a
  // record. For a query without a sort.
  ListRows<R> findRowsNewestFirst(std::shared_ptr<objectdb::ObjectDb> db,
                                  std::vector<std::string> keyNames = {"updateAt"}) const {
    ListRows<R> rows = findRows(std::move(db), std::move(keyNames));
    const std::size_t width = rows.keyNames.size();
    std::vector<std::uint32_t> order(rows.ids.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(i);
    std::sort(order.begin(), order.end(), [&rows, width](std::uint32_t a, std::uint32_t b) {
      const std::int64_t ka = rows.keys[a * width], kb = rows.keys[b * width];
      return ka != kb ? ka > kb : rows.ids[a] < rows.ids[b];
    });
    std::vector<std::int64_t> ids(order.size());
    std::vector<std::int64_t> keys(rows.keys.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
      ids[i] = rows.ids[order[i]];
      std::copy_n(rows.keys.begin() + static_cast<std::ptrdiff_t>(order[i] * width), width,
                  keys.begin() + static_cast<std::ptrdiff_t>(i * width));
    }
    rows.ids = std::move(ids);
    rows.keys = std::move(keys);
    return rows;
  }
  std::vector<R> findAll(const objectdb::Txn& txn) const { return query_.findAll(txn); }
  std::optional<R> findFirst() const { return query_.findFirst(); }
  std::size_t count() const { return query_.count(); }
  std::size_t deleteAll() const { return query_.deleteAll(); }
  Self limit(std::size_t n) const& { return Self(query_.limit(n)); }
  Self limit(std::size_t n) && { return Self(std::move(query_).limit(n)); }

  const objectdb::Query<R>& query() const { return query_; }

 protected:
  Self filter(objectdb::Filter condition) const& {
    return Self(query_.filter(std::move(condition)));
  }
  Self filter(objectdb::Filter condition) && {
    return Self(std::move(query_).filter(std::move(condition)));
  }

 private:
  objectdb::Query<R> query_;
};

// The query of a collection with only the common operations.
template <class R>
class RecordQuery : public QueryOps<R, RecordQuery<R>> {
 public:
  using QueryOps<R, RecordQuery<R>>::QueryOps;
};

// The whole collection of R as a query.
template <class Q, class R>
Q collectionQuery(objectdb::ObjectDb& db) {
  return Q(db.collection<R>().query());
}

}  // namespace zelvora::store
