#pragma once

#include <QCoroTask>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <utility>

#include "domain/models/equipement.h"
#include "domain/providers/sync_route.h"
#include "platform/objectdb/object_db.h"
#include "platform/objectdb/schema.h"

namespace zelvora {

class CollectionExchange;

// One collection of the local database, as the table in collections.cpp
// declares it: what it stores and how it travels to the backend.
struct CollectionEntry {
  // The record type's class name, which the repositories and the pending
  // changes know it by.
  std::string_view className;
  // The operation named in the sync log lines and in a full synchronisation's
  // report; empty for a collection that stays on the device.
  std::string_view operation;
  const objectdb::CollectionSchema& (*schema)();
  // Push of the stored record with the id and pull of the collection (id 0:
  // a pull alone); the collection's size after the reply is stored. Null when
  // only the full synchronisation carries the collection.
  QCoro::Task<std::int64_t> (*sync)(std::shared_ptr<CollectionExchange> exchange,
                                    std::int64_t id);
  // Push of the pending local changes (of every structure, deleted ones too)
  // and pull: the collection's step of the full synchronisation. Null: no step.
  QCoro::Task<std::int64_t> (*syncEveryStored)(std::shared_ptr<CollectionExchange> exchange);
};

// Every collection, in the order the database opens them and the full
// synchronisation runs its steps.
std::span<const CollectionEntry> collections();

// The entry of a record type, by class name; std::out_of_range for none.
const CollectionEntry& collectionOf(std::string_view className);

// Copies every pending local change of `from` into `to`: the record as stored and its mark. A
// record that cannot be read stays behind. The changes found, and those copied.
std::pair<std::size_t, std::size_t> carryPendingChanges(objectdb::ObjectDb& from,
                                                        objectdb::ObjectDb& to);

// Products and services share one collection and travel by two routes of
// their own: the records given go, as they are, each by the route of its kind
// (services to "/api/sync/services", every other kind to
// "/api/sync/equipements"), whichever of the two is asked; a push of nothing
// is a pull of the route asked.
QCoro::Task<SyncOutcome> pushProducts(std::shared_ptr<CollectionExchange> exchange,
                                      SyncPush<Equipement> push);
QCoro::Task<SyncOutcome> pushServices(std::shared_ptr<CollectionExchange> exchange,
                                      SyncPush<Equipement> push);

}  // namespace zelvora
