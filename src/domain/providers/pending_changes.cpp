/*
 * Keeps one entry per changed record, holding a version that grows with each local change. A push
 * reads the versions, sends the records and acknowledges what it sent; an entry changed in between
 * stays pending. After a repair, putBackSetAside() first restores the entries themselves, then
 * uses them to find pending records that are no longer stored and restores those too.
 */
#include "domain/providers/pending_changes.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "core/log.h"

#include "domain/store/pending_change_schema.h"
#include "platform/objectdb/record_reader.h"

namespace zelvora {
namespace {

// The index narrows by record id; the filter then separates records of different collections that
// share an id.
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
  // A first change gives version 1, the next 2. Once the entry is acknowledged and removed,
  // counting starts again at 1.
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
    // Entries without a record id or version are left out, and the collection name is compared
    // once more besides the index lookup.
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
    // Only an exact match is removed: if version 3 was sent and an edit made it 4 meanwhile, the
    // entry stays and the edit goes with a later push.
    if (entry && entry->version == version) {
      txn.db().collection<PendingChange>().remove(txn, *entry->id);
    }
  }
}

void PendingChanges::forget(objectdb::WriteTxn& txn, std::string_view collection,
                            std::int64_t recordId) {
  entryQuery(txn.db(), collection, recordId).deleteAll(txn);
}

namespace {

// The marks the repair kept aside, from the table's own entries: each one that decodes whole is
// marked again (a later local change keeps its version), so its record is sent once; one that
// does not stays aside, and how many are is told. How many were put back.
std::size_t putBackMarks(objectdb::ObjectDb& db, objectdb::WriteTxn& txn) {
  objectdb::CollectionCore& table = db.collectionCore(PendingChange::kClassName);
  const auto& codec = table.codecFor<PendingChange>();
  // Marks are gathered here and written after takeSetAside() has returned, so the table is not
  // written to from inside its own walk.
  std::vector<PendingChange> found;
  std::size_t unread = 0;
  table.takeSetAside(txn, [&](std::string_view, std::span<const std::byte> bytes) {
    try {
      // The id 0 is a placeholder: only the collection, record id and version are used below, and
      // put() works on the existing entry or a new one.
      PendingChange change = codec.deserialize(0, objectdb::RecordReader::ownBytes(bytes),
                                               table.offsets(), table.embeddedOffsets());
      if (change.collection && change.recordId && change.version) {
        found.push_back(std::move(change));
        return true;
      }
    } catch (const objectdb::RangeError&) {
    } catch (const objectdb::FormatError&) {
    }
    ++unread;
    return false;
  });
  for (const PendingChange& change : found) {
    auto entry = entryQuery(db, *change.collection, *change.recordId).findFirst(txn);
    // A stored version 4 wins over a kept-aside 3, while a stored 2 is raised to 3. With several
    // marks for one record, the highest version remains.
    if (entry && entry->version >= change.version) continue;
    if (!entry) entry = PendingChange{.collection = change.collection, .recordId = change.recordId};
    entry->version = change.version;
    db.collection<PendingChange>().put(txn, *entry);
    logLine("The change not yet sent of record " + std::to_string(*change.recordId) + " of \"" +
            *change.collection + "\" marked again from what the repair kept aside");
  }
  if (unread > 0) db.leaveOutMarks(unread);
  return found.size();
}

}  // namespace

std::size_t PendingChanges::putBackSetAside(objectdb::ObjectDb& db) {
  // A read transaction checks first, so the write transaction is opened only when something was
  // set aside.
  const bool anyAside =
      db.read([&](const objectdb::Txn& txn) { return !db.setAside(txn).empty(); });
  if (!anyAside) return 0;
  return db.write([&](objectdb::WriteTxn& txn) {
    // Marks come back before the loop, in the same transaction, because of() below must already
    // see them to find their records.
    std::size_t back = putBackMarks(db, txn);
    for (const auto& core : db.collections()) {
      // The table of marks was dealt with just above; the loop is for the records they point to.
      if (core->name() == PendingChange::kClassName) continue;
      // The pending records not stored.
      std::vector<std::int64_t> missing;
      for (const auto& [recordId, version] : of(txn, core->name())) {
        // Stored, or hidden by an entry until the mend brings it back: nothing to put back.
        if (core->getBytes(txn, recordId) || core->holdsUnreached(txn, recordId)) continue;
        missing.push_back(recordId);
      }
      // The map has no fixed order; sorting makes the records come back by ascending id.
      std::sort(missing.begin(), missing.end());
      for (const std::int64_t recordId : missing) {
        if (core->restoreSetAside(txn, recordId)) {
          ++back;
        } else if (core->holdsSetAside(txn, recordId)) {
          // Kept aside in a form that does not read: told now, not at the next pull alone.
          db.leaveOutChange(core->name(), recordId);
        }
      }
    }
    // Marks and records are added together, so a record restored along with its mark counts as
    // two.
    return back;
  });
}

}  // namespace zelvora
