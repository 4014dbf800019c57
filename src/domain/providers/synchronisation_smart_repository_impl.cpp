/*
 * Runs a collection's push and pull through one shared exchange, finding the work for a class name
 * in the collection table. The `Equipement` calls wrap their records or ids in a `SyncPush` and
 * await the product or service route instead. When the exchange reports that it has recovered, the
 * collections with changes still pending are sent in the background.
 */
#include "domain/providers/synchronisation_smart_repository_impl.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "core/config/http_clients.h"
#include "core/detached_task.h"
#include "core/error_text.h"
#include "core/log.h"
#include "domain/providers/pending_changes.h"
#include "domain/providers/collections.h"

namespace zelvora {

SynchronisationSmartRepositoryImpl::SynchronisationSmartRepositoryImpl(
    std::shared_ptr<objectdb::ObjectDb> database, std::shared_ptr<HttpClient> client)
    : database(database),
      exchange_(std::make_shared<CollectionExchange>(std::move(database), std::move(client))) {
  // The exchange owns this callback, so it is captured weakly: a shared pointer here would make
  // the exchange keep itself alive. The detached task receives the locked pointer and holds it
  // until its sends have ended.
  exchange_->onRecovered = [weak = std::weak_ptr<CollectionExchange>(exchange_)](
                               CollectionExchange::Retry retry) {
    if (auto exchange = weak.lock()) {
      startDetached(sendEveryPending(exchange, std::move(retry)), "sendEveryPending");
    }
  };
}

QCoro::Task<> SynchronisationSmartRepositoryImpl::sendEveryPending(
    std::shared_ptr<CollectionExchange> exchange, CollectionExchange::Retry retry) {
  std::vector<const CollectionEntry*> pending;
  // The list is made inside one read and the sends start after it, so that this read is not held
  // open across a `co_await`.
  exchange->database().read([&](const objectdb::Txn& txn) {
    for (const CollectionEntry& entry : collections()) {
      if (entry.syncEveryStored && retry.sends(entry.className) &&
          !PendingChanges::of(txn, entry.className).empty()) {
        pending.push_back(&entry);
      }
    }
  });
  for (const CollectionEntry* entry : pending) {
    try {
      co_await entry->syncEveryStored(exchange);
    } catch (const std::exception& e) {
      logError(std::string(entry->operation) + " " + errorText(e));
    }
  }
}

std::shared_ptr<HttpClient> SynchronisationSmartRepositoryImpl::quietClient() {
  // The deleter does nothing, because the client belongs to `HttpClients`.
  return std::shared_ptr<HttpClient>(&HttpClients::quietClient(), [](HttpClient*) {});
}

// Not a coroutine: a class without this kind of synchronisation throws from the call itself,
// before there is a task to await.
QCoro::Task<std::int64_t> SynchronisationSmartRepositoryImpl::sync(
    std::string_view className, std::int64_t id) {
  const CollectionEntry& entry = collectionOf(className);
  if (!entry.sync) {
    throw std::invalid_argument(std::string(className) + " is not synchronised record by record");
  }
  return entry.sync(exchange_, id);
}

QCoro::Task<std::int64_t> SynchronisationSmartRepositoryImpl::syncEveryStored(
    std::string_view className) {
  const CollectionEntry& entry = collectionOf(className);
  if (!entry.syncEveryStored) {
    throw std::invalid_argument(std::string(className) + " stays on the device");
  }
  return entry.syncEveryStored(exchange_);
}

QCoro::Task<std::int64_t> SynchronisationSmartRepositoryImpl::syncEquipements(
    std::vector<Equipement> list) {
  // Named, not a temporary of the co_await expression (GCC 12 destroys those twice).
  SyncPush<Equipement> push{.records = std::move(list)};
  const SyncOutcome outcome = co_await pushProducts(exchange_, std::move(push));
  co_return outcome.size;
}

QCoro::Task<std::int64_t> SynchronisationSmartRepositoryImpl::syncServices(
    std::vector<Equipement> list) {
  SyncPush<Equipement> push{.records = std::move(list)};
  const SyncOutcome outcome = co_await pushServices(exchange_, std::move(push));
  co_return outcome.size;
}

QCoro::Task<std::vector<std::int64_t>> SynchronisationSmartRepositoryImpl::syncManyEquipementSchema(
    std::vector<std::int64_t> ids) {
  // Passed as `anyIds`, so the records travel even where the route's `carries` would leave them
  // out.
  SyncPush<Equipement> push{.anyIds = std::move(ids)};
  SyncOutcome outcome = co_await pushProducts(exchange_, std::move(push));
  co_return std::move(outcome.storedIds);
}

}  // namespace zelvora
