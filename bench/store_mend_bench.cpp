// The mend of a collection's id table and indexes (ObjectDb::mendEntries) on a store of
// 100,000 clients of about 4 KiB each (a file of about 450 MiB), one client's id-table entry
// one bit off. Reports, for the mend alone: its time, anon_growth_MiB (the peak of the
// process's anonymous resident memory during the mend above what it held before, sampled every
// millisecond: the mend's own buffers and LMDB's changed pages) and rss_growth_MiB (the peak
// resident set above the one before, VmHWM reset before it, which also counts the file's pages
// read through LMDB's map), and file_MiB.

#include <benchmark/benchmark.h>
#include <lmdb.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "domain/models/client.h"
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

void BM_Mend100k(benchmark::State& state) {
  Folder folder;
  const std::filesystem::path from = folder.path / "pristine";
  makeStore(from);
  const std::filesystem::path work = folder.path / "work";
  double anonGrowth = 0, rssGrowth = 0;
  for (auto _ : state) {
    std::filesystem::remove_all(work);
    std::filesystem::create_directories(work);
    std::filesystem::copy_file(from / "zelvora.mdb", work / "zelvora.mdb");
    auto db = bench::openLocalStore(work, kMapMiB);
    flipEntry(*db);

    const double anonBefore = statusMiB("RssAnon");
    const double rssBefore = statusMiB("VmRSS");
    std::ofstream("/proc/self/clear_refs") << "5";
    AnonPeak anon;
    const auto start = std::chrono::steady_clock::now();
    const std::vector<std::string> mended = db->mendEntries();
    const auto end = std::chrono::steady_clock::now();
    anonGrowth = std::max(anonGrowth, anon.stop() - anonBefore);
    rssGrowth = std::max(rssGrowth, statusMiB("VmHWM") - rssBefore);
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    if (mended != std::vector<std::string>{"Client"} ||
        db->collection<Client>().count() != std::size_t(kClients) ||
        !db->collection<Client>().get(kDamaged)) {
      state.SkipWithError("the mend did not bring every client back");
      break;
    }
  }
  state.counters["anon_growth_MiB"] = anonGrowth;
  state.counters["rss_growth_MiB"] = rssGrowth;
  state.counters["file_MiB"] = double(std::filesystem::file_size(from / "zelvora.mdb")) / (1 << 20);
  state.SetItemsProcessed(state.iterations() * kClients);
}

BENCHMARK(BM_Mend100k)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
}  // namespace zelvora

BENCHMARK_MAIN();
