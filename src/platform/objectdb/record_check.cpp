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

// The insert into leftOut_ tells a first report from a repeat: a repeat returns before the log and
// the callback, however often the record is read.
void ObjectDb::leaveOut(const std::string& collection, std::int64_t id, const std::string& reason) {
  if (!leftOut_.emplace(collection, id).second) return;
  logError("Record " + std::to_string(id) + " of \"" + collection + "\" left out: " + reason);
  if (unreadable_) unreadable_(collection, id);
}

// Has its own set, so a record already reported by leaveOut is still reported here for its unsent
// change.
void ObjectDb::leaveOutChange(const std::string& collection, std::int64_t id) {
  if (!changesLeftOut_.emplace(collection, id).second) return;
  logError("The change not yet sent of record " + std::to_string(id) + " of \"" + collection +
           "\" cannot be read: its bytes are kept aside until sign-out, it is not sent");
  if (unsentUnread_) unsentUnread_(collection, id);
}

// The count stands for marks and not for one record, so the callback gets a fixed name and id 0.
// No set holds back a repeated call.
void ObjectDb::leaveOutMarks(std::size_t count) {
  logError(std::to_string(count) + " mark(s) of changes not yet sent cannot be read: kept aside "
           "until sign-out, their records are not sent and give way to the server's copy");
  if (unsentUnread_) unsentUnread_("PendingChange", 0);
}

// MDB_SET_RANGE stops at the first key at or after the prefix. Keys are sorted, so if that one
// does not start with the prefix, none does. A single proof is enough for true.
bool holdsProofs(MDB_txn* txn, MDB_dbi meta) {
  lmdb::Cursor cur(txn, meta);
  MDB_val k = lmdb::val(kProofPrefix), v;
  if (!cur.get(k, v, MDB_SET_RANGE)) return false;
  return std::string_view(static_cast<const char*>(k.mv_data), k.mv_size).starts_with(kProofPrefix);
}

// Gathers what proveDescription needs to judge one description: the stored bytes, their own proof,
// whether the database holds proofs at all, and proofs left without a description. It only reads;
// putMended writes a mended result back.
ProvenDescription provenMeta(MDB_txn* txn, MDB_dbi meta, const std::string& key) {
  const std::optional<std::string_view> stored = lmdb::metaGet(txn, meta, key);
  const std::optional<std::string_view> proof = lmdb::metaGet(txn, meta, proofKey(key));
  const bool proven = proof || holdsProofs(txn, meta);
  // Proofs whose description is missing: a proof under a damaged name is among them.
  std::vector<std::string_view> strays;
  if (stored && !proof && proven) {
    lmdb::Cursor cur(txn, meta);
    MDB_val k = lmdb::val(kProofPrefix), v;
    for (bool ok = cur.get(k, v, MDB_SET_RANGE); ok; ok = cur.get(k, v, MDB_NEXT)) {
      const std::string_view name(static_cast<const char*>(k.mv_data), k.mv_size);
      if (!name.starts_with(kProofPrefix)) break;
      // Without the prefix, the name is the key of the description the proof belongs to. If that
      // key exists, the proof is no stray. The views gathered point into LMDB's memory and hold
      // only until the transaction ends or writes.
      if (lmdb::metaGet(txn, meta, name.substr(kProofPrefix.size()))) continue;
      strays.emplace_back(static_cast<const char*>(v.mv_data), v.mv_size);
    }
  }
  return proveDescription(key, stored, proof, proven, strays);
}

// Both writes go into the caller's transaction, so a description and its new proof are committed
// together or not at all.
void putDescription(MDB_txn* txn, MDB_dbi meta, const std::string& key, std::string_view bytes,
                    bool proven) {
  lmdb::metaPut(txn, meta, key, bytes);
  if (proven) lmdb::metaPut(txn, meta, proofKey(key), proofOf(key, bytes));
}

// Returns whether anything was written. A mended description and one that only needs its proof
// again take the same path: bytes and proof are both put, and only the log tells them apart.
bool putMended(MDB_txn* txn, MDB_dbi meta, const std::string& key, const ProvenDescription& d) {
  if (!d.bytes || (!d.mended && !d.reproof)) return false;
  putDescription(txn, meta, key, *d.bytes, true);
  logError("The stored description \"" + key + "\" " +
           (d.mended ? "failed its proof: written again from the proof's copy"
                     : "had its proof damaged or misplaced: its proof written again"));
  return true;
}

// A missing format is returned as it is, for the caller to judge. The unproven case is tested
// before the unknown one, so that a damaged value gives a CatalogueError and is not taken for
// another program's format.
ProvenDescription provenFormat(MDB_txn* txn, MDB_dbi meta) {
  ProvenDescription format = provenMeta(txn, meta, "format");
  if (!format.bytes || *format.bytes == kStoreFormat) return format;
  if (format.unproven) {
    throw CatalogueError("The database's format value is damaged, and has no proof to mend it from");
  }
  throw ObjectDbError("The database file has an unknown format");
}

// Gives a database its first proofs. One proof anywhere stops it, so a description that has lost
// its proof later does not get a new one made from bytes that nothing vouches for.
bool proveDescriptions(MDB_txn* txn, MDB_dbi meta) {
  if (holdsProofs(txn, meta)) return false;
  // Copies, not views: a write may invalidate what LMDB handed out, so the reading and its cursor
  // end before the first proof is put.
  std::vector<std::pair<std::string, std::string>> described;
  if (const auto format = lmdb::metaGet(txn, meta, "format")) {
    described.emplace_back("format", std::string(*format));
  }
  {
    lmdb::Cursor cur(txn, meta);
    const std::string_view prefix = "layout/";
    MDB_val k = lmdb::val(prefix), v;
    for (bool ok = cur.get(k, v, MDB_SET_RANGE); ok; ok = cur.get(k, v, MDB_NEXT)) {
      const std::string_view name(static_cast<const char*>(k.mv_data), k.mv_size);
      if (!name.starts_with(prefix)) break;
      described.emplace_back(name, std::string(static_cast<const char*>(v.mv_data), v.mv_size));
    }
  }
  if (described.empty()) return false;
  for (const auto& [key, bytes] : described) {
    lmdb::metaPut(txn, meta, proofKey(key), proofOf(key, bytes));
  }
  logLine("The database's descriptions were given their proofs (" +
          std::to_string(described.size()) + ")");
  return true;
}

// The slots of a type as the file lays them out, as its proof gives them; what the file does not
// know yet gets slots after its own, which no stored object reaches.
OffsetsTable storedTable(MDB_txn* txn, MDB_dbi meta, const std::string& key,
                         const std::vector<PropertySchema>& properties, const std::string& type) {
  TypeLayout layout = TypeLayout::decode(provenMeta(txn, meta, key).bytes.value_or(""));
  std::vector<std::uint32_t> slots = layout.assign(properties, type);
  return OffsetsTable(std::move(slots), layout.staticSize());
}

// True only for a file that has a format and no proofs. A missing file or metadata table gives
// false, and so does a failed read, which is logged and not thrown.
bool ObjectDb::describedWithoutProofs(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return false;
  const auto unproven = [](MDB_txn* txn) {
    MDB_dbi meta = 0;
    if (mdb_dbi_open(txn, "_meta", 0, &meta) != MDB_SUCCESS) return false;
    return lmdb::metaGet(txn, meta, "format").has_value() && !holdsProofs(txn, meta);
  };
  try {
    // An environment already open is tried first, because LMDB must not open the same file twice
    // in one process.
    if (const auto shared = lmdb::ReadOnlyFile::shared(file.string())) {
      return unproven(shared->txn());
    }
    const lmdb::ReadOnlyFile opened(file.string());
    return unproven(opened.txn());
  } catch (const std::exception& error) {
    logError(std::string("Whether the database's descriptions carry proofs cannot be read: ") +
             error.what());
    return false;
  }
}

// Returns the schemas whose layouts can be read, in their given order. With three collections and
// a damaged layout in the second, the first and third come back. A damaged embedded layout drops
// each collection that lists it.
std::vector<CollectionSchema> ObjectDb::provenSchemas(const std::filesystem::path& file,
                                                      const std::vector<CollectionSchema>& schemas) {
  const auto proven = [&](MDB_txn* txn) {
    MDB_dbi meta = 0;
    if (mdb_dbi_open(txn, "_meta", 0, &meta) != MDB_SUCCESS) return schemas;
    // Outside the try below: a bad format ends the whole call, while a bad layout costs only its
    // collection.
    provenFormat(txn, meta);
    std::vector<CollectionSchema> out;
    for (const CollectionSchema& s : schemas) {
      try {
        provenMeta(txn, meta, "layout/c/" + s.name);
        for (const EmbeddedSchema& e : s.embeddedSchemas) provenMeta(txn, meta, "layout/e/" + e.name);
        out.push_back(s);
      } catch (const CatalogueError& error) {
        logError(std::string("\"") + s.name + "\" is not read: " + error.what());
      }
    }
    return out;
  };
  if (const auto shared = lmdb::ReadOnlyFile::shared(file.string())) return proven(shared->txn());
  const lmdb::ReadOnlyFile opened(file.string());
  return proven(opened.txn());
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

// Proves the format and layouts first, then goes through the records, since records can only be
// decoded with slots that are right. A record that does not decode ends the check at once; wrong
// entries are thrown after the last collection.
void ObjectDb::checkRecordsIn(MDB_txn* txn, const std::vector<CollectionSchema>& schemas,
                              const std::vector<std::string>& unread,
                              const std::vector<std::string>& salvaged) {
  // A source of records missing beyond what the open names again is damage.
  catalogueRenames(txn, schemas);
  MDB_dbi meta = 0;
  const int metaRc = mdb_dbi_open(txn, "_meta", 0, &meta);
  if (metaRc == MDB_NOTFOUND) return;  // a file no database was opened on
  lmdb::check(metaRc, "Opening the database metadata");
  // The descriptions are read only where their proofs hold, or mend them. A proven format of
  // another program is no damage: nothing of it is read as this program's.
  try {
    provenFormat(txn, meta);
  } catch (const CatalogueError&) {
    throw;
  } catch (const ObjectDbError& error) {
    logLine(std::string("Store check: ") + error.what());
    return;
  }

  // The collections as the file holds them, read through a database that opens nothing. Every
  // layout the open reads is proven here, also where its records are not read.
  ObjectDb shell{Options{}};
  // The results are dropped: the call is made for the CatalogueError it throws on a layout that
  // cannot be proven.
  for (const CollectionSchema& s : schemas) provenMeta(txn, meta, "layout/c/" + s.name);
  for (const CollectionSchema& s : schemas) {
    for (const EmbeddedSchema& e : s.embeddedSchemas) {
      // Collections may share an embedded type, whose table is then built once. All tables are set
      // before the first core reads through the shell, as a later insert could move them.
      if (shell.embeddedOffsets_.find(e.name)) continue;
      shell.embeddedOffsets_.set(
          e.name, storedTable(txn, meta, "layout/e/" + e.name, e.properties, e.name));
    }
  }
  // Holds back the first mismatch so that an undecodable record further on takes precedence. If
  // the first collection has 3 wrong entries and the second a record that does not decode, the
  // error names the second; otherwise it names the first with its count of 3.
  std::optional<EntriesMismatchError> mismatch;
  for (const CollectionSchema& s : schemas) {
    if (!s.codec) continue;
    const auto inSalvaged = [&](const std::string& db) {
      return std::find(salvaged.begin(), salvaged.end(), db) != salvaged.end();
    };
    // Either of the collection's two databases among the salvaged ones is enough to skip its entry
    // check; its layouts were proven above all the same.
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
