// Records that do not decode: left out of reads, named once, and the check of
// every stored record.

#include <lmdb.h>

#include <algorithm>
#include <optional>
#include <string>
#include <system_error>

#include "core/log.h"
#include "platform/objectdb/collection_internal.h"
#include "platform/objectdb/lmdb_support.h"
#include "platform/objectdb/object_db.h"
#include "platform/objectdb/record_reader.h"
#include "platform/objectdb/type_layout.h"

namespace zelvora::objectdb {

void ObjectDb::leaveOut(const std::string& collection, std::int64_t id, const std::string& reason) {
  if (!leftOut_.emplace(collection, id).second) return;
  logError("Record " + std::to_string(id) + " of \"" + collection + "\" left out: " + reason);
  if (unreadable_) unreadable_(collection, id);
}

void ObjectDb::leaveOutChange(const std::string& collection, std::int64_t id) {
  if (!changesLeftOut_.emplace(collection, id).second) return;
  logError("The change not yet sent of record " + std::to_string(id) + " of \"" + collection +
           "\" cannot be read: its bytes are kept aside until sign-out, it is not sent");
  if (unsentUnread_) unsentUnread_(collection, id);
}

void ObjectDb::leaveOutMarks(std::size_t count) {
  logError(std::to_string(count) + " mark(s) of changes not yet sent cannot be read: kept aside "
           "until sign-out, their records are not sent and give way to the server's copy");
  if (unsentUnread_) unsentUnread_("PendingChange", 0);
}

// The slots of a type as the file lays them out; what the file does not know
// yet gets slots after its own, which no stored object reaches.
OffsetsTable storedTable(MDB_txn* txn, MDB_dbi meta, const std::string& key,
                         const std::vector<PropertySchema>& properties, const std::string& type) {
  TypeLayout layout = TypeLayout::decode(lmdb::metaGet(txn, meta, key).value_or(""));
  layout.mendOneBit(properties);
  std::vector<std::uint32_t> slots = layout.assign(properties, type);
  return OffsetsTable(std::move(slots), layout.staticSize());
}

void ObjectDb::checkRecords(const std::filesystem::path& file,
                            const std::vector<CollectionSchema>& schemas) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return;
  if (const auto shared = lmdb::ReadOnlyFile::shared(file.string())) {
    checkRecordsIn(shared->txn(), schemas);
    return;
  }
  const lmdb::ReadOnlyFile opened(file.string());
  checkRecordsIn(opened.txn(), schemas);
}

void ObjectDb::checkRecordsIn(MDB_txn* txn, const std::vector<CollectionSchema>& schemas,
                              const std::vector<std::string>& unread,
                              const std::vector<std::string>& salvaged) {
  // A source of records missing beyond what the open names again is damage.
  catalogueRenames(txn, schemas);
  MDB_dbi meta = 0;
  const int metaRc = mdb_dbi_open(txn, "_meta", 0, &meta);
  if (metaRc == MDB_NOTFOUND) return;  // a file no database was opened on
  lmdb::check(metaRc, "Opening the database metadata");

  // The collections as the file holds them, read through a database that opens nothing.
  ObjectDb shell{Options{}};
  for (const CollectionSchema& s : schemas) {
    for (const EmbeddedSchema& e : s.embeddedSchemas) {
      if (shell.embeddedOffsets_.find(e.name)) continue;
      shell.embeddedOffsets_.set(
          e.name, storedTable(txn, meta, "layout/e/" + e.name, e.properties, e.name));
    }
  }
  std::optional<EntriesMismatchError> mismatch;
  for (const CollectionSchema& s : schemas) {
    if (!s.codec) continue;
    const auto inSalvaged = [&](const std::string& db) {
      return std::find(salvaged.begin(), salvaged.end(), db) != salvaged.end();
    };
    if (inSalvaged("o/" + s.name) || inSalvaged("c/" + s.name)) continue;
    CollectionCore core(shell, s);
    if (!core.attachStored(txn, meta, unread)) continue;
    const CollectionCore::EntryCheck found = core.checkEntries(txn);
    if (found.undecodable) {
      throw RecordDecodeError(s.name, found.undecodable->first, found.undecodable->second);
    }
    if (found.wrong > 0 && !mismatch) mismatch.emplace(s.name, found.wrong);
  }
  if (mismatch) throw *mismatch;
}

}  // namespace zelvora::objectdb
