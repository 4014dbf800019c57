#pragma once

// The query operations the repositories run on a collection, as members of a
// typed query value: clients(db).deleteAtIsNull().structureIdEqualTo(id)
// .sortByUpdateAtDesc().findAll(). Each step returns a new query.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/objectdb/object_db.h"
#include "platform/objectdb/query.h"

namespace zelvora::store {

template <class R, class Self>
class QueryOps {
 public:
  explicit QueryOps(objectdb::Query<R> query) : query_(std::move(query)) {}

  // Where clause: the record stored under this id, whatever its deletion.
  Self idEqualTo(std::int64_t id) const { return Self(query_.idEqualTo(id)); }

  // Filters.
  Self deleteAtIsNull() const { return filter(objectdb::Filter::isNull("deleteAt")); }
  // Null finds the records without a structure.
  Self structureIdEqualTo(std::optional<std::int64_t> id) const
    requires requires(R r) { r.structureId; }
  {
    return filter(objectdb::Filter::equalTo("structureId", objectdb::QueryValue(id)));
  }

  // Sort: the most recent change first.
  Self sortByUpdateAtDesc() const { return Self(query_.sortByDesc("updateAt")); }

  std::vector<R> findAll() const { return query_.findAll(); }
  std::vector<R> findAll(const objectdb::Txn& txn) const { return query_.findAll(txn); }
  std::optional<R> findFirst() const { return query_.findFirst(); }
  std::size_t count() const { return query_.count(); }
  std::size_t deleteAll() const { return query_.deleteAll(); }
  Self limit(std::size_t n) const { return Self(query_.limit(n)); }

  const objectdb::Query<R>& query() const { return query_; }

 protected:
  Self filter(objectdb::Filter condition) const { return Self(query_.filter(std::move(condition))); }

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
