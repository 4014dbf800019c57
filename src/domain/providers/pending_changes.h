#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "platform/objectdb/object_db.h"

namespace zelvora {

// The local changes the backend has not accepted yet, kept in the local
// database (PendingChange) so that none is lost offline or across a restart.
// Every call runs in the caller's transaction.
class PendingChanges {
 public:
  // Record id -> version of its latest local change.
  using Versions = std::unordered_map<std::int64_t, std::int64_t>;

  // Marks the record changed (a new version), in the transaction that stores it.
  static void mark(objectdb::WriteTxn& txn, std::string_view collection, std::int64_t recordId);
  // Every pending record of the collection.
  static Versions of(const objectdb::Txn& txn, std::string_view collection);
  static std::optional<std::int64_t> versionOf(const objectdb::Txn& txn,
                                               std::string_view collection, std::int64_t recordId);
  // The backend accepted these versions: entries not changed since leave the set.
  static void acknowledge(objectdb::WriteTxn& txn, std::string_view collection,
                          const Versions& sent);
  // The record leaves the set, whatever its version.
  static void forget(objectdb::WriteTxn& txn, std::string_view collection, std::int64_t recordId);
  // Puts back each pending record that is not stored but that the mend set aside in a form that
  // reads as it (CollectionCore::restoreSetAside), so that it shows and is sent; one kept aside
  // in a form that does not read is told (ObjectDb::leaveOutChange). How many were put back;
  // reads only the set-aside entries where there are none.
  static std::size_t putBackSetAside(objectdb::ObjectDb& db);
};

}  // namespace zelvora
