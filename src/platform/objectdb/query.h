#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/objectdb/collection_codec.h"
#include "platform/objectdb/collection_core.h"
#include "platform/objectdb/decode_arena.h"
#include "platform/objectdb/filter.h"
#include "platform/objectdb/object_db.h"
#include "platform/objectdb/query_plan.h"
#include "platform/objectdb/transaction.h"

namespace zelvora::objectdb {

// A query of a collection of records T. A query is a value: every builder
// step returns a new query and leaves this one unchanged. Conditions and sorts
// are evaluated on the stored bytes; records are built only for the results.
//
// Where clauses select by object id or through an index (their union; none
// selects every object). filter() adds a condition that every result passes
// (AND). Sorts apply in the order added; ties go by object id.
template <class T>
class Query {
 public:
  Query(CollectionCore& core, const CollectionCodec<T>& codec) : core_(&core), codec_(&codec) {}

  // Each step has two forms: on a query that stays (a copy of its plan) and
  // on a temporary (its plan moved along the chain, no copy).
  Query idEqualTo(std::int64_t id) const& { return idBetween(id, id); }
  Query idEqualTo(std::int64_t id) && { return std::move(*this).idBetween(id, id); }
  Query idBetween(std::int64_t lower, std::int64_t upper, bool includeLower = true,
                  bool includeUpper = true) const& {
    return Query(*this).idBetween(lower, upper, includeLower, includeUpper);
  }
  Query idBetween(std::int64_t lower, std::int64_t upper, bool includeLower = true,
                  bool includeUpper = true) && {
    WhereClause w;
    w.lowerId = lower;
    w.upperId = upper;
    w.includeLower = includeLower;
    w.includeUpper = includeUpper;
    return std::move(*this).withWhere(std::move(w));
  }
  Query idGreaterThan(std::int64_t id, bool include = false) const& {
    return Query(*this).idGreaterThan(id, include);
  }
  Query idGreaterThan(std::int64_t id, bool include = false) && {
    return std::move(*this).idBetween(id, std::numeric_limits<std::int64_t>::max(), include, true);
  }
  Query idLessThan(std::int64_t id, bool include = false) const& {
    return Query(*this).idLessThan(id, include);
  }
  Query idLessThan(std::int64_t id, bool include = false) && {
    return std::move(*this).idBetween(std::numeric_limits<std::int64_t>::min(), id, true, include);
  }
  Query idAnyOf(std::span<const std::int64_t> ids) const& { return Query(*this).idAnyOf(ids); }
  Query idAnyOf(std::span<const std::int64_t> ids) && {
    for (std::int64_t id : ids) plan_.where.push_back(idClause(id));
    return std::move(*this);
  }
  Query idAnyOf(std::initializer_list<std::int64_t> ids) const& {
    return idAnyOf(std::span<const std::int64_t>(ids.begin(), ids.size()));
  }
  Query idAnyOf(std::initializer_list<std::int64_t> ids) && {
    return std::move(*this).idAnyOf(std::span<const std::int64_t>(ids.begin(), ids.size()));
  }

  // Look-ups through an index, by the index's name.
  Query indexEqualTo(std::string index, QueryValue value) const& {
    return Query(*this).indexEqualTo(std::move(index), std::move(value));
  }
  Query indexEqualTo(std::string index, QueryValue value) && {
    WhereClause w;
    w.index = std::move(index);
    w.lower = std::move(value);
    w.equality = true;
    return std::move(*this).withWhere(std::move(w));
  }
  Query indexBetween(std::string index, QueryValue lower, QueryValue upper,
                     bool includeLower = true, bool includeUpper = true) const& {
    return Query(*this).indexBetween(std::move(index), std::move(lower), std::move(upper),
                                     includeLower, includeUpper);
  }
  Query indexBetween(std::string index, QueryValue lower, QueryValue upper,
                     bool includeLower = true, bool includeUpper = true) && {
    WhereClause w;
    w.index = std::move(index);
    w.lower = std::move(lower);
    w.upper = std::move(upper);
    w.includeLower = includeLower;
    w.includeUpper = includeUpper;
    return std::move(*this).withWhere(std::move(w));
  }
  Query indexAnyOf(const std::string& index, const std::vector<QueryValue>& values) const& {
    return Query(*this).indexAnyOf(index, values);
  }
  Query indexAnyOf(const std::string& index, const std::vector<QueryValue>& values) && {
    Query q = std::move(*this);
    for (const QueryValue& v : values) q = std::move(q).indexEqualTo(index, v);
    return q;
  }

  Query filter(Filter condition) const& { return Query(*this).filter(std::move(condition)); }
  Query filter(Filter condition) && {
    plan_.filter = std::move(plan_.filter).andAlso(std::move(condition));
    return std::move(*this);
  }

  Query sortBy(std::string property, bool caseSensitive = true) const& {
    return Query(*this).sortBy(std::move(property), caseSensitive);
  }
  Query sortBy(std::string property, bool caseSensitive = true) && {
    return std::move(*this).withSort({std::move(property), false, caseSensitive});
  }
  Query sortByDesc(std::string property, bool caseSensitive = true) const& {
    return Query(*this).sortByDesc(std::move(property), caseSensitive);
  }
  Query sortByDesc(std::string property, bool caseSensitive = true) && {
    return std::move(*this).withSort({std::move(property), true, caseSensitive});
  }
  Query offset(std::size_t n) const& { return Query(*this).offset(n); }
  Query offset(std::size_t n) && {
    plan_.offset = n;
    return std::move(*this);
  }
  Query limit(std::size_t n) const& { return Query(*this).limit(n); }
  Query limit(std::size_t n) && {
    plan_.limit = n;
    return std::move(*this);
  }

  // A record whose stored object does not decode is left out (see
  // ObjectDb::leaveOut), here as in every read of the collection.
  std::vector<T> findAll(const Txn& txn) const {
    std::vector<CollectionCore::Hit> hits;
    core_->run(txn, plan_, hits);
    std::vector<T> out;
    out.reserve(hits.size());
    // The records' embedded objects and lists share blocks of memory.
    DecodeArena arena;
    const DecodeArena::Scope scope(hits.size() > 1 ? &arena : nullptr);
    if constexpr (std::is_default_constructible_v<T>) {
      if (codec_->deserializeInto) {
        // Each record built in its place in the result, the bytes of the one
        // after next asked for meanwhile (a long list's objects lie apart).
        for (std::size_t i = 0; i < hits.size(); ++i) {
          if (i + 2 < hits.size()) prefetchObject(hits[i + 2].bytes);
          const auto& h = hits[i];
          T& record = out.emplace_back();
          if (!core_->decodes(h.id, [&] {
                codec_->deserializeInto(record, h.id, RecordReader::ownBytes(h.bytes),
                                        core_->offsets(), core_->embeddedOffsets());
              })) {
            out.pop_back();  // left out
            continue;
          }
          if (codec_->attach) codec_->attach(*core_, h.id, record);
        }
        return out;
      }
    }
    for (const auto& h : hits) core_->decodes(h.id, [&] { out.push_back(build(h)); });
    return out;
  }
  std::vector<T> findAll() const {
    return core_->db().read([&](const Txn& txn) { return findAll(txn); });
  }

  std::optional<T> findFirst(const Txn& txn) const {
    std::vector<T> one = limit(1).findAll(txn);
    if (one.empty()) return std::nullopt;
    return std::move(one.front());
  }
  std::optional<T> findFirst() const {
    return core_->db().read([&](const Txn& txn) { return findFirst(txn); });
  }

  std::vector<std::int64_t> findIds(const Txn& txn) const {
    std::vector<CollectionCore::Hit> hits;
    core_->run(txn, plan_, hits);
    std::vector<std::int64_t> ids;
    ids.reserve(hits.size());
    for (const auto& h : hits) ids.push_back(h.id);
    return ids;
  }

  // Only the named properties of each result, read from the stored bytes (no
  // record built, no sort unless asked): fn(id, std::span<const FieldValue>),
  // one value per name. Without a sort, offset or limit, the results come in
  // the order of the walk (object id order or index order), not gathered. Throws ObjectDbError for an unknown property or one
  // without a single value (an object or a list).
  template <class F>
  void forEachFields(const Txn& txn, const std::vector<std::string>& names, F&& fn) const {
    core_->readFields(txn, plan_, names, std::forward<F>(fn));
  }
  template <class F>
  void forEachFields(const std::vector<std::string>& names, F&& fn) const {
    core_->db().read([&](const Txn& txn) { forEachFields(txn, names, std::forward<F>(fn)); });
  }

  std::size_t count(const Txn& txn) const { return core_->countMatches(txn, plan_); }
  std::size_t count() const {
    return core_->db().read([&](const Txn& txn) { return count(txn); });
  }

  // Deletes the matching objects; returns how many.
  std::size_t deleteAll(WriteTxn& txn) const {
    const std::vector<std::int64_t> ids = findIds(txn);
    return core_->removeAll(txn, ids);
  }
  std::size_t deleteAll() const {
    return core_->db().write([&](WriteTxn& txn) { return deleteAll(txn); });
  }

  const QueryPlan& plan() const { return plan_; }

 private:
  static WhereClause idClause(std::int64_t id) {
    WhereClause w;
    w.lowerId = id;
    w.upperId = id;
    return w;
  }
  Query withWhere(WhereClause w) && {
    plan_.where.push_back(std::move(w));
    return std::move(*this);
  }
  Query withSort(SortBy s) && {
    plan_.sort.push_back(std::move(s));
    return std::move(*this);
  }
  // Asks the memory system for an object's bytes (up to 2 KiB) ahead of use.
  static void prefetchObject(std::span<const std::byte> bytes) {
    const std::size_t n = bytes.size() < 2048 ? bytes.size() : 2048;
    for (std::size_t at = 0; at < n; at += 64) __builtin_prefetch(bytes.data() + at);
  }
  T build(const CollectionCore::Hit& h) const {
    const RecordReader reader = RecordReader::ownBytes(h.bytes);
    T record = codec_->deserialize(h.id, reader, core_->offsets(), core_->embeddedOffsets());
    if (codec_->attach) codec_->attach(*core_, h.id, record);
    return record;
  }

  CollectionCore* core_;
  const CollectionCodec<T>* codec_;
  QueryPlan plan_;
};

}  // namespace zelvora::objectdb
