// The object database against SQLite doing the same work in the same run:
// - PutAll10k: store 10,000 new records in one transaction (size estimates,
//   one buffer, serialise; SQLite binds the same bytes as a blob next to the
//   columns it filters on);
// - Query: over 50,000 records, the records of one structure that are not
//   deleted, newest change first, built back into records.
// Each pair ends with a line "ratio <name>: SQLite time / object database time"
// (above 1: the object database is faster).
//
// The records are invoices with five item lines, spread over ten structures,
// one in seven deleted, through the invoices' own stored codec.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/date_time.h"
#include "domain/store/facture_schema.h"
#include "platform/objectdb/object_db.h"

namespace {

using namespace zelvora;
using namespace zelvora::objectdb;

// ---- Bench record: invoices with five item lines ---------------------------

using BenchRecord = Facture;
constexpr const char* kCollection = "Facture";
constexpr int kStructures = 10;

BenchRecord makeRecord(std::int64_t i) {
  Facture f;
  f.id = i + 1;
  f.apiObjetId = "aZ3kLm9QpR2sT4uV6wX8yB0cD1eF5gH7iJ9kL1mN";
  f.reference = "FAC" + std::to_string(1000000 + i);
  f.client = std::make_shared<ClientEmbedded>(
      ClientEmbedded{.id = 500 + i % 977, .nomComplet = "Client " + std::to_string(i % 977)});
  f.createAt = DateTime::fromMicrosecondsSinceEpoch(1700000000000000 + i * 1000003);
  f.updateAt =
      DateTime::fromMicrosecondsSinceEpoch(1700000000000000 + ((i * 7919) % 100000) * 1000);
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
constexpr int kQueryCount = 50000;
constexpr std::int64_t kQueryStructure = 1003;

std::vector<BenchRecord> records(int n) {
  std::vector<BenchRecord> v;
  v.reserve(std::size_t(n));
  for (int i = 0; i < n; ++i) v.push_back(makeRecord(i));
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

std::unique_ptr<ObjectDb> openObjectDb(const std::string& name) {
  ObjectDb::Options o;
  o.directory = workspace().path(name);
  o.name = "bench";
  o.maxSizeMiB = 4096;
  return ObjectDb::open(o, {benchSchema()});
}

void exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", err);
    std::abort();
  }
}

sqlite3* openSqlite(const std::string& name) {
  sqlite3* db = nullptr;
  std::filesystem::create_directories(workspace().path(name));
  if (sqlite3_open(workspace().path(name).append("bench.sqlite").c_str(), &db) != SQLITE_OK) {
    std::abort();
  }
  exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
  exec(db,
       "CREATE TABLE IF NOT EXISTS records (id INTEGER PRIMARY KEY, structureId INTEGER, "
       "updateAt INTEGER, deleteAt INTEGER, data BLOB);"
       "CREATE INDEX IF NOT EXISTS records_structureId ON records(structureId);");
  return db;
}

// SQLite's put: the same estimates, one buffer, the same serialiser, one
// transaction of INSERT OR REPLACE.
void sqlitePutAll(sqlite3* db, const OffsetsTable& offsets, const EmbeddedOffsets& embedded,
                  std::vector<BenchRecord>& batch, std::vector<std::byte>& area) {
  std::size_t total = 0;
  for (const auto& r : batch) total += std::size_t(recordEstimate(r, offsets, embedded));
  if (area.size() < total) area.resize(total);
  exec(db, "BEGIN");
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT OR REPLACE INTO records (id, structureId, updateAt, deleteAt, data) "
                     "VALUES (?, ?, ?, ?, ?)",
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

void BM_PutAll10k_ObjectDb(benchmark::State& state) {
  auto db = openObjectDb("put-objectdb");
  auto coll = db->collection<BenchRecord>();
  std::vector<BenchRecord> batch = records(kPutCount);
  for (auto _ : state) {
    state.PauseTiming();
    coll.clear();
    state.ResumeTiming();
    coll.putAll(batch);
  }
  state.SetItemsProcessed(state.iterations() * kPutCount);
}

void BM_PutAll10k_SQLite(benchmark::State& state) {
  sqlite3* db = openSqlite("put-sqlite");
  // The layout the object database gives the type, so both store the same bytes.
  auto layout = openObjectDb("put-layout");
  const OffsetsTable offsets = layout->collectionCore(kCollection).offsets();
  const EmbeddedOffsets embedded = layout->embeddedOffsets();
  std::vector<BenchRecord> batch = records(kPutCount);
  std::vector<std::byte> area;
  for (auto _ : state) {
    state.PauseTiming();
    exec(db, "DELETE FROM records");
    state.ResumeTiming();
    sqlitePutAll(db, offsets, embedded, batch, area);
  }
  state.SetItemsProcessed(state.iterations() * kPutCount);
  sqlite3_close(db);
}

void BM_Query50k_ObjectDb(benchmark::State& state) {
  auto db = openObjectDb("query-objectdb");
  auto coll = db->collection<BenchRecord>();
  if (coll.count() != std::size_t(kQueryCount)) {
    std::vector<BenchRecord> all = records(kQueryCount);
    coll.putAll(all);
  }
  // The list query of the repositories.
  const auto query = factures(*db).deleteAtIsNull().structureIdEqualTo(kQueryStructure)
                         .sortByUpdateAtDesc();
  std::size_t n = 0;
  for (auto _ : state) {
    std::vector<BenchRecord> found = query.findAll();
    n = found.size();
    benchmark::DoNotOptimize(found.data());
  }
  state.counters["results"] = double(n);
}

void BM_Query50k_SQLite(benchmark::State& state) {
  sqlite3* db = openSqlite("query-sqlite");
  auto layout = openObjectDb("query-layout");
  const OffsetsTable offsets = layout->collectionCore(kCollection).offsets();
  const EmbeddedOffsets embedded = layout->embeddedOffsets();
  {
    std::vector<BenchRecord> all = records(kQueryCount);
    std::vector<std::byte> area;
    exec(db, "DELETE FROM records");
    sqlitePutAll(db, offsets, embedded, all, area);
  }
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT id, data FROM records WHERE structureId = ? AND deleteAt IS NULL "
                     "ORDER BY updateAt DESC, id",
                     -1, &st, nullptr);
  std::size_t n = 0;
  for (auto _ : state) {
    std::vector<BenchRecord> found;
    sqlite3_bind_int64(st, 1, kQueryStructure);
    while (sqlite3_step(st) == SQLITE_ROW) {
      const std::int64_t id = sqlite3_column_int64(st, 0);
      const void* blob = sqlite3_column_blob(st, 1);
      const int size = sqlite3_column_bytes(st, 1);
      found.push_back(
          recordDeserialize(id, RecordReader(blob, std::size_t(size)), offsets, embedded));
    }
    sqlite3_reset(st);
    n = found.size();
    benchmark::DoNotOptimize(found.data());
  }
  state.counters["results"] = double(n);
  sqlite3_finalize(st);
  sqlite3_close(db);
}

BENCHMARK(BM_PutAll10k_ObjectDb)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PutAll10k_SQLite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Query50k_ObjectDb)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Query50k_SQLite)->Unit(benchmark::kMillisecond)->UseRealTime();

// Prints "ratio <name>: x" for every BM_<name>_ObjectDb / BM_<name>_SQLite pair.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.run_type == Run::RT_Iteration) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const std::string suffix = "_ObjectDb";
    for (const auto& [name, ours] : times_) {
      const auto at = name.find(suffix);
      if (at == std::string::npos) continue;
      std::string other = name;
      other.replace(at, suffix.size(), "_SQLite");
      auto it = times_.find(other);
      if (it == times_.end() || ours <= 0) continue;
      std::printf("ratio %s: %.2f (SQLite %.3f ms / object database %.3f ms)\n",
                  name.substr(3, at - 3).c_str(), it->second / ours, it->second, ours);
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
