#pragma once

#include <QCoroTask>
#include <QSettings>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/clock.h"
#include "core/detached_task.h"
#include "core/service_locator.h"
#include "domain/core/interfaces/record_repository.h"
#include "domain/core/interfaces/synchronisation_smart_repository.h"
#include "domain/providers/id_generator.h"
#include "domain/providers/pending_changes.h"
#include "domain/providers/session_state.h"
#include "domain/store/query_ops.h"
#include "platform/network/connectivity_probe.h"
#include "platform/objectdb/object_db.h"

namespace zelvora {

class AsyncGate;

// The probe registered in the service locator; one towards the backend of the
// settings is registered first when none is.
std::shared_ptr<ConnectivityProbe> connectivityProbe();
// The preferences store registered in the service locator; one over the
// application's settings is registered first when none is.
std::shared_ptr<QSettings> registeredPreferences();
// The local database registered in the service locator; ServiceNotFound when none is.
std::shared_ptr<objectdb::ObjectDb> registeredDatabase();
// The synchroniser registered under SynchronisationSmartRepository; one over
// `database` is registered first when none is.
std::shared_ptr<SynchronisationSmartRepository> sharedSynchroniser(
    const std::shared_ptr<objectdb::ObjectDb>& database);
// Asks the connectivity probe, then runs the push and pull of the collection
// of the record type named when online. Every error is written to the error
// log and dropped. A pull alone (id 0) is left out while StoreOnlyReads lives.
QCoro::Task<> pushWhenOnline(std::shared_ptr<SynchronisationSmartRepository> synchroniser,
                             std::string_view className, std::int64_t id);
// The collection's pull for the current session (SessionState::sessionNumber):
// the first call pulls when online, the others wait for that pull or return at
// once after it.
// While StoreOnlyReads lives it returns at once and claims nothing.
QCoro::Task<> pullOncePerSession(std::shared_ptr<SynchronisationSmartRepository> synchroniser,
                                 std::string_view className);
// The collection counts as pulled for the current session (the sign-in pulled it).
void pulledForSession(std::string_view className);
// A full synchronisation's pull of the collection is its pull for the current session: a read
// that asks meanwhile waits for the gate returned, which the synchronisation opens when it has
// ended. None when the collection's pull for the session has started already.
std::shared_ptr<AsyncGate> claimSessionPull(std::string_view className);

// The repository registered under Interface; an Impl is built and registered
// when none is.
template <class Interface, class Impl>
std::shared_ptr<Interface> sharedRepository() {
  ServiceLocator& locator = ServiceLocator::instance();
  if (auto registered = locator.find<Interface>()) return registered;
  return locator.put<Interface>(std::make_shared<Impl>());
}

// What every repository shares: local-first insert, update, logical delete and
// list over the collection of its record, each change marked pending in the
// same write transaction and pushed afterwards without being waited for; a
// list waits for a pull first. Interface is the repository's interface (a
// RecordRepository), Q the collection's query type. The collection's push and
// pull is the synchroniser's, found by the record's class name.
template <class Interface, class Q = store::RecordQuery<typename Interface::Record>>
class RepositoryFrame : public Interface {
 public:
  using R = typename Interface::Record;

  RepositoryFrame()
      : database(registeredDatabase()), _synchronisationRepository(sharedSynchroniser(database)) {}

  // Push of the record with this id and pull of the collection when online;
  // never fails. Id 0 is a pull alone.
  QCoro::Task<> syncRecord(std::int64_t id) {
    return pushWhenOnline(_synchronisationRepository, R::kClassName, id);
  }
  QCoro::Task<> sync(std::int64_t id) override { return syncRecord(id); }
  QCoro::Task<> pull(Reading reading) override {
    const std::shared_ptr<SynchronisationSmartRepository> synchroniser = _synchronisationRepository;
    if (reading == Reading::AfterPull) {
      co_await pushWhenOnline(synchroniser, R::kClassName, 0);
    } else if (reading == Reading::OncePerSession) {
      co_await pullOncePerSession(synchroniser, R::kClassName);
    }
  }
  std::vector<R> storedRecords(const std::vector<std::int64_t>& ids) override {
    return store::storedRecordsOf<R>(*database, ids);
  }

  const std::shared_ptr<objectdb::ObjectDb> database;
  const std::shared_ptr<SynchronisationSmartRepository> _synchronisationRepository;

 protected:
  QCoro::Task<std::int64_t> insert(R& record) override { co_return insertRecord(record); }
  QCoro::Task<std::int64_t> update(R& record) override { co_return updateRecord(record); }
  QCoro::Task<bool> remove(R& record) override { co_return deleteRecord(record); }

  // createAt, updateAt, id when empty, the account reference, then `stamp`.
  template <class Stamp>
  std::int64_t insertRecord(R& record, Stamp&& stamp) {
    record.createAt = Clock::now();
    record.updateAt = Clock::now();
    if (!record.id) record.id = getId();
    record.apiObjetId = SessionState::shared()->accountReference();
    stamp(record);
    return storeAndPush(record);
  }
  std::int64_t insertRecord(R& record) {
    return insertRecord(record, [](R&) {});
  }

  // An edit keeps the stored record's createAt; `keep(stored, record)` gives
  // back what else the editing page does not own (a counter, a status).
  template <class Keep>
  std::int64_t updateRecord(R& record, Keep&& keep) {
    record.updateAt = Clock::now();
    return storeAndPush(record, [&](objectdb::WriteTxn& txn) {
      if (!record.id) return;
      std::optional<R> stored = database->collection<R>().get(txn, *record.id);
      if (!stored) return;
      if (stored->createAt) record.createAt = stored->createAt;
      keep(*stored, record);
    });
  }
  std::int64_t updateRecord(R& record) {
    return updateRecord(record, [](const R&, R&) {});
  }

  bool deleteRecord(R& record) {
    record.deleteAt = Clock::now();
    record.updateAt = Clock::now();
    const std::int64_t id = storeAndPush(record);
    return record.id == id;
  }

  Q query() const { return store::collectionQuery<Q, R>(*database); }

  // After the reading's pull: the current structure's records not deleted
  // that pass `conditions` (Q -> Q), newest change first.
  template <class Conditions>
  QCoro::Task<std::vector<R>> listRecords(Conditions conditions,
                                          Reading reading = Reading::AfterPull) {
    const std::shared_ptr<objectdb::ObjectDb> db = database;
    co_await pull(reading);
    const auto structureId = SessionState::shared()->currentStructure->id;
    Q list = store::collectionQuery<Q, R>(*db).deleteAtIsNull().structureIdEqualTo(structureId);
    co_return conditions(std::move(list)).sortByUpdateAtDesc().findAll();
  }
  QCoro::Task<std::vector<R>> listRecords(Reading reading = Reading::AfterPull) {
    return listRecords([](Q q) { return q; }, reading);
  }
  // The same rows, their records built when a list shows them.
  template <class Conditions>
  QCoro::Task<ListRows<R>> listRows(Conditions conditions, Reading reading = Reading::AfterPull) {
    const std::shared_ptr<objectdb::ObjectDb> db = database;
    co_await pull(reading);
    const auto structureId = SessionState::shared()->currentStructure->id;
    Q list = store::collectionQuery<Q, R>(*db).deleteAtIsNull().structureIdEqualTo(structureId);
    co_return conditions(std::move(list)).sortByUpdateAtDesc().findRows(db);
  }
  QCoro::Task<ListRows<R>> listRows() {
    return listRows([](Q q) { return q; });
  }
  // The same rows put in order after the query (QueryOps::findRowsNewestFirst):
  // a period's rows, which the periods' index answers without a record read.
  template <class Conditions>
  QCoro::Task<ListRows<R>> newestRows(Conditions conditions, Reading reading) {
    const std::shared_ptr<objectdb::ObjectDb> db = database;
    co_await pull(reading);
    const auto structureId = SessionState::shared()->currentStructure->id;
    Q list = store::collectionQuery<Q, R>(*db).deleteAtIsNull().structureIdEqualTo(structureId);
    co_return conditions(std::move(list)).findRowsNewestFirst(db);
  }
  // The same, holding further integer keys after the change time.
  template <class Conditions>
  QCoro::Task<ListRows<R>> listRows(Conditions conditions, std::vector<std::string> keyNames) {
    const std::shared_ptr<objectdb::ObjectDb> db = database;
    co_await syncRecord(0);
    const auto structureId = SessionState::shared()->currentStructure->id;
    Q list = store::collectionQuery<Q, R>(*db).deleteAtIsNull().structureIdEqualTo(structureId);
    co_return conditions(std::move(list)).sortByUpdateAtDesc().findRows(db, std::move(keyNames));
  }

  // One write transaction stores the record and marks it pending; then its push starts.
  std::int64_t storeAndPush(R& record) {
    return storeAndPush(record, [](objectdb::WriteTxn&) {});
  }
  // The same, `before(txn)` first in the transaction.
  template <class Before>
  std::int64_t storeAndPush(R& record, Before&& before) {
    const std::int64_t id = database->write([&](objectdb::WriteTxn& txn) {
      before(txn);
      const std::int64_t stored = database->collection<R>().put(txn, record);
      PendingChanges::mark(txn, R::kClassName, stored);
      return stored;
    });
    startDetached(syncRecord(id), std::string(R::kClassName) + " push");
    return id;
  }
};

}  // namespace zelvora
