// The mend of a collection's id table and indexes (ObjectDb::mendEntries) on a store of
// 100,000 clients of about 4 KiB each (a file of about 450 MiB), one client's id-table entry
// one bit off. Reports, for the mend alone: its time, anon_growth_MiB (the peak of the
// process's anonymous resident memory during the mend above what it held before, sampled every
// millisecond: the mend's own buffers and LMDB's changed pages) and rss_growth_MiB (the peak
// resident set above the one before, VmHWM reset before it, which also counts the file's pages
// read through LMDB's map), and file_MiB.
//
// BM_RepairingStart100k: the repair a start runs on a store of 100,000 invoices of five lines
// whose id table's root page (c/Facture) has one bit off, in this process as the start runs it:
// the page walk (ObjectDb::checkFile), the open that drops the id table and rebuilds it from the
// records, the mend of the entries, and the proof that every record of what was repaired decodes.
// Reports its time, anon_growth_MiB and rss_growth_MiB as above (the heap trimmed before). Its
// instructions: `valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*repairingStart*'`
// with `--benchmark_filter=RepairingStart`; ZELVORA_BENCH_INVOICES names a folder where the
// healthy store is kept between runs (made there when missing).

#include <benchmark/benchmark.h>
#include <lmdb.h>
#include <malloc.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "domain/models/client.h"
#include "domain/models/facture.h"
#include "large_store_invoices.h"
#include "local_store.h"
#include "platform/objectdb/lmdb_support.h"

namespace zelvora {
namespace {

constexpr int kClients = 100'000;
constexpr std::size_t kTextBytes = 4000;
constexpr std::int64_t kDamaged = 50'000;
constexpr std::size_t kMapMiB = 2048;

double statusMiB(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key + ":", 0) == 0) return std::stod(line.substr(key.size() + 1)) / 1024.0;
  }
  return 0;
}

// The peak of the anonymous resident memory while it runs.
class AnonPeak {
 public:
  AnonPeak()
      : thread_([this] {
          while (!stop_) {
            peak_ = std::max(peak_, statusMiB("RssAnon"));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
        }) {}
  double stop() {
    stop_ = true;
    thread_.join();
    return std::max(peak_, statusMiB("RssAnon"));
  }

 private:
  std::atomic<bool> stop_{false};
  double peak_ = 0;
  std::thread thread_;
};

struct Folder {
  Folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zelvora-mend-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path path;
};

// The healthy store.
void makeStore(const std::filesystem::path& dir) {
  const auto db = bench::openLocalStore(dir, kMapMiB);
  const std::string text(kTextBytes, 'x');
  std::vector<Client> batch;
  for (int i = 1; i <= kClients; ++i) {
    batch.push_back({.id = i,
                     .structureId = 10,
                     .nomComplet = "client " + std::to_string(i),
                     .email = text,
                     .updateAt = DateTime::utc(2024, 1, 1).addSeconds(i)});
    if (batch.size() == 5000) {
      db->collection<Client>().putAll(batch);
      batch.clear();
    }
  }
}

// One bit of the place that client kDamaged's id-table entry names.
void flipEntry(objectdb::ObjectDb& db) {
  namespace lmdb = objectdb::lmdb;
  db.write([&](objectdb::WriteTxn& txn) {
    MDB_dbi dbi = 0;
    lmdb::check(mdb_dbi_open(txn.handle(), "c/Client", 0, &dbi), "Opening", "c/Client");
    const lmdb::IdKey key = lmdb::idKey(kDamaged);
    MDB_val k = lmdb::val(key), v;
    lmdb::check(mdb_get(txn.handle(), dbi, &k, &v), "Reading", "c/Client");
    std::string place(static_cast<const char*>(v.mv_data), v.mv_size);
    place[place.size() - 6] ^= 0x04;
    v = lmdb::val(place);
    lmdb::check(mdb_put(txn.handle(), dbi, &k, &v, 0), "Writing", "c/Client");
  });
}

// `from`'s store file alone in `work`, made afresh.
void copyStore(const std::filesystem::path& from, const std::filesystem::path& work) {
  std::filesystem::remove_all(work);
  std::filesystem::create_directories(work);
  std::filesystem::copy_file(from / "zelvora.mdb", work / "zelvora.mdb");
}

// The growth of the anonymous and the whole resident memory, the largest of the runs measured.
struct Growth {
  double anon = 0, rss = 0;
};

// Runs `run`, its time the iteration's, its memory growth kept in `growth`; what it returns.
template <class Run>
auto measured(benchmark::State& state, Growth& growth, Run&& run) {
  const double anonBefore = statusMiB("RssAnon");
  const double rssBefore = statusMiB("VmRSS");
  std::ofstream("/proc/self/clear_refs") << "5";
  AnonPeak anon;
  const auto start = std::chrono::steady_clock::now();
  auto result = run();
  const auto end = std::chrono::steady_clock::now();
  growth.anon = std::max(growth.anon, anon.stop() - anonBefore);
  growth.rss = std::max(growth.rss, statusMiB("VmHWM") - rssBefore);
  state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  return result;
}

// The counters both benchmarks report: the memory growth and the size of the store file `from`.
void report(benchmark::State& state, const Growth& growth, const std::filesystem::path& from) {
  state.counters["anon_growth_MiB"] = growth.anon;
  state.counters["rss_growth_MiB"] = growth.rss;
  state.counters["file_MiB"] = double(std::filesystem::file_size(from / "zelvora.mdb")) / (1 << 20);
}

void BM_Mend100k(benchmark::State& state) {
  Folder folder;
  const std::filesystem::path from = folder.path / "pristine";
  makeStore(from);
  const std::filesystem::path work = folder.path / "work";
  Growth growth;
  for (auto _ : state) {
    copyStore(from, work);
    auto db = bench::openLocalStore(work, kMapMiB);
    flipEntry(*db);

    const std::vector<std::string> mended =
        measured(state, growth, [&] { return db->mendEntries(); });
    if (mended != std::vector<std::string>{"Client"} ||
        db->collection<Client>().count() != std::size_t(kClients) ||
        !db->collection<Client>().get(kDamaged)) {
      state.SkipWithError("the mend did not bring every client back");
      break;
    }
  }
  report(state, growth, from);
  state.SetItemsProcessed(state.iterations() * kClients);
}

BENCHMARK(BM_Mend100k)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

constexpr int kInvoices = 100'000;

// The healthy store of invoices, as the start-up benchmark fills it.
void makeInvoices(const std::filesystem::path& dir) {
  const auto db = bench::openLocalStore(dir, kMapMiB);
  constexpr int kBatch = 10'000;
  for (int from = 0; from < kInvoices; from += kBatch) {
    std::vector<Facture> batch;
    for (int i = from; i < from + kBatch; ++i) {
      batch.push_back(bench::largeStoreInvoice(i));
    }
    db->collection<Facture>().putAll(batch);
  }
}

// Where the root page of the invoices' id table lies in the file: its byte offset.
std::uint64_t idTableRoot(objectdb::ObjectDb& db) {
  namespace lmdb = objectdb::lmdb;
  std::uint64_t offset = 0;
  db.write([&](objectdb::WriteTxn& txn) {
    MDB_stat stat;
    lmdb::check(mdb_env_stat(mdb_txn_env(txn.handle()), &stat), "Reading", "the environment");
    const std::string name = "c/" + std::string(Facture::kClassName);
    MDB_val k = lmdb::val(name), v;
    lmdb::check(mdb_get(txn.handle(), 1, &k, &v), "Reading", name);  // the main database
    std::uint64_t root = 0;
    std::memcpy(&root, static_cast<const char*>(v.mv_data) + v.mv_size - sizeof(root),
                sizeof(root));
    offset = root * stat.ms_psize;
  });
  return offset;
}

// One bit of the page's own number in its header.
void flipByte(const std::filesystem::path& file, std::uint64_t offset) {
  std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
  f.seekg(std::streamoff(offset));
  char byte = 0;
  f.read(&byte, 1);
  byte ^= 0x01;
  f.seekp(std::streamoff(offset));
  f.write(&byte, 1);
}

// The proof a start runs after a repair: every record of the collections repaired decoded, from
// the decode the rebuild made of each.
#ifndef REPAIR_PROOF
#define REPAIR_PROOF(db, file) (db).undecodedAfterRepair()
#endif

struct Repaired {
  std::vector<std::string> toRebuild;
  std::shared_ptr<objectdb::ObjectDb> db;
  std::size_t undecoded = 0;
};

// The start's repair: the walk, the open that rebuilds, the mend, the proof.
[[gnu::noinline]] Repaired repairingStart(const std::filesystem::path& dir) {
  Repaired out;
  out.toRebuild = objectdb::ObjectDb::checkFile(dir / "zelvora.mdb");
  out.db = bench::openLocalStore(dir, kMapMiB);
  out.db->mendEntries();
  out.undecoded = REPAIR_PROOF(*out.db, dir / "zelvora.mdb");
  return out;
}

void BM_RepairingStart100k(benchmark::State& state) {
  Folder folder;
  const char* kept = std::getenv("ZELVORA_BENCH_INVOICES");
  const std::filesystem::path from = kept ? std::filesystem::path(kept) : folder.path / "pristine";
  if (!std::filesystem::exists(from / "zelvora.mdb")) makeInvoices(from);
  const std::uint64_t root = idTableRoot(*bench::openLocalStore(from, kMapMiB));
  const std::filesystem::path work = folder.path / "work";
  Growth growth;
  for (auto _ : state) {
    copyStore(from, work);
    flipByte(work / "zelvora.mdb", root);

    malloc_trim(0);
    const Repaired repaired = measured(state, growth, [&] { return repairingStart(work); });
    if (repaired.toRebuild.empty() || repaired.undecoded != 0 ||
        repaired.db->collection<Facture>().count() != std::size_t(kInvoices)) {
      state.SkipWithError("the repair did not bring every invoice back");
      break;
    }
  }
  report(state, growth, from);
}

BENCHMARK(BM_RepairingStart100k)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
}  // namespace zelvora

BENCHMARK_MAIN();
