#pragma once

#include <QCoroTask>
#include <cstdint>
#include <vector>

namespace zelvora {

// Whether a list read pulls its collection from the backend first. Opening a
// page and the user's refresh pull; a page that follows the store reads it as
// it is; a page that follows the store into a new sign-in (or structure) pulls
// each collection once for it, however many pages ask (OncePerSession).
enum class Reading { AfterPull, StoreOnly, OncePerSession };

// What every repository of a collection does with one record. A repository's
// interface names these operations after its record (insertClient, ...).
template <class R>
class RecordRepository {
 public:
  using Record = R;

  virtual ~RecordRepository() = default;

  // Push of the record with this id and pull of the collection when online;
  // never fails.
  virtual QCoro::Task<> sync(std::int64_t id) = 0;
  // The pull a read of this kind makes first (none with Reading::StoreOnly).
  virtual QCoro::Task<> pull(Reading reading) {
    if (reading != Reading::StoreOnly) co_await sync(0);
  }
  // The records with these ids as the store holds them now (no pull); an id
  // not stored is left out. What a page re-reads after the store's report.
  virtual std::vector<R> storedRecords(const std::vector<std::int64_t>& ids) {
    (void)ids;
    return {};
  }

 protected:
  // Stamps the record (dates, id when it has none, account reference), stores
  // it and starts its push; returns its id. The record is changed in place.
  virtual QCoro::Task<std::int64_t> insert(R& record) = 0;
  // Renews updateAt, stores the record and starts its push; returns its id.
  virtual QCoro::Task<std::int64_t> update(R& record) = 0;
  // Sets deleteAt and updateAt, stores the record and starts its push; true
  // when it was stored under its own id.
  virtual QCoro::Task<bool> remove(R& record) = 0;
};

}  // namespace zelvora
