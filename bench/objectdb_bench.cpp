// The object database against SQLite doing the same work in the same run:
// - PutAll10kEmpty: store 10,000 records into an empty collection in one
//   transaction (size estimates, one buffer, serialise; SQLite binds the same
//   bytes as a blob next to the columns it filters on);
// - PutAll10kReplace: store the same 10,000 records again, built anew as a
//   pull builds them (SQLite upserts and leaves a row whose bytes are equal);
// - PutAll10kUpdate: the 10,000 records again, each with a newer change date;
// - Query/<n>: over n records (10,000, 50,000 and 200,000), the records of one
//   structure that are not deleted, newest change first, built back into
//   records, in a warm loop;
// - QueryFresh/<n>: the same query, once per fresh process that opens the
//   existing store;
// - QueryPage/<n>, QueryPageFresh/<n>: the first page (50 records) of that
//   list: its cost should not grow with n;
// - ListOpen/<n>, ListOpenFresh/<n>: what a list page needs to open with its
//   rows built on demand: the ids and change times of the whole list, then
//   the records of the 50 rows a screen shows, each read by its id as the
//   list model reads it. SQLite selects the ids and change times over its
//   index (which covers them: no row of the table read), then reads and
//   decodes the same 50 blobs by id with one prepared statement.
// - CheckFile5k, CheckFile100k: ObjectDb::checkFile over a store of 5,000 and 100,000 records,
//   the file in the page cache, as every start runs it (no SQLite side);
// - CheckStore5k: the same, then every record decoded (ObjectDb::checkRecords), as a start's
//   check does (no SQLite side);
// - SalvageTree5k, SalvageTree100k: the salvage's read of the invoices' tree (salvageTree), every
//   leaf node given through its room, the file's other trees walked for the pages they claim, as
//   an open that writes a damaged records tree afresh reads it (no SQLite side).
// The SQLite side decodes a batch of results into a
// DecodeArena and each record in its place in the result (a page's room made
// once) as the object database's query does.
// Each pair ends with "ratio <name>: object database time / SQLite time"
// (below 1: the object database is faster) and its goal; then the file size
// after ten replacements of the same records against the first write.
//
// SQLite is tuned as an application would: WAL, synchronous=NORMAL, a page
// cache that holds the data set, the file mapped, temporary sorts in memory,
// the index a competent user gives the list query (structureId, deleteAt,
// updateAt DESC, id) and ANALYZE once the data is in. Durability: both survive a
// crash of the process at any point; a crash of the system may undo the last
// commits of either (SQLite syncs at checkpoints only; the object database
// syncs the data at each commit, not the meta page).
//
// The records are invoices with five item lines, spread over ten structures,
// one in seven deleted, through the invoices' own stored codec.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/date_time.h"
#include "domain/store/facture_schema.h"
#include "domain/store/record_codec.h"
#include "platform/objectdb/decode_arena.h"
#include "platform/objectdb/file_check.h"
#include "platform/objectdb/lmdb_support.h"
#include "platform/objectdb/object_db.h"

namespace {

using namespace zelvora;
using namespace zelvora::objectdb;

// ---- Bench record: invoices with five item lines ---------------------------

using BenchRecord = Facture;
constexpr const char* kCollection = "Facture";
constexpr int kStructures = 10;

// round > 0: the same record changed later (a newer change date).
BenchRecord makeRecord(std::int64_t i, int round = 0) {
  Facture f;
  f.id = i + 1;
  f.apiObjetId = "aZ3kLm9QpR2sT4uV6wX8yB0cD1eF5gH7iJ9kL1mN";
  f.reference = "FAC" + std::to_string(1000000 + i);
  f.client = std::make_shared<ClientEmbedded>(
      ClientEmbedded{.id = 500 + i % 977, .nomComplet = "Client " + std::to_string(i % 977)});
  f.createAt = DateTime::fromMicrosecondsSinceEpoch(1700000000000000 + i * 1000003);
  f.updateAt = DateTime::fromMicrosecondsSinceEpoch(1700000000000000 +
                                                    ((i * 7919) % 100000) * 1000 +
                                                    std::int64_t(round) * 100000000000);
  if (i % 7 == 3) f.deleteAt = f.updateAt;  // one in seven deleted
  f.factureStatus = i % 3 ? FactureStatus::PAYE : FactureStatus::NON_PAYE;
  f.structureId = 1000 + i % kStructures;
  f.montantTotal = double(i % 5000) * 1.25;
  f.equipements = std::make_shared<std::vector<std::shared_ptr<EquipementEmbedded>>>();
  for (int k = 0; k < 5; ++k) {
    f.equipements->push_back(std::make_shared<EquipementEmbedded>(EquipementEmbedded{
        .id = 70 + (i + k) % 300,
        .name = "Article " + std::to_string((i + k) % 300),
        .qteSelectionne = k + 1,
        .prix = 2.5 * k + 1}));
  }
  return f;
}

using Codec = store::RecordCodec<Facture, true>;

std::int64_t recordEstimate(const BenchRecord& r, const OffsetsTable& o, const EmbeddedOffsets& e) {
  return Codec::estimateSize(r, o, e);
}
void recordSerialize(const BenchRecord& r, RecordWriter& w, const OffsetsTable& o,
                     const EmbeddedOffsets& e) {
  Codec::serialize(r, w, o, e);
}
BenchRecord recordDeserialize(std::int64_t id, const RecordReader& rd, const OffsetsTable& o,
                              const EmbeddedOffsets& e) {
  return Codec::deserialize(id, rd, o, e);
}
CollectionSchema benchSchema() { return FactureSchema(); }

// The columns SQLite filters and sorts on.
std::int64_t structureOf(const BenchRecord& r) { return *r.structureId; }
std::optional<std::int64_t> updateOf(const BenchRecord& r) {
  return r.updateAt ? std::optional(r.updateAt->microsecondsSinceEpoch()) : std::nullopt;
}
std::optional<std::int64_t> deleteOf(const BenchRecord& r) {
  return r.deleteAt ? std::optional(r.deleteAt->microsecondsSinceEpoch()) : std::nullopt;
}

// ---- Harness ----------------------------------------------------------------

constexpr int kPutCount = 10000;
constexpr std::int64_t kQueryStructure = 1003;

std::vector<BenchRecord> records(int n, int round = 0) {
  std::vector<BenchRecord> v;
  v.reserve(std::size_t(n));
  for (int i = 0; i < n; ++i) v.push_back(makeRecord(i, round));
  return v;
}

class Workspace {
 public:
  Workspace() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "objectdb-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    dir_ = tmpl;
  }
  ~Workspace() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::filesystem::path path(const std::string& name) const { return dir_ / name; }

 private:
  std::filesystem::path dir_;
};

Workspace& workspace() {
  static Workspace w;
  return w;
}

std::unique_ptr<ObjectDb> openObjectDbAt(const std::filesystem::path& dir) {
  ObjectDb::Options o;
  o.directory = dir;
  o.name = "bench";
  o.maxSizeMiB = 4096;
  return ObjectDb::open(o, {benchSchema()});
}
std::unique_ptr<ObjectDb> openObjectDb(const std::string& name) {
  return openObjectDbAt(workspace().path(name));
}

void exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", err);
    std::abort();
  }
}

sqlite3* openSqliteAt(const std::filesystem::path& dir) {
  sqlite3* db = nullptr;
  std::filesystem::create_directories(dir);
  if (sqlite3_open((dir / "bench.sqlite").c_str(), &db) != SQLITE_OK) std::abort();
  // A page cache of 1 GiB holds every data set here; the map covers the file;
  // sorting stays in memory.
  exec(db,
       "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA cache_size=-1048576; "
       "PRAGMA mmap_size=4294967296; PRAGMA temp_store=MEMORY;");
  exec(db,
       "CREATE TABLE IF NOT EXISTS records (id INTEGER PRIMARY KEY, structureId INTEGER, "
       "updateAt INTEGER, deleteAt INTEGER, data BLOB);"
       "CREATE INDEX IF NOT EXISTS records_list ON records(structureId, deleteAt, "
       "updateAt DESC, id);");
  return db;
}
sqlite3* openSqlite(const std::string& name) { return openSqliteAt(workspace().path(name)); }

// SQLite's put: the same estimates, one buffer, the same serialiser, one
// transaction of upserts; a row whose bytes are equal is left as it is.
void sqlitePutAll(sqlite3* db, const OffsetsTable& offsets, const EmbeddedOffsets& embedded,
                  std::vector<BenchRecord>& batch, std::vector<std::byte>& area) {
  std::size_t total = 0;
  for (const auto& r : batch) total += std::size_t(recordEstimate(r, offsets, embedded));
  if (area.size() < total) area.resize(total);
  exec(db, "BEGIN");
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO records (id, structureId, updateAt, deleteAt, data) "
                     "VALUES (?, ?, ?, ?, ?) ON CONFLICT(id) DO UPDATE SET "
                     "structureId = excluded.structureId, updateAt = excluded.updateAt, "
                     "deleteAt = excluded.deleteAt, data = excluded.data "
                     "WHERE data IS NOT excluded.data",
                     -1, &st, nullptr);
  std::size_t pos = 0;
  for (auto& r : batch) {
    RecordWriter w(area.data() + pos, total - pos, offsets.staticSize());
    recordSerialize(r, w, offsets, embedded);
    sqlite3_bind_int64(st, 1, *r.id);
    sqlite3_bind_int64(st, 2, structureOf(r));
    if (auto u = updateOf(r)) {
      sqlite3_bind_int64(st, 3, *u);
    } else {
      sqlite3_bind_null(st, 3);
    }
    if (auto d = deleteOf(r)) {
      sqlite3_bind_int64(st, 4, *d);
    } else {
      sqlite3_bind_null(st, 4);
    }
    sqlite3_bind_blob(st, 5, area.data() + pos, int(w.length()), SQLITE_STATIC);
    if (sqlite3_step(st) != SQLITE_DONE) std::abort();
    sqlite3_reset(st);
    pos += w.length();
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT");
}

// The layout the object database gives the type, so both store the same bytes.
struct Layout {
  std::unique_ptr<ObjectDb> db = openObjectDb("layout");
  OffsetsTable offsets = db->collectionCore(kCollection).offsets();
  EmbeddedOffsets embedded = db->embeddedOffsets();
};
Layout& layout() {
  static Layout l;
  return l;
}

// What a put iteration stores: new records into an empty collection, the
// same records again, or the records changed.
enum class Put { Empty, Replace, Update };

void BM_PutAll(benchmark::State& state, Put kind, bool objectDb) {
  const std::string name = std::string(objectDb ? "put-objectdb-" : "put-sqlite-") +
                           std::to_string(int(kind));
  std::unique_ptr<ObjectDb> db;
  sqlite3* lite = nullptr;
  std::vector<std::byte> area;
  auto putAll = [&](std::vector<BenchRecord>& batch) {
    if (objectDb) {
      db->collection<BenchRecord>().putAll(batch);
    } else {
      sqlitePutAll(lite, layout().offsets, layout().embedded, batch, area);
    }
  };
  if (objectDb) {
    db = openObjectDb(name);
  } else {
    lite = openSqlite(name);
  }
  std::vector<BenchRecord> first = records(kPutCount);
  putAll(first);
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (kind == Put::Empty) {
      if (objectDb) {
        db->collection<BenchRecord>().clear();
      } else {
        exec(lite, "DELETE FROM records");
      }
    }
    // Built anew each time, as a pull builds them.
    std::vector<BenchRecord> batch = records(kPutCount, kind == Put::Update ? ++round : 0);
    state.ResumeTiming();
    putAll(batch);
    state.PauseTiming();
    batch = {};
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kPutCount);
  if (lite) sqlite3_close(lite);
}

void BM_PutAll10kEmpty_ObjectDb(benchmark::State& s) { BM_PutAll(s, Put::Empty, true); }
void BM_PutAll10kEmpty_SQLite(benchmark::State& s) { BM_PutAll(s, Put::Empty, false); }
void BM_PutAll10kReplace_ObjectDb(benchmark::State& s) { BM_PutAll(s, Put::Replace, true); }
void BM_PutAll10kReplace_SQLite(benchmark::State& s) { BM_PutAll(s, Put::Replace, false); }
void BM_PutAll10kUpdate_ObjectDb(benchmark::State& s) { BM_PutAll(s, Put::Update, true); }
void BM_PutAll10kUpdate_SQLite(benchmark::State& s) { BM_PutAll(s, Put::Update, false); }

// ---- The list query -----------------------------------------------------------

std::string storeName(const std::string& side, int count) {
  return "query-" + side + "-" + std::to_string(count);
}

// The stores of n records the query benchmarks read, written once.
void makeQueryStores(int count) {
  static std::vector<int> made;
  if (std::find(made.begin(), made.end(), count) != made.end()) return;
  made.push_back(count);
  std::vector<BenchRecord> all = records(count);
  {
    auto db = openObjectDb(storeName("objectdb", count));
    db->collection<BenchRecord>().clear();
    db->collection<BenchRecord>().putAll(all);
  }
  sqlite3* db = openSqlite(storeName("sqlite", count));
  std::vector<std::byte> area;
  exec(db, "DELETE FROM records");
  sqlitePutAll(db, layout().offsets, layout().embedded, all, area);
  exec(db, "ANALYZE");
  sqlite3_close(db);
}

// The first page of a list, or (0) the whole list.
constexpr std::size_t kPage = 50;
// A list opened with its rows built on demand (ListOpen).
constexpr std::size_t kOpen = std::size_t(-1);

std::size_t objectDbOpen(ObjectDb& db);

std::size_t objectDbQuery(ObjectDb& db, std::size_t page) {
  if (page == kOpen) return objectDbOpen(db);
  // The list query of the repositories.
  auto query =
      factures(db).deleteAtIsNull().structureIdEqualTo(kQueryStructure).sortByUpdateAtDesc();
  std::vector<BenchRecord> found = page ? query.limit(page).findAll() : query.findAll();
  benchmark::DoNotOptimize(found.data());
  return found.size();
}

std::size_t sqliteQuery(sqlite3* db, sqlite3_stmt* st, const OffsetsTable& offsets,
                        const EmbeddedOffsets& embedded, std::size_t page) {
  std::vector<BenchRecord> found;
  // A page's size is known: room for it made once, as the object database's
  // query makes room for its results.
  if (page) found.reserve(page);
  // The records' embedded objects and lists in shared blocks, as the object
  // database's own query builds a batch of records.
  DecodeArena arena;
  const DecodeArena::Scope scope(&arena);
  sqlite3_bind_int64(st, 1, kQueryStructure);
  sqlite3_bind_int64(st, 2, page ? std::int64_t(page) : -1);
  while (sqlite3_step(st) == SQLITE_ROW) {
    const std::int64_t id = sqlite3_column_int64(st, 0);
    const void* blob = sqlite3_column_blob(st, 1);
    const int size = sqlite3_column_bytes(st, 1);
    // Its own blobs, read as the object database reads its own bytes, each
    // record built in its place in the result as the object database builds it.
    const auto reader = RecordReader::ownBytes({static_cast<const std::byte*>(blob), std::size_t(size)});
    Codec::deserializeInto(found.emplace_back(), id, reader, offsets, embedded);
  }
  sqlite3_reset(st);
  (void)db;
  benchmark::DoNotOptimize(found.data());
  return found.size();
}

// A list opened with its rows built on demand (ListOpen): the ids and keys,
// then the first kPage rows' records.

std::size_t objectDbOpen(ObjectDb& db) {
  // Not owned: the rows live shorter than the database.
  std::shared_ptr<ObjectDb> shared(std::shared_ptr<void>{}, &db);
  ListRows<BenchRecord> rows =
      factures(db).deleteAtIsNull().structureIdEqualTo(kQueryStructure).sortByUpdateAtDesc()
          .findRows(shared);
  std::size_t built = 0;
  for (std::size_t i = 0; i < std::min(kPage, rows.ids.size()); ++i) {
    std::vector<BenchRecord> one = rows.read({rows.ids[i]});
    benchmark::DoNotOptimize(one.data());
    built += one.size();
  }
  benchmark::DoNotOptimize(rows.keys.data());
  return rows.ids.size() + built;
}

constexpr const char* kKeysSql =
    "SELECT id, updateAt FROM records WHERE structureId = ? AND deleteAt IS NULL "
    "ORDER BY updateAt DESC, id";
constexpr const char* kByIdSql = "SELECT data FROM records WHERE id = ?";

std::size_t sqliteOpen(sqlite3_stmt* keysSt, sqlite3_stmt* byIdSt, const OffsetsTable& offsets,
                       const EmbeddedOffsets& embedded) {
  std::vector<std::int64_t> ids, keys;
  sqlite3_bind_int64(keysSt, 1, kQueryStructure);
  while (sqlite3_step(keysSt) == SQLITE_ROW) {
    ids.push_back(sqlite3_column_int64(keysSt, 0));
    keys.push_back(sqlite3_column_type(keysSt, 1) == SQLITE_NULL
                       ? std::numeric_limits<std::int64_t>::min()
                       : sqlite3_column_int64(keysSt, 1));
  }
  sqlite3_reset(keysSt);
  std::size_t built = 0;
  for (std::size_t i = 0; i < std::min(kPage, ids.size()); ++i) {
    sqlite3_bind_int64(byIdSt, 1, ids[i]);
    if (sqlite3_step(byIdSt) == SQLITE_ROW) {
      const void* blob = sqlite3_column_blob(byIdSt, 0);
      const int size = sqlite3_column_bytes(byIdSt, 0);
      const auto reader =
          RecordReader::ownBytes({static_cast<const std::byte*>(blob), std::size_t(size)});
      BenchRecord r = recordDeserialize(ids[i], reader, offsets, embedded);
      benchmark::DoNotOptimize(&r);
      ++built;
    }
    sqlite3_reset(byIdSt);
  }
  benchmark::DoNotOptimize(keys.data());
  return ids.size() + built;
}

constexpr const char* kQuerySql =
    "SELECT id, data FROM records WHERE structureId = ? AND deleteAt IS NULL "
    "ORDER BY updateAt DESC, id LIMIT ?";

void queryObjectDb(benchmark::State& state, std::size_t page) {
  const int count = int(state.range(0));
  makeQueryStores(count);
  auto db = openObjectDb(storeName("objectdb", count));
  std::size_t n = 0;
  for (auto _ : state) n = objectDbQuery(*db, page);
  state.counters["results"] = double(n);
}

void querySqlite(benchmark::State& state, std::size_t page) {
  const int count = int(state.range(0));
  makeQueryStores(count);
  sqlite3* db = openSqlite(storeName("sqlite", count));
  std::size_t n = 0;
  if (page == kOpen) {
    sqlite3_stmt* keys = nullptr;
    sqlite3_stmt* byId = nullptr;
    sqlite3_prepare_v2(db, kKeysSql, -1, &keys, nullptr);
    sqlite3_prepare_v2(db, kByIdSql, -1, &byId, nullptr);
    for (auto _ : state) n = sqliteOpen(keys, byId, layout().offsets, layout().embedded);
    sqlite3_finalize(keys);
    sqlite3_finalize(byId);
  } else {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, kQuerySql, -1, &st, nullptr);
    for (auto _ : state) n = sqliteQuery(db, st, layout().offsets, layout().embedded, page);
    sqlite3_finalize(st);
  }
  state.counters["results"] = double(n);
  sqlite3_close(db);
}

void BM_Query_ObjectDb(benchmark::State& state) { queryObjectDb(state, 0); }
void BM_Query_SQLite(benchmark::State& state) { querySqlite(state, 0); }
void BM_QueryPage_ObjectDb(benchmark::State& state) { queryObjectDb(state, kPage); }
void BM_QueryPage_SQLite(benchmark::State& state) { querySqlite(state, kPage); }
void BM_ListOpen_ObjectDb(benchmark::State& state) { queryObjectDb(state, kOpen); }
void BM_ListOpen_SQLite(benchmark::State& state) { querySqlite(state, kOpen); }

// In a fresh process (this program with --fresh-query=<side> <directory>):
// opens the store, then times one query; prints the seconds.
int freshQuery(const std::string& side, std::size_t page, const std::filesystem::path& dir) {
  double seconds = 0;
  if (side == "objectdb") {
    auto db = openObjectDbAt(dir);
    const auto start = std::chrono::steady_clock::now();
    objectDbQuery(*db, page);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  } else {
    sqlite3* db = openSqliteAt(dir);
    // The layout as a fresh application would read it: from its own store.
    auto layoutDb = openObjectDbAt(dir.parent_path() / "layout");
    const OffsetsTable offsets = layoutDb->collectionCore(kCollection).offsets();
    const EmbeddedOffsets embedded = layoutDb->embeddedOffsets();
    const auto start = std::chrono::steady_clock::now();
    if (page == kOpen) {
      sqlite3_stmt* keys = nullptr;
      sqlite3_stmt* byId = nullptr;
      sqlite3_prepare_v2(db, kKeysSql, -1, &keys, nullptr);
      sqlite3_prepare_v2(db, kByIdSql, -1, &byId, nullptr);
      sqliteOpen(keys, byId, offsets, embedded);
      sqlite3_finalize(keys);
      sqlite3_finalize(byId);
    } else {
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(db, kQuerySql, -1, &st, nullptr);
      sqliteQuery(db, st, offsets, embedded, page);
      sqlite3_finalize(st);
    }
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    sqlite3_close(db);
  }
  std::printf("%.9f\n", seconds);
  return 0;
}

// Runs this program as a fresh query process; returns the seconds it printed.
double runFresh(const std::string& side, std::size_t page, const std::filesystem::path& dir) {
  int out[2];
  if (pipe(out) != 0) std::abort();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const std::string flag = "--fresh-query=" + side;
  const std::string pageText = page == kOpen ? "open" : std::to_string(page);
  const std::string where = dir.string();
  char self[] = "/proc/self/exe";
  char* argv[] = {self, const_cast<char*>(flag.c_str()), const_cast<char*>(pageText.c_str()),
                  const_cast<char*>(where.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, self, &actions, nullptr, argv, environ) != 0) std::abort();
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string text;
  char buf[64];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, std::size_t(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
  return std::strtod(text.c_str(), nullptr);
}

void fresh(benchmark::State& state, const std::string& side, std::size_t page) {
  const int count = int(state.range(0));
  makeQueryStores(count);
  const auto dir = workspace().path(storeName(side, count));
  for (auto _ : state) state.SetIterationTime(runFresh(side, page, dir));
}
void BM_QueryFresh_ObjectDb(benchmark::State& s) { fresh(s, "objectdb", 0); }
void BM_QueryFresh_SQLite(benchmark::State& s) { fresh(s, "sqlite", 0); }
void BM_QueryPageFresh_ObjectDb(benchmark::State& s) { fresh(s, "objectdb", kPage); }
void BM_QueryPageFresh_SQLite(benchmark::State& s) { fresh(s, "sqlite", kPage); }
void BM_ListOpenFresh_ObjectDb(benchmark::State& s) { fresh(s, "objectdb", kOpen); }
void BM_ListOpenFresh_SQLite(benchmark::State& s) { fresh(s, "sqlite", kOpen); }

// ---- The file check ---------------------------------------------------------------

// What every start runs before it writes the store: every page of every tree read.
constexpr int kCheckedRecords = 5000;

// A store of `count` invoices to check; its file.
std::filesystem::path checkedStore(const std::string& name, int count = kCheckedRecords) {
  {
    auto db = openObjectDb(name);
    std::vector<BenchRecord> batch = records(count);
    db->collection<BenchRecord>().putAll(batch);
  }
  return workspace().path(name) / "bench.mdb";
}

void checkFile(benchmark::State& state, const std::string& name, int count) {
  const std::filesystem::path file = checkedStore(name, count);
  for (auto _ : state) ObjectDb::checkFile(file);
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["file_MiB"] = double(std::filesystem::file_size(file)) / (1 << 20);
}
void BM_CheckFile5k(benchmark::State& state) { checkFile(state, "check", kCheckedRecords); }
void BM_CheckFile100k(benchmark::State& state) { checkFile(state, "check-100k", 100000); }

// The whole check a start runs in its child: every page, then every record decoded.
void BM_CheckStore5k(benchmark::State& state) {
  constexpr int kRecords = kCheckedRecords;
  const std::filesystem::path file = checkedStore("check-store");
  const std::vector<CollectionSchema> schemas{benchSchema()};
  for (auto _ : state) {
    ObjectDb::checkFile(file);
    ObjectDb::checkRecords(file, schemas);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

// The salvage's read of the invoices' tree: its record in the main database, then every node.
void salvage(benchmark::State& state, const std::string& name, int count) {
  const std::filesystem::path file = checkedStore(name, count);
  std::string tree = std::string("o/") + kCollection;
  std::string record;
  {
    const lmdb::ReadOnlyFile opened(file.string());
    MDB_dbi main = 0;
    lmdb::check(mdb_dbi_open(opened.txn(), nullptr, 0, &main), "Opening the database");
    MDB_val k = lmdb::val(tree), v;
    if (mdb_get(opened.txn(), main, &k, &v) != MDB_SUCCESS) {
      tree = std::string("c/") + kCollection;
      k = lmdb::val(tree);
      lmdb::check(mdb_get(opened.txn(), main, &k, &v), "Reading", tree);
    }
    record.assign(static_cast<const char*>(v.mv_data), v.mv_size);
  }
  std::size_t nodes = 0;
  for (auto _ : state) {
    nodes = 0;
    salvageTree(file, tree, record, [&](const SalvagedNode&) { ++nodes; });
  }
  if (nodes != std::size_t(count)) state.SkipWithError("not every record read");
  state.SetItemsProcessed(state.iterations() * count);
}
void BM_SalvageTree5k(benchmark::State& state) { salvage(state, "check", kCheckedRecords); }
void BM_SalvageTree100k(benchmark::State& state) { salvage(state, "check-100k", 100000); }

BENCHMARK(BM_CheckFile5k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CheckFile100k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CheckStore5k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SalvageTree5k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SalvageTree100k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PutAll10kEmpty_ObjectDb)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PutAll10kEmpty_SQLite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PutAll10kReplace_ObjectDb)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PutAll10kReplace_SQLite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PutAll10kUpdate_ObjectDb)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PutAll10kUpdate_SQLite)->Unit(benchmark::kMillisecond)->UseRealTime();
// Each list figure at 10,000, 50,000 and 200,000 records.
#define ZELVORA_QUERY_SIZES Arg(10000)->Arg(50000)->Arg(200000)
BENCHMARK(BM_Query_ObjectDb)->ZELVORA_QUERY_SIZES->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Query_SQLite)->ZELVORA_QUERY_SIZES->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QueryPage_ObjectDb)->ZELVORA_QUERY_SIZES->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QueryPage_SQLite)->ZELVORA_QUERY_SIZES->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ListOpen_ObjectDb)->ZELVORA_QUERY_SIZES->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ListOpen_SQLite)->ZELVORA_QUERY_SIZES->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QueryFresh_ObjectDb)->ZELVORA_QUERY_SIZES->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_QueryFresh_SQLite)->ZELVORA_QUERY_SIZES->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_QueryPageFresh_ObjectDb)->ZELVORA_QUERY_SIZES->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_QueryPageFresh_SQLite)->ZELVORA_QUERY_SIZES->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_ListOpenFresh_ObjectDb)->ZELVORA_QUERY_SIZES->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_ListOpenFresh_SQLite)->ZELVORA_QUERY_SIZES->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// ---- File size when the same records are replaced --------------------------------

std::uintmax_t objectDbFileSize(const std::string& name) {
  return std::filesystem::file_size(workspace().path(name) / "bench.mdb");
}
std::uintmax_t sqliteFileSize(const std::string& name) {
  std::uintmax_t total = 0;
  for (const char* f : {"bench.sqlite", "bench.sqlite-wal"}) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(workspace().path(name) / f, ec);
    if (!ec) total += size;
  }
  return total;
}

// Writes 10,000 records, then the same records (changed when `update`) ten
// times; prints the file size after that against the size after the first write.
void fileGrowth(bool update) {
  const std::string suffix = update ? "-update" : "-same";
  double ratios[2];
  for (int side = 0; side < 2; ++side) {
    const std::string name = (side == 0 ? "growth-objectdb" : "growth-sqlite") + suffix;
    std::unique_ptr<ObjectDb> db;
    sqlite3* lite = nullptr;
    std::vector<std::byte> area;
    if (side == 0) {
      db = openObjectDb(name);
    } else {
      lite = openSqlite(name);
    }
    auto write = [&](int round) {
      std::vector<BenchRecord> batch = records(kPutCount, round);
      if (db) {
        db->collection<BenchRecord>().putAll(batch);
      } else {
        sqlitePutAll(lite, layout().offsets, layout().embedded, batch, area);
      }
    };
    write(0);
    const auto first = side == 0 ? objectDbFileSize(name) : sqliteFileSize(name);
    for (int round = 1; round <= 10; ++round) write(update ? round : 0);
    const auto last = side == 0 ? objectDbFileSize(name) : sqliteFileSize(name);
    ratios[side] = double(last) / double(first);
    if (lite) sqlite3_close(lite);
  }
  std::printf("file growth %s: %.2f (object database, after ten writes / after the first%s); "
              "SQLite %.2f\n",
              update ? "Update" : "Replace", ratios[0], update ? "" : "; goal <= 1.50", ratios[1]);
}

// ---- Report ------------------------------------------------------------------------

// Prints "ratio <name>: x" for every BM_<name>_ObjectDb / BM_<name>_SQLite pair.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration) continue;
      // "BM_Query_ObjectDb/50000/real_time" -> "BM_Query_ObjectDb/50000"
      std::string name = r.benchmark_name();
      for (const char* tail : {"/real_time", "/manual_time", "/iterations:10"}) {
        if (const auto at = name.find(tail); at != std::string::npos) name.erase(at);
      }
      times_[name] = r.GetAdjustedRealTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const std::map<std::string, double> goals = {{"PutAll10kEmpty", 0.5},
                                                 {"PutAll10kReplace", 0.6},
                                                 {"Query", 0.5},
                                                 {"QueryFresh", 0.5},
                                                 {"QueryPage", 0.5},
                                                 {"QueryPageFresh", 0.5},
                                                 {"ListOpen", 0.5},
                                                 {"ListOpenFresh", 0.5}};
    const std::string suffix = "_ObjectDb";
    for (const auto& [name, ours] : times_) {
      const auto at = name.find(suffix);
      if (at == std::string::npos) continue;
      std::string other = name;
      other.replace(at, suffix.size(), "_SQLite");
      auto it = times_.find(other);
      if (it == times_.end() || it->second <= 0) continue;
      // "Query" and its size, "/50000", after the side
      const std::string shortName = name.substr(3, at - 3) + name.substr(at + suffix.size());
      std::string goal;
      if (auto g = goals.find(name.substr(3, at - 3)); g != goals.end()) {
        char text[32];
        std::snprintf(text, sizeof text, "; goal <= %.2f", g->second);
        goal = text;
      }
      std::printf("ratio %s: %.2f (object database %.3f ms / SQLite %.3f ms%s)\n",
                  shortName.c_str(), ours / it->second, ours, it->second, goal.c_str());
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strncmp(argv[1], "--fresh-query=", 14) == 0) {
    const std::size_t page =
        std::strcmp(argv[2], "open") == 0 ? kOpen : std::strtoul(argv[2], nullptr, 10);
    return freshQuery(argv[1] + 14, page, argv[3]);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::printf(
      "durability: object database: data synced at each commit, meta page not; SQLite: WAL, "
      "synchronous=NORMAL (synced at checkpoints). Both survive a crash of the process; a "
      "crash of the system may undo the last commits of either.\n");
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  fileGrowth(false);
  fileGrowth(true);
  return 0;
}
