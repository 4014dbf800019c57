// Records that do not decode: left out of reads, named once, and the check of
// every stored record.

#include <lmdb.h>

#include <string>
#include <system_error>

#include "core/log.h"
#include "platform/objectdb/lmdb_support.h"
#include "platform/objectdb/object_db.h"
#include "platform/objectdb/record_reader.h"
#include "platform/objectdb/type_layout.h"

namespace zelvora::objectdb {

void ObjectDb::leaveOut(const std::string& collection, std::int64_t id, const std::exception& why) {
  if (!leftOut_.emplace(collection, id).second) return;
  logError("Record " + std::to_string(id) + " of \"" + collection +
           "\" left out: it does not decode (" + why.what() + ")");
  if (unreadable_) unreadable_(collection, id);
}

namespace {

// The slots of a type as the file lays them out; what the file does not know
// yet gets slots after its own, which no stored object reaches.
OffsetsTable storedTable(MDB_txn* txn, MDB_dbi meta, const std::string& key,
                         const std::vector<PropertySchema>& properties, const std::string& type) {
  TypeLayout layout = TypeLayout::decode(lmdb::metaGet(txn, meta, key).value_or(""));
  std::vector<std::uint32_t> slots = layout.assign(properties, type);
  return OffsetsTable(std::move(slots), layout.staticSize());
}

}  // namespace

void ObjectDb::checkRecords(const std::filesystem::path& file,
                            const std::vector<CollectionSchema>& schemas) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return;
  const lmdb::ReadOnlyFile opened(file.string());
  MDB_txn* const txn = opened.txn();
  MDB_dbi meta = 0;
  const int metaRc = mdb_dbi_open(txn, "_meta", 0, &meta);
  if (metaRc == MDB_NOTFOUND) return;  // a file no database was opened on
  lmdb::check(metaRc, "Opening the database metadata");

  EmbeddedOffsets embedded;
  for (const CollectionSchema& s : schemas) {
    for (const EmbeddedSchema& e : s.embeddedSchemas) {
      if (embedded.find(e.name)) continue;
      embedded.set(e.name, storedTable(txn, meta, "layout/e/" + e.name, e.properties, e.name));
    }
  }
  for (const CollectionSchema& s : schemas) {
    if (!s.codec) continue;
    MDB_dbi objects = 0;
    const int rc = mdb_dbi_open(txn, ("c/" + s.name).c_str(), 0, &objects);
    if (rc == MDB_NOTFOUND) continue;  // a collection the file does not hold yet
    lmdb::check(rc, "Opening", s.name);
    const OffsetsTable table = storedTable(txn, meta, "layout/c/" + s.name, s.properties, s.name);
    // Objects kept at their places in an index's order: the table holds the places.
    const bool placed = lmdb::metaGet(txn, meta, "held/" + s.name).has_value();
    MDB_dbi places = 0;
    if (placed) lmdb::check(mdb_dbi_open(txn, ("o/" + s.name).c_str(), 0, &places), "Opening", s.name);
    lmdb::Cursor cursor(txn, objects);
    MDB_val k, v;
    for (bool ok = cursor.get(k, v, MDB_FIRST); ok; ok = cursor.get(k, v, MDB_NEXT)) {
      const std::int64_t id = lmdb::idFromKey(k);
      MDB_val bytes = v;
      if (placed) {
        MDB_val place = v;
        const int found = mdb_get(txn, places, &place, &bytes);
        if (found == MDB_NOTFOUND) {
          throw ObjectDbError("Record " + std::to_string(id) + " of \"" + s.name +
                              "\" is missing from its place");
        }
        lmdb::check(found, "Reading", s.name);
      }
      try {
        s.codec->decode(id, RecordReader::ownBytes(lmdb::bytesOf(bytes)), table, embedded);
      } catch (const RangeError& e) {
        throw RecordDecodeError(s.name, id, e.what());
      } catch (const FormatError& e) {
        throw RecordDecodeError(s.name, id, e.what());
      }
    }
  }
}

}  // namespace zelvora::objectdb
