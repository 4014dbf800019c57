#include "domain/providers/pending_changes.h"

#include <string>

#include "domain/store/pending_change_schema.h"

namespace zelvora {
namespace {

objectdb::Query<PendingChange> entryQuery(objectdb::ObjectDb& db, std::string_view collection,
                                          std::int64_t recordId) {
  return db.collection<PendingChange>()
      .query()
      .indexEqualTo("recordId", recordId)
      .filter(objectdb::Filter::equalTo("collection", std::string(collection)));
}

}  // namespace

void PendingChanges::mark(objectdb::WriteTxn& txn, std::string_view collection,
                          std::int64_t recordId) {
  auto entry = entryQuery(txn.db(), collection, recordId).findFirst(txn);
  if (!entry) entry = PendingChange{.collection = std::string(collection), .recordId = recordId};
  entry->version = entry->version.value_or(0) + 1;
  txn.db().collection<PendingChange>().put(txn, *entry);
}

PendingChanges::Versions PendingChanges::of(const objectdb::Txn& txn, std::string_view collection) {
  Versions out;
  const auto entries = txn.db()
                           .collection<PendingChange>()
                           .query()
                           .indexEqualTo("collection", std::string(collection))
                           .findAll(txn);
  for (const PendingChange& e : entries) {
    if (e.recordId && e.version && e.collection == collection) out[*e.recordId] = *e.version;
  }
  return out;
}

std::optional<std::int64_t> PendingChanges::versionOf(const objectdb::Txn& txn,
                                                      std::string_view collection,
                                                      std::int64_t recordId) {
  const auto entry = entryQuery(txn.db(), collection, recordId).findFirst(txn);
  if (!entry) return std::nullopt;
  return entry->version;
}

void PendingChanges::acknowledge(objectdb::WriteTxn& txn, std::string_view collection,
                                 const Versions& sent) {
  for (const auto& [recordId, version] : sent) {
    const auto entry = entryQuery(txn.db(), collection, recordId).findFirst(txn);
    if (entry && entry->version == version) {
      txn.db().collection<PendingChange>().remove(txn, *entry->id);
    }
  }
}

void PendingChanges::forget(objectdb::WriteTxn& txn, std::string_view collection,
                            std::int64_t recordId) {
  entryQuery(txn.db(), collection, recordId).deleteAll(txn);
}

std::size_t PendingChanges::putBackSetAside(objectdb::ObjectDb& db) {
  const bool anyAside =
      db.read([&](const objectdb::Txn& txn) { return !db.setAside(txn).empty(); });
  if (!anyAside) return 0;
  return db.write([&](objectdb::WriteTxn& txn) {
    std::size_t back = 0;
    for (const auto& core : db.collections()) {
      if (core->name() == PendingChange::kClassName) continue;
      for (const auto& [recordId, version] : of(txn, core->name())) {
        // Stored, or hidden by an entry until the mend brings it back: nothing to put back.
        if (core->getBytes(txn, recordId) || core->holdsUnreached(txn, recordId)) continue;
        if (core->restoreSetAside(txn, recordId)) {
          ++back;
        } else if (core->holdsSetAside(txn, recordId)) {
          // Kept aside in a form that does not read: told now, not at the next pull alone.
          db.leaveOutChange(core->name(), recordId);
        }
      }
    }
    return back;
  });
}

}  // namespace zelvora
