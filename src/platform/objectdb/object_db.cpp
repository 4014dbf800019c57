#include "platform/objectdb/object_db.h"

#include <lmdb.h>
#include <xxhash.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <system_error>
#include <utility>

#include "core/log.h"
#include "core/private_files.h"
#include "platform/objectdb/disk_error.h"
#include "platform/objectdb/collection_internal.h"
#include "platform/objectdb/file_check.h"
#include "platform/objectdb/lmdb_support.h"
#include "platform/objectdb/record_reader.h"
#include "platform/objectdb/type_layout.h"

namespace zelvora::objectdb {

namespace {

constexpr std::size_t kKeepArea = 4u << 20;
constexpr std::size_t kHugePage = 2u << 20;

void checkProperties(const std::string& type, const std::vector<PropertySchema>& props) {
  for (std::size_t i = 1; i < props.size(); ++i) {
    if (!(props[i - 1].name < props[i].name)) {
      throw ObjectDbError("Properties of \"" + type +
                          "\" must be sorted by name, each name once: \"" + props[i].name + "\"");
    }
  }
}

void checkId(const std::string& name, std::int64_t& id) {
  const std::int64_t want = schemaId(name);
  if (id == 0) id = want;
  if (id != want) throw ObjectDbError("Schema id of \"" + name + "\" is not the hash of its name");
}

bool sameProperties(const std::vector<PropertySchema>& a, const std::vector<PropertySchema>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].name != b[i].name || a[i].type != b[i].type || a[i].target != b[i].target) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::int64_t schemaId(std::string_view name) {
  return std::int64_t(XXH3_64bits(name.data(), name.size()));
}

ObjectDbError unknownPropertyError(int propertyId) {
  return ObjectDbError("Unknown property with id " + std::to_string(propertyId));
}

namespace {

// LMDB writes its lock file through a memory map of a file it only sizes: on a full disk the
// first write to a missing page ends the process with SIGBUS. Its pages are taken before LMDB
// maps it, so a full disk is an error instead. The size is LMDB's for its number of reader
// slots (one cache line each, after two lines of header), in whole pages.
void reserveLockFile(MDB_env* env, const std::string& lockPath, mode_t mode) {
  unsigned readers = 0;
  lmdb::check(mdb_env_get_maxreaders(env, &readers), "Setting up the database");
  constexpr off_t kLine = 64;
  constexpr off_t kPage = 4096;
  const off_t bytes = ((off_t(readers) + 2) * kLine + kPage - 1) / kPage * kPage;
  const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) lmdb::fail(errno, "Opening", lockPath);
  const int rc = posix_fallocate(fd, 0, bytes);
  ::close(fd);
  if (rc != 0) lmdb::fail(rc, "Reserving", lockPath);
}

// What a walk found to repair in a file, by the file: damaged databases that the records rebuild,
// and databases of records whose nodes the open reads afresh. The next open of that file in this
// process repairs them. Never destroyed: the walk may run on a thread of its own.
struct Repairs {
  std::set<std::string> drop;
  std::set<std::string> salvage;
};

std::mutex& repairsMutex() {
  static auto* m = new std::mutex;
  return *m;
}

std::map<std::string, Repairs>& repairsByFile() {
  static auto* files = new std::map<std::string, Repairs>;
  return *files;
}

void noteRepairs(const std::filesystem::path& file, const FilePages& pages) {
  if (pages.toRebuild.empty() && pages.toSalvage.empty()) return;
  const std::string key = storeKey(file);
  const std::lock_guard lock(repairsMutex());
  Repairs& repairs = repairsByFile()[key];
  repairs.drop.insert(pages.toRebuild.begin(), pages.toRebuild.end());
  repairs.salvage.insert(pages.toSalvage.begin(), pages.toSalvage.end());
}

Repairs takeRepairs(const std::filesystem::path& file) {
  const std::string key = storeKey(file);
  const std::lock_guard lock(repairsMutex());
  const auto it = repairsByFile().find(key);
  if (it == repairsByFile().end()) return {};
  Repairs repairs = std::move(it->second);
  repairsByFile().erase(it);
  return repairs;
}

// A file shorter than the pages its newest meta page counts (cut short by a copy or a
// truncation) would end the process with SIGBUS at the first read of a missing page: it is
// refused before any page is read. LMDB writes a commit's pages before the meta page naming
// them, so a writer killed at any point, or a lost meta page write, never leaves a page in use
// past the end; pages a commit counted but freed before writing them may be, and are never
// read: such a file is read whole first, and refused only when a page in use is missing.
void checkFileHoldsItsPages(MDB_env* env, const std::string& path) {
  MDB_envinfo info{};
  MDB_stat stat{};
  lmdb::check(mdb_env_info(env, &info), "Reading", path);
  lmdb::check(mdb_env_stat(env, &stat), "Reading", path);
  int fd = -1;
  lmdb::check(mdb_env_get_fd(env, &fd), "Reading", path);
  struct stat file {};
  if (::fstat(fd, &file) != 0) lmdb::fail(errno, "Reading", path);
  const auto needed = (static_cast<unsigned long long>(info.me_last_pgno) + 1) * stat.ms_psize;
  const auto held = static_cast<unsigned long long>(file.st_size);
  if (held < needed) noteRepairs(path, checkFilePages(path));
}

// LMDB's flag of a database's record in the main database: given to mdb_cursor_del, the record
// alone goes, none of the database's pages read.
constexpr unsigned kDatabaseRecord = 0x02;

// The metadata key of the definition of index database `name`; empty for another database.
std::string definitionKey(const std::string& name) {
  if (name.starts_with("i/")) return "index/" + name.substr(2);
  if (name.starts_with("x/")) return "composite/" + name.substr(2);
  return {};
}

// The names of the main database's records: every one names a database.
std::set<std::string> databaseNames(MDB_txn* txn) {
  MDB_dbi main = 0;
  lmdb::check(mdb_dbi_open(txn, nullptr, 0, &main), "Opening the database");
  std::set<std::string> names;
  lmdb::Cursor cur(txn, main);
  MDB_val k, v;
  for (bool ok = cur.get(k, v, MDB_FIRST); ok; ok = cur.get(k, v, MDB_NEXT)) {
    names.emplace(static_cast<const char*>(k.mv_data), k.mv_size);
  }
  return names;
}

// The metadata database under another name: it says its format.
bool holdsFormat(MDB_txn* txn, const std::string& name) {
  MDB_dbi dbi = 0;
  if (mdb_dbi_open(txn, name.c_str(), 0, &dbi) != MDB_SUCCESS) return false;
  MDB_val k = lmdb::val(std::string_view("format")), v;
  return mdb_get(txn, dbi, &k, &v) == MDB_SUCCESS &&
         std::string_view(static_cast<const char*>(v.mv_data), v.mv_size) == kStoreFormat;
}

// The collection a database name belongs to ("c/X", "o/X", "i/X/…", "x/X/…"); empty for another.
std::string collectionOf(std::string_view name) {
  constexpr std::string_view kKinds = "coix";
  if (name.size() < 3 || name[1] != '/' || kKinds.find(name[0]) == std::string_view::npos) {
    return {};
  }
  const std::size_t slash = name.find('/', 2);
  const bool whole = slash == std::string_view::npos;
  if ((name[0] == 'c' || name[0] == 'o') != whole) return {};
  return std::string(name.substr(2, whole ? std::string_view::npos : slash - 2));
}

}  // namespace

std::vector<std::pair<std::string, std::string>> catalogueRenames(
    MDB_txn* txn, const std::vector<CollectionSchema>& schemas) {
  const std::set<std::string> names = databaseNames(txn);
  if (names.empty()) return {};  // a new file
  std::set<std::string> collections;
  for (const CollectionSchema& s : schemas) collections.insert(s.name);
  // The sources the file held and no longer names: the metadata; the objects of a collection
  // at their places ("held/"); those of one under their ids, which it laid out ("layout/c/").
  std::vector<std::string> missing;
  MDB_dbi meta = 0;
  const bool hasMeta = names.contains("_meta");
  if (!hasMeta) {
    missing.emplace_back("_meta");
  } else {
    lmdb::check(mdb_dbi_open(txn, "_meta", 0, &meta), "Opening the database metadata");
    for (const std::string& c : collections) {
      const bool held = lmdb::metaGet(txn, meta, "held/" + c).has_value();
      const bool laidOut = lmdb::metaGet(txn, meta, "layout/c/" + c).has_value();
      if (held && !names.contains("o/" + c)) missing.push_back("o/" + c);
      if (laidOut && !held && !names.contains("c/" + c)) missing.push_back("c/" + c);
    }
  }
  if (missing.empty()) return {};
  // Names the program does not give that hold entries: a collection neither opened nor ever
  // laid out in this file, or no name of the program's form.
  std::vector<std::string> unexpected;
  for (const std::string& name : names) {
    if (name == "_meta") continue;
    const std::string collection = collectionOf(name);
    const bool known = !collection.empty() &&
                       (collections.contains(collection) ||
                        (hasMeta && lmdb::metaGet(txn, meta, "layout/c/" + collection)));
    if (!known && lmdb::holdsEntries(txn, name)) unexpected.push_back(name);
  }
  // Each missing source named one bit off (the metadata: under a name that says its format), by
  // a name no other one could be: that name is its own. Anything else is refused.
  std::vector<std::pair<std::string, std::string>> renames;
  for (const std::string& want : missing) {
    std::vector<std::string> near;
    for (const std::string& name : unexpected) {
      if (oneBitApart(name, want)) near.push_back(name);
    }
    if (near.empty() && want == "_meta") {
      for (const std::string& name : unexpected) {
        if (holdsFormat(txn, name)) near.push_back(name);
      }
    }
    if (near.size() != 1) {
      throw CatalogueError("The database \"" + want + "\" is missing from the file" +
                           (unexpected.empty() ? std::string()
                                               : ", beside \"" + unexpected.front() + "\"") +
                           ": its records cannot be told for certain");
    }
    std::erase(unexpected, near.front());
    renames.emplace_back(near.front(), want);
  }
  return renames;
}

namespace {

// Moves the entries of each database named one bit off under the name that is its own.
std::vector<std::string> renameDatabases(
    MDB_txn* t, const std::vector<std::pair<std::string, std::string>>& renames) {
  std::vector<std::string> collections;
  for (const auto& [from, to] : renames) {
    MDB_dbi source = 0, target = 0;
    unsigned flags = 0;
    lmdb::check(mdb_dbi_open(t, from.c_str(), 0, &source), "Opening", from);
    lmdb::check(mdb_dbi_flags(t, source, &flags), "Opening", from);
    lmdb::check(mdb_dbi_open(t, to.c_str(), flags | MDB_CREATE, &target), "Opening", to);
    if (to.starts_with("c/")) {
      lmdb::check(mdb_set_compare(t, target, &lmdb::compareIdKeys), "Opening", to);
    }
    {
      lmdb::Cursor entries(t, source);
      MDB_val k, v;
      for (bool ok = entries.get(k, v, MDB_FIRST); ok; ok = entries.get(k, v, MDB_NEXT)) {
        MDB_val key = k, value = v;
        lmdb::check(mdb_put(t, target, &key, &value, 0), "Writing", to);
      }
    }
    lmdb::check(mdb_drop(t, source, 1), "Dropping", from);
    logError("The database \"" + to + "\" was named \"" + from + "\" in the file: named again");
    if (const std::string c = collectionOf(to); !c.empty()) collections.push_back(c);
  }
  return collections;
}

}  // namespace

std::vector<std::string> ObjectDb::checkFile(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return {};
  const auto noted = [&](const FilePages& pages) {
    noteRepairs(file, pages);
    std::vector<std::string> names = pages.toRebuild;
    names.insert(names.end(), pages.toSalvage.begin(), pages.toSalvage.end());
    names.insert(names.end(), pages.entriesOff.begin(), pages.entriesOff.end());
    return names;
  };
  // Open in another process: the commit a read transaction holds. Else the file as it lies, with
  // nothing opened; where another process opened it and wrote while it was read, a failure is
  // read again through a held commit, whose verdict stands.
  if (openElsewhere(file)) {
    if (const auto shared = lmdb::ReadOnlyFile::shared(file.string())) {
      return noted(checkHeldCommit(file, shared->txn()));
    }
  }
  try {
    return noted(checkFilePages(file));
  } catch (const ReadOnlyError&) {
    throw;
  } catch (const DiskFullError&) {
    throw;
  } catch (const ObjectDbError&) {
    const auto shared = lmdb::ReadOnlyFile::shared(file.string());
    if (!shared) throw;
    return noted(checkHeldCommit(file, shared->txn()));
  }
}

void ObjectDb::checkStore(const std::filesystem::path& file,
                          const std::vector<CollectionSchema>& schemas,
                          std::vector<std::string>* toRebuild) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return;
  const auto records = [&](const FilePages& pages, MDB_txn* txn) {
    if (toRebuild) {
      *toRebuild = pages.toRebuild;
      toRebuild->insert(toRebuild->end(), pages.toSalvage.begin(), pages.toSalvage.end());
    }
    checkRecordsIn(txn, schemas, pages.toRebuild, pages.toSalvage);
  };
  // Pages and records of one commit, held from reuse until both are read.
  if (const auto shared = lmdb::ReadOnlyFile::shared(file.string())) {
    records(checkHeldCommit(file, shared->txn()), shared->txn());
    return;
  }
  const FilePages pages = checkFilePages(file);
  const lmdb::ReadOnlyFile opened(file.string());
  records(pages, opened.txn());
}

std::size_t ObjectDb::storedCount(const std::filesystem::path& file, const std::string& name) {
  const lmdb::ReadOnlyFile opened(file.string());
  MDB_dbi dbi = 0;
  const int rc = mdb_dbi_open(opened.txn(), ("c/" + name).c_str(), 0, &dbi);
  if (rc == MDB_NOTFOUND) return 0;
  lmdb::check(rc, "Opening", name);
  MDB_stat stat{};
  lmdb::check(mdb_stat(opened.txn(), dbi, &stat), "Counting", name);
  return stat.ms_entries;
}

std::optional<std::size_t> ObjectDb::provenCount(const std::filesystem::path& file,
                                                 const std::string& name) {
  std::string record;
  {
    const lmdb::ReadOnlyFile opened(file.string());
    MDB_dbi main = 0;
    lmdb::check(mdb_dbi_open(opened.txn(), nullptr, 0, &main), "Opening the database");
    const std::string db = "c/" + name;
    MDB_val k = lmdb::val(db), v;
    const int rc = mdb_get(opened.txn(), main, &k, &v);
    if (rc == MDB_NOTFOUND) {
      // A table the file laid out and no longer names, or a file without its metadata: its count
      // cannot be told.
      MDB_dbi meta = 0;
      const int metaRc = mdb_dbi_open(opened.txn(), "_meta", 0, &meta);
      if (metaRc == MDB_NOTFOUND) {
        if (databaseNames(opened.txn()).empty()) return 0;
        return std::nullopt;
      }
      lmdb::check(metaRc, "Opening the database metadata");
      if (lmdb::metaGet(opened.txn(), meta, "layout/c/" + name)) return std::nullopt;
      return 0;
    }
    lmdb::check(rc, "Reading", name);
    record.assign(static_cast<const char*>(v.mv_data), v.mv_size);
  }
  const std::optional<std::uint64_t> entries = wholeTreeEntries(file, record);
  if (!entries) return std::nullopt;
  return std::size_t(*entries);
}

std::unique_ptr<ObjectDb> ObjectDb::open(const Options& options,
                                         std::vector<CollectionSchema> schemas) {
  std::unique_ptr<ObjectDb> db(new ObjectDb(options));
  std::error_code ec;
  if (!std::filesystem::is_directory(options.directory, ec) &&
      !makePrivateDirectory(options.directory)) {
    lmdb::fail(errno, "Creating", options.directory.string());
  }
  db->maxDbs_ = 1;
  for (const CollectionSchema& s : schemas) {
    db->maxDbs_ += 1 + s.indexes.size() + s.compositeIndexes.size();
  }
  db->openEnvironment();
  Repairs repairs = takeRepairs(db->filePath());
  // A source named one bit off is named again before anything reads the file by its names: the
  // metadata first, then what it tells. A source missing otherwise refuses the file.
  db->write([&](WriteTxn& txn) {
    for (int pass = 0; pass < 2; ++pass) {
      const auto renames = catalogueRenames(txn.handle(), schemas);
      if (renames.empty()) break;
      for (const std::string& c : renameDatabases(txn.handle(), renames)) db->noteRepaired(c);
      for (const auto& [from, to] : renames) {
        for (std::set<std::string>* names : {&repairs.drop, &repairs.salvage}) {
          if (names->erase(from)) names->insert(to);
        }
      }
    }
  });
  db->salvage({repairs.salvage.begin(), repairs.salvage.end()}, schemas);
  db->dropUnread({repairs.drop.begin(), repairs.drop.end()});
  // What was kept aside leaves entries leading nowhere: the entries of each collection written
  // afresh are rebuilt from its records, once, as it is set up (CollectionCore::settleObjects).
  for (const std::string& name : repairs.salvage) {
    if (name.starts_with("o/") || name.starts_with("c/")) {
      db->salvagedAtOpen_.insert(name.substr(2));
    }
  }
  db->setUp(std::move(schemas));
  db->salvagedAtOpen_.clear();
  return db;
}

void ObjectDb::dropUnread(const std::vector<std::string>& names) {
  if (names.empty()) return;
  write([&](WriteTxn& txn) {
    MDB_txn* t = txn.handle();
    MDB_dbi main = 0;
    lmdb::check(mdb_dbi_open(t, nullptr, 0, &main), "Opening the database");
    MDB_dbi meta = 0;
    const int metaRc = mdb_dbi_open(t, "_meta", 0, &meta);
    if (metaRc != MDB_NOTFOUND) lmdb::check(metaRc, "Opening the database metadata");
    lmdb::Cursor records(t, main);
    for (const std::string& name : names) {
      MDB_val k = lmdb::val(name), v;
      if (!records.get(k, v, MDB_SET)) continue;
      lmdb::check(mdb_cursor_del(records.handle(), kDatabaseRecord), "Dropping", name);
      if (metaRc == MDB_SUCCESS && !definitionKey(name).empty()) {
        lmdb::metaDel(t, meta, definitionKey(name));
      }
      const std::size_t slash = name.find('/', 2);
      noteRepaired(name.substr(2, slash == std::string::npos ? std::string::npos : slash - 2));
      logError("The database \"" + name + "\" is damaged: rebuilt from the records");
    }
  });
}

namespace {

// Whether a salvaged record's bytes decode whole as an object of its collection, read with the
// layouts the file holds and every check of a reader of bytes from elsewhere. A collection the
// program does not know takes its records as they are.
class RecordJudge {
 public:
  RecordJudge(MDB_txn* txn, MDB_dbi meta, const std::vector<CollectionSchema>& schemas,
              const std::string& collection) {
    const auto schema = std::find_if(schemas.begin(), schemas.end(),
                                     [&](const CollectionSchema& s) { return s.name == collection; });
    if (schema == schemas.end() || !schema->codec) return;
    codec_ = schema->codec;
    offsets_ = storedTable(txn, meta, "layout/c/" + collection, schema->properties, collection);
    for (const EmbeddedSchema& e : schema->embeddedSchemas) {
      embedded_.set(e.name, storedTable(txn, meta, "layout/e/" + e.name, e.properties, e.name));
    }
  }

  // The key ends with the object's id.
  bool decodes(std::string_view key, std::string_view bytes) const {
    if (!codec_) return true;
    if (key.size() < 8) return false;
    const std::int64_t id =
        lmdb::idFromKey(MDB_val{8, const_cast<char*>(key.data() + key.size() - 8)});
    return !decodeFault(
        [&] { codec_->decode(id, RecordReader(bytes.data(), bytes.size()), offsets_, embedded_); });
  }

 private:
  std::shared_ptr<const detail::ErasedCodec> codec_;
  OffsetsTable offsets_;
  EmbeddedOffsets embedded_;
};

}  // namespace

void ObjectDb::salvage(const std::vector<std::string>& names,
                       const std::vector<CollectionSchema>& schemas) {
  if (names.empty()) return;
  write([&](WriteTxn& txn) {
    MDB_txn* t = txn.handle();
    MDB_dbi main = 0;
    lmdb::check(mdb_dbi_open(t, nullptr, 0, &main), "Opening the database");
    MDB_dbi meta = 0;
    lmdb::check(mdb_dbi_open(t, "_meta", MDB_CREATE, &meta), "Opening the database metadata");
    for (const std::string& name : names) {
      // The damaged tree's record goes, its pages unread by LMDB (they stay unused until a
      // compaction leaves them behind); a new tree takes what they hold.
      std::string record;
      {
        lmdb::Cursor records(t, main);
        MDB_val k = lmdb::val(name), v;
        if (!records.get(k, v, MDB_SET)) continue;
        record.assign(static_cast<const char*>(v.mv_data), v.mv_size);
        lmdb::check(mdb_cursor_del(records.handle(), kDatabaseRecord), "Dropping", name);
      }
      MDB_dbi dbi = 0;
      lmdb::check(mdb_dbi_open(t, name.c_str(), MDB_CREATE, &dbi), "Opening", name);
      if (name.starts_with("c/")) {
        lmdb::check(mdb_set_compare(t, dbi, &lmdb::compareIdKeys), "Opening", name);
      }
      const std::string collection = name.substr(2);
      const RecordJudge judge(t, meta, schemas, collection);
      std::size_t kept = 0, mended = 0, aside = 0, claimedTwice = 0;
      salvageTree(filePath(), name, record, [&](const SalvagedNode& node) {
        std::string_view keep = node.aside;
        const bool read = node.how == Salvaged::whole || node.how == Salvaged::mended;
        if (read && !node.key.empty() && node.key.size() <= kLongestKey) {
          // Written only where its bytes decode whole: the first value that does.
          for (const std::string_view value : node.values) {
            if (!judge.decodes(node.key, value)) continue;
            MDB_val k = lmdb::val(node.key), v = lmdb::val(value);
            const int rc = mdb_put(t, dbi, &k, &v, MDB_NOOVERWRITE);
            if (rc == MDB_SUCCESS) {
              ++(node.how == Salvaged::whole ? kept : mended);
              return;
            }
            if (rc != MDB_KEYEXIST) lmdb::check(rc, "Writing", name);
            keep = value;
            break;
          }
        }
        keepAside(t, meta, collection, node.key, keep);
        ++aside;
        if (node.how == Salvaged::claimedTwice) ++claimedTwice;
      });
      noteRepaired(collection);
      logError("The database \"" + name + "\" had damaged entries: written afresh with " +
               std::to_string(kept + mended) + " of them (" + std::to_string(mended) +
               " mended), " + std::to_string(aside) + " kept aside" +
               (claimedTwice ? " (" + std::to_string(claimedTwice) +
                                   " naming overflow pages claimed twice)"
                             : std::string()));
    }
  });
}

void ObjectDb::noteRepaired(const std::string& collection) {
  if (std::find(repaired_.begin(), repaired_.end(), collection) == repaired_.end()) {
    repaired_.push_back(collection);
  }
}

std::filesystem::path ObjectDb::filePath() const {
  return options_.directory / (options_.name + ".mdb");
}

void ObjectDb::openEnvironment() {
  lmdb::check(mdb_env_create(&env_), "Creating the database environment");
  bool noted = false;
  try {
    lmdb::check(mdb_env_set_maxdbs(env_, MDB_dbi(2 * maxDbs_ + 64)), "Setting up the database");
    lmdb::check(mdb_env_set_mapsize(env_, options_.maxSizeMiB << 20), "Setting up the database");
    unsigned flags = MDB_NOSUBDIR | MDB_NOTLS;
    if (options_.relaxedDurability) flags |= MDB_NOMETASYNC;
    const std::string path = filePath().string();
    // LMDB refuses a file with either meta page damaged, though the newest one may be whole.
    mendOlderMetaPage(filePath());
    // The file and its lock file are the user's alone.
    constexpr mode_t kMode = 0600;
    reserveLockFile(env_, path + "-lock", kMode);
    // Noted before LMDB opens it, so no read of this process opens it a second time meanwhile.
    noteOpened(filePath());
    noted = true;
    lmdb::check(mdb_env_open(env_, path.c_str(), flags, kMode), "Opening", path);
    checkFileHoldsItsPages(env_, path);
    // Reader slots left by a killed process would keep old pages from reuse.
    int dead = 0;
    lmdb::check(mdb_reader_check(env_, &dead), "Clearing stale readers");
  } catch (...) {
    mdb_env_close(env_);
    env_ = nullptr;
    if (noted) noteClosed(filePath());
    throw;
  }
}

void ObjectDb::compact() {
  if (!env_) throw ObjectDbError("Compacting a closed database");
  if (!openTxns_.empty()) throw ObjectDbError("Compacting needs every transaction ended");
  const std::filesystem::path file = filePath();
  const std::filesystem::path copy = file.string() + ".compact";
  ::unlink(copy.c_str());
  const int fd = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    throw ObjectDbError("Compacting " + file.string() + ": " +
                        std::generic_category().message(errno));
  }
  // Only the pages in use are copied: freed pages, which still hold what was
  // removed, stay behind.
  int rc = mdb_env_copyfd2(env_, fd, MDB_CP_COMPACT);
  if (rc == MDB_SUCCESS && ::fsync(fd) != 0) rc = errno;
  ::close(fd);
  if (rc == MDB_INCOMPATIBLE) {
    // LMDB's copy counts every page as in use or free; a database dropped unread by the mend
    // left pages that are neither. Its entries are copied instead.
    logLine("Compacting " + file.string() + " entry by entry");
    rc = copyByEntries(copy);
  }
  if (rc != MDB_SUCCESS) {
    ::unlink(copy.c_str());
    lmdb::check(rc, "Compacting", file.string());
  }
  dropSpareRead();
  mdb_env_close(env_);
  env_ = nullptr;
  noteClosed(file);
  const int renamed = ::rename(copy.c_str(), file.c_str()) == 0 ? 0 : errno;
  if (renamed != 0) ::unlink(copy.c_str());
  // The same file name again: the copy, or the old file when it could not replace it.
  openEnvironment();
  reattach();
  if (renamed != 0) {
    throw ObjectDbError("Compacting " + file.string() + ": " +
                        std::generic_category().message(renamed));
  }
}

int ObjectDb::copyByEntries(const std::filesystem::path& copy) {
  ::unlink(copy.c_str());
  MDB_env* to = nullptr;
  MDB_txn* from = nullptr;
  MDB_txn* out = nullptr;
  int rc = mdb_env_create(&to);
  // Every step in turn, until one fails.
  const auto step = [&rc](int result) {
    if (rc == MDB_SUCCESS) rc = result;
    return rc == MDB_SUCCESS;
  };
  step(mdb_txn_begin(env_, nullptr, MDB_RDONLY, &from));
  MDB_dbi main = 0;
  MDB_stat names{};
  step(mdb_dbi_open(from, nullptr, 0, &main)) && step(mdb_stat(from, main, &names));
  step(mdb_env_set_maxdbs(to, MDB_dbi(names.ms_entries + 2)));
  step(mdb_env_set_mapsize(to, options_.maxSizeMiB << 20));
  // Nobody else opens the copy: no lock file beside it.
  step(mdb_env_open(to, copy.c_str(), MDB_NOSUBDIR | MDB_NOLOCK | MDB_NOSYNC, 0600));
  step(mdb_txn_begin(to, nullptr, 0, &out));
  if (rc == MDB_SUCCESS) {
    try {
      lmdb::Cursor databases(from, main);
      MDB_val name, record;
      for (bool ok = databases.get(name, record, MDB_FIRST); ok && rc == MDB_SUCCESS;
           ok = databases.get(name, record, MDB_NEXT)) {
        const std::string dbName(static_cast<const char*>(name.mv_data), name.mv_size);
        // A database that does not open is never left out of the copy: the copy fails, and the
        // file stays as it is.
        MDB_dbi source = 0;
        if (!step(mdb_dbi_open(from, dbName.c_str(), 0, &source))) {
          logError("Compacting: the database \"" + dbName + "\" does not open");
          break;
        }
        unsigned flags = 0;
        MDB_dbi target = 0;
        if (!step(mdb_dbi_flags(from, source, &flags)) ||
            !step(mdb_dbi_open(out, dbName.c_str(), flags | MDB_CREATE, &target))) {
          break;
        }
        if (dbName.starts_with("c/")) step(mdb_set_compare(out, target, &lmdb::compareIdKeys));
        // In the order read, so appended; an entry out of order (none in a whole file) is put.
        const unsigned append = (flags & MDB_DUPSORT) ? MDB_APPENDDUP : MDB_APPEND;
        lmdb::Cursor entries(from, source);
        lmdb::Cursor put(out, target);
        MDB_val k, v;
        for (bool more = entries.get(k, v, MDB_FIRST); more && rc == MDB_SUCCESS;
             more = entries.get(k, v, MDB_NEXT)) {
          int written = mdb_cursor_put(put.handle(), &k, &v, append);
          if (written == MDB_KEYEXIST) written = mdb_cursor_put(put.handle(), &k, &v, 0);
          step(written);
        }
      }
    } catch (const ObjectDbError&) {
      if (rc == MDB_SUCCESS) rc = MDB_CORRUPTED;
    }
  }
  if (out) {
    if (rc == MDB_SUCCESS) {
      step(mdb_txn_commit(out));
    } else {
      mdb_txn_abort(out);
    }
  }
  if (from) mdb_txn_abort(from);
  if (rc == MDB_SUCCESS) step(mdb_env_sync(to, 1));
  mdb_env_close(to);
  return rc;
}

void ObjectDb::reattach() {
  WriteTxn txn = beginWrite();
  lmdb::check(mdb_dbi_open(txn.handle(), "_meta", 0, &metaDbi_), "Opening the database metadata");
  for (auto& core : collections_) core->setUp(txn, metaDbi_);
  txn.commit();
}

void ObjectDb::setUp(std::vector<CollectionSchema> schemas) {
  WriteTxn txn = beginWrite();
  MDB_txn* t = txn.handle();
  MDB_dbi meta;
  lmdb::check(mdb_dbi_open(t, "_meta", MDB_CREATE, &meta), "Opening the database metadata");
  metaDbi_ = meta;
  // The format value and every layout are read only where their proofs hold, or mended from
  // them; a new file is written with its proofs, one of an earlier version gains them once its
  // check passed (mendEntries).
  bool fresh = false;
  {
    lmdb::Cursor any(t, meta);
    MDB_val k, v;
    fresh = !any.get(k, v, MDB_FIRST);
  }
  const ProvenDescription format = provenFormat(t, meta);
  if (!format.bytes) {
    putDescription(t, meta, "format", kStoreFormat, fresh || holdsProofs(t, meta));
  } else {
    putMended(t, meta, "format", format);
  }
  const bool proven = holdsProofs(t, meta);

  // Embedded types: one layout each for the whole database.
  std::vector<const EmbeddedSchema*> embedded;
  std::set<std::string> collectionNames;
  for (CollectionSchema& s : schemas) {
    checkId(s.name, s.id);
    checkProperties(s.name, s.properties);
    if (!collectionNames.insert(s.name).second) {
      throw ObjectDbError("Collection \"" + s.name + "\" given twice");
    }
    if (!s.codec) throw ObjectDbError("Collection \"" + s.name + "\" has no codec");
    for (EmbeddedSchema& e : s.embeddedSchemas) {
      checkId(e.name, e.id);
      checkProperties(e.name, e.properties);
      auto same = std::find_if(embedded.begin(), embedded.end(),
                               [&](const EmbeddedSchema* x) { return x->name == e.name; });
      if (same != embedded.end()) {
        if (!sameProperties((*same)->properties, e.properties)) {
          throw ObjectDbError("Embedded type \"" + e.name + "\" described two ways");
        }
        continue;
      }
      embedded.push_back(&e);
      const std::string key = "layout/e/" + e.name;
      const ProvenDescription stored = provenMeta(t, meta, key);
      TypeLayout layout = TypeLayout::decode(stored.bytes.value_or(""));
      putMended(t, meta, key, stored);
      auto slots = layout.assign(e.properties, e.name);
      if (layout.changed()) putDescription(t, meta, key, layout.encode(), proven);
      embeddedOffsets_.set(e.name, OffsetsTable(std::move(slots), layout.staticSize()));
    }
  }
  for (const EmbeddedSchema* e : embedded) {
    for (const PropertySchema& p : e->properties) {
      if ((p.type == StoredType::Object || p.type == StoredType::ObjectList) &&
          !embeddedOffsets_.find(p.target)) {
        throw ObjectDbError("Property \"" + p.name + "\" of \"" + e->name +
                            "\" names an embedded type that no collection lists: \"" + p.target +
                            "\"");
      }
    }
  }

  for (CollectionSchema& s : schemas) {
    auto core = std::make_unique<CollectionCore>(*this, std::move(s));
    core->setUp(txn, meta, options_.onIndexBuild);
    collections_.push_back(std::move(core));
  }
  txn.commit();
}

ObjectDb::~ObjectDb() { close(); }

void ObjectDb::close() {
  if (!env_) return;
  while (!openTxns_.empty()) openTxns_.back()->end(false);
  dropSpareRead();
  mdb_env_close(env_);
  env_ = nullptr;
  noteClosed(filePath());
  area_.reset();
  areaSize_ = 0;
}

void ObjectDb::dropSpareRead() {
  if (spareRead_) mdb_txn_abort(std::exchange(spareRead_, nullptr));
}

WriteTxn ObjectDb::beginWrite() { return WriteTxn(*this); }

ReadTxn ObjectDb::beginRead() { return ReadTxn(*this); }

void ObjectDb::txnOpened(Txn* txn) {
  openTxns_.push_back(txn);
  if (txn->isWrite()) activeWrite_ = static_cast<WriteTxn*>(txn);
}

void ObjectDb::txnMoved(Txn* from, Txn* to) {
  std::replace(openTxns_.begin(), openTxns_.end(), from, to);
  if (activeWrite_ == from) activeWrite_ = static_cast<WriteTxn*>(to);
}

void ObjectDb::txnEnded(Txn* txn) {
  openTxns_.erase(std::remove(openTxns_.begin(), openTxns_.end(), txn), openTxns_.end());
  if (activeWrite_ == txn) activeWrite_ = nullptr;
}

CollectionCore& ObjectDb::collectionCore(std::string_view name) {
  for (auto& c : collections_) {
    if (c->name() == name) return *c;
  }
  throw ObjectDbError("Collection \"" + std::string(name) + "\" is not open in this database");
}

CollectionCore& ObjectDb::collectionCore(std::type_index recordType) {
  for (auto& c : collections_) {
    if (c->schema().codec->recordType() == recordType) return *c;
  }
  throw ObjectDbError(std::string("No collection of records ") + recordType.name() +
                      " is open in this database");
}

std::uint64_t ObjectDb::sizeInBytes(const Txn& txn) const {
  std::uint64_t total = 0;
  for (const auto& c : collections_) total += c->sizeInBytes(txn, true);
  return total;
}

std::uint64_t ObjectDb::addCommitListener(CommitListener listener) {
  const std::uint64_t key = nextListener_++;
  listeners_.emplace_back(key, std::move(listener));
  return key;
}

void ObjectDb::removeCommitListener(std::uint64_t key) {
  std::erase_if(listeners_, [key](const auto& entry) { return entry.first == key; });
}

void ObjectDb::reportCommit(const Changes& changes) {
  // A listener may add or remove listeners: call the ones present now.
  const auto listeners = listeners_;
  for (const auto& [key, listener] : listeners) {
    if (listener) listener(changes);
  }
}

void ObjectDb::clearAll(WriteTxn& txn) {
  for (auto& c : collections_) c->clear(txn);
  clearSetAside(txn);
  // What was told of them goes with them.
  leftOut_.clear();
  changesLeftOut_.clear();
}

void ObjectDb::AreaFree::operator()(std::byte* p) const { std::free(p); }

std::byte* ObjectDb::writeArea(std::size_t bytes) {
  if (bytes > areaSize_) {
    std::size_t size = bytes;
    void* p = nullptr;
    if (bytes >= kHugePage && bytes <= SIZE_MAX - kHugePage) {
      // A large area in whole huge pages: it faults in by 2 MiB, not by 4 KiB.
      size = (bytes + kHugePage - 1) / kHugePage * kHugePage;
      p = std::aligned_alloc(kHugePage, size);
#ifdef MADV_HUGEPAGE
      if (p) madvise(p, size, MADV_HUGEPAGE);
#endif
    } else {
      p = std::malloc(bytes);
    }
    if (!p) throw std::bad_alloc();
    area_.reset(static_cast<std::byte*>(p));
    areaSize_ = size;
  }
  return area_.get();
}

void ObjectDb::releaseWriteArea() {
  if (areaSize_ > kKeepArea) {
    area_.reset();
    areaSize_ = 0;
  }
}

}  // namespace zelvora::objectdb
