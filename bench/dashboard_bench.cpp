// The dashboard's figures of a period against SQLite computing the same sums
// with the same filters over the same data, in the same run:
// - Figures<Period>_ObjectDb: the figures of the statistic cards (money
//   received, expenses by type, profit, unpaid with the cent rule, pending
//   requests) through the accounting services: invoices and expenses of the
//   current structure, not deleted, created within the period, read from
//   the entries of the periods' index, which carry the summed fields (no
//   object looked up, no record built);
// - Figures<Period>_SQLite: the same sums in SQL over a table per collection
//   holding the filtered and summed fields as columns, with an index on
//   (structureId, createAt);
// - Figures<Period>_SQLiteCovering: the same on a copy whose indexes also
//   hold every filtered and summed column (SQLite reads the index alone, as
//   the object database reads its periods' index), printed beside the ratio.
// The data: n invoices (10,000, 50,000 and 200,000) and n / 5 expenses of one
// structure created over one year (one in seven deleted), plus as many of
// another structure. Periods: one month and the whole year, five times each.
// Ends with "ratio <name>/<n>: object database time / SQLite time" and the
// goal (<= 1).

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "core/config/http_client.h"
#include "core/service_locator.h"
#include "domain/providers/session_state.h"
#include "domain/providers/synchronisation_smart_repository_impl.h"
#include "domain/store/local_database.h"
#include "infrastructure/dal/services/comptabilite_services.h"
#include "platform/network/switchable_connectivity_probe.h"
#include "offline_accounting_store.h"
#include "support/run_task.h"
#include "support/temp_dir.h"

namespace {

using namespace zelvora;

constexpr std::int64_t kStructure = 10;
constexpr std::int64_t kOther = 11;
const DateTime kYearStart = DateTime::utc(2024, 1, 1);
constexpr std::int64_t kYearMicros = 366LL * 86400 * 1000000;

DateTime spread(int i, int n) {
  return kYearStart.addMicroseconds(kYearMicros / n * i + i % 997);
}

Facture invoice(int i, int n, std::int64_t structure) {
  return bench::sampleInvoice((structure == kStructure ? 1 : 1000000) + i, i, structure,
                              spread(i, n));
}

Depense expense(int i, int n, std::int64_t structure) {
  Depense d;
  d.id = (structure == kStructure ? 1 : 1000000) + i;
  d.structureId = structure;
  d.label = "Depense " + std::to_string(i);
  d.neededByAccountId = 1 + i % 5;
  d.depenseType = static_cast<DepenseType>(i % 6);
  d.depenseState = static_cast<DemandeDepenseState>(i % 3);
  d.sommeDepense = 100.0 + i % 300;
  d.createAt = spread(i, n);
  d.updateAt = d.createAt;
  if (i % 7 == 3) d.deleteAt = d.updateAt;
  return d;
}

struct Figures {
  double recu = 0, benefice = 0, impayees = 0, depenses = 0;
  std::array<double, 6> parType{};
  std::size_t pending = 0;
};

struct Bench {
  explicit Bench(int invoices) : size(invoices) {
    const int expenses = invoices / 5;
    db = bench::openOfflineAccountingStore(dir.path(), 4096, kStructure);
    services = std::make_unique<ComptabiliteServices>();

    std::vector<Facture> factures;
    std::vector<Depense> depenses;
    for (std::int64_t s : {kStructure, kOther}) {
      for (int i = 0; i < invoices; ++i) factures.push_back(invoice(i, invoices, s));
      for (int i = 0; i < expenses; ++i) depenses.push_back(expense(i, expenses, s));
    }
    db->collection<Facture>().putAll(factures);
    db->collection<Depense>().putAll(depenses);

    if (sqlite3_open((dir.path() / "bench.sqlite").c_str(), &lite) != SQLITE_OK) std::abort();
    exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA cache_size=-1048576; "
         "PRAGMA mmap_size=4294967296; PRAGMA temp_store=MEMORY;"
         "CREATE TABLE factures (id INTEGER PRIMARY KEY, structureId INTEGER, createAt INTEGER,"
         " updateAt INTEGER, deleteAt INTEGER, factureStatus INTEGER, montantTotal REAL,"
         " resteApayer REAL, montantMainOeuvre REAL, montantMargeMateriel REAL);"
         "CREATE INDEX factures_period ON factures(structureId, createAt);"
         "CREATE TABLE depenses (id INTEGER PRIMARY KEY, structureId INTEGER, createAt INTEGER,"
         " updateAt INTEGER, deleteAt INTEGER, depenseState INTEGER, depenseType INTEGER,"
         " sommeDepense REAL);"
         "CREATE INDEX depenses_period ON depenses(structureId, createAt);");
    exec("BEGIN");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(lite, "INSERT INTO factures VALUES (?,?,?,?,?,?,?,?,?,?)", -1, &st, nullptr);
    for (const Facture& f : factures) {
      sqlite3_bind_int64(st, 1, *f.id);
      sqlite3_bind_int64(st, 2, *f.structureId);
      sqlite3_bind_int64(st, 3, f.createAt->microsecondsSinceEpoch());
      sqlite3_bind_int64(st, 4, f.updateAt->microsecondsSinceEpoch());
      if (f.deleteAt) {
        sqlite3_bind_int64(st, 5, f.deleteAt->microsecondsSinceEpoch());
      } else {
        sqlite3_bind_null(st, 5);
      }
      sqlite3_bind_int(st, 6, static_cast<int>(*f.factureStatus));
      sqlite3_bind_double(st, 7, *f.montantTotal);
      sqlite3_bind_double(st, 8, *f.resteApayer);
      sqlite3_bind_double(st, 9, *f.montantMainOeuvre);
      sqlite3_bind_double(st, 10, *f.montantMargeMateriel);
      if (sqlite3_step(st) != SQLITE_DONE) std::abort();
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_prepare_v2(lite, "INSERT INTO depenses VALUES (?,?,?,?,?,?,?,?)", -1, &st, nullptr);
    for (const Depense& d : depenses) {
      sqlite3_bind_int64(st, 1, *d.id);
      sqlite3_bind_int64(st, 2, *d.structureId);
      sqlite3_bind_int64(st, 3, d.createAt->microsecondsSinceEpoch());
      sqlite3_bind_int64(st, 4, d.updateAt->microsecondsSinceEpoch());
      if (d.deleteAt) {
        sqlite3_bind_int64(st, 5, d.deleteAt->microsecondsSinceEpoch());
      } else {
        sqlite3_bind_null(st, 5);
      }
      sqlite3_bind_int(st, 6, static_cast<int>(*d.depenseState));
      sqlite3_bind_int(st, 7, static_cast<int>(*d.depenseType));
      sqlite3_bind_double(st, 8, *d.sommeDepense);
      if (sqlite3_step(st) != SQLITE_DONE) std::abort();
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    exec("COMMIT; ANALYZE;");

    // A copy whose indexes also hold the filtered and summed columns.
    const std::string copy = (dir.path() / "covering.sqlite").string();
    exec(("VACUUM INTO '" + copy + "'").c_str());
    if (sqlite3_open(copy.c_str(), &covering) != SQLITE_OK) std::abort();
    exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA cache_size=-1048576; "
         "PRAGMA mmap_size=4294967296; PRAGMA temp_store=MEMORY;"
         "CREATE INDEX factures_covering ON factures(structureId, createAt, deleteAt,"
         " factureStatus, montantTotal, resteApayer, montantMainOeuvre, montantMargeMateriel);"
         "CREATE INDEX depenses_covering ON depenses(structureId, createAt, deleteAt,"
         " depenseState, depenseType, sommeDepense); ANALYZE;",
         covering);
  }
  ~Bench() {
    sqlite3_close(covering);
    sqlite3_close(lite);
    services.reset();
    ServiceLocator::instance().clear();
  }

  void exec(const char* sql, sqlite3* on = nullptr) {
    char* err = nullptr;
    if (sqlite3_exec(on ? on : lite, sql, nullptr, nullptr, &err) != SQLITE_OK) {
      std::fprintf(stderr, "sqlite: %s\n", err);
      std::abort();
    }
  }

  Figures objectDb(DateTime start, DateTime end) {
    const DashboardFigures d = test::runTask(services->getFigures(start, end));
    Figures f;
    f.recu = d.recu;
    f.benefice = d.mainOeuvre + d.marge;
    f.impayees = d.impayees;
    f.depenses = d.depenses;
    for (std::size_t i = 0; i < f.parType.size(); ++i) f.parType[i] = d.depensesParType[i];
    f.pending = d.depensesEnAttente;
    return f;
  }

  Figures sqlite(DateTime start, DateTime end, sqlite3* on) {
    Figures f;
    const std::int64_t from = start.microsecondsSinceEpoch();
    const std::int64_t to = end.microsecondsSinceEpoch();
    auto run = [&](const char* sql, auto&& row) {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(on, sql, -1, &st, nullptr) != SQLITE_OK) std::abort();
      sqlite3_bind_int64(st, 1, kStructure);
      sqlite3_bind_int64(st, 2, from);
      sqlite3_bind_int64(st, 3, to);
      while (sqlite3_step(st) == SQLITE_ROW) row(st);
      sqlite3_finalize(st);
    };
    const char* where = " WHERE structureId = ?1 AND deleteAt IS NULL AND createAt BETWEEN ?2 AND ?3";
    run((std::string("SELECT TOTAL(COALESCE(montantTotal,0) - COALESCE(resteApayer,0)),"
                     " TOTAL(COALESCE(montantMainOeuvre,0) + COALESCE(montantMargeMateriel,0))"
                     " FROM factures") + where).c_str(),
        [&](sqlite3_stmt* st) {
          f.recu = sqlite3_column_double(st, 0);
          f.benefice = sqlite3_column_double(st, 1);
        });
    run((std::string("SELECT TOTAL(resteApayer) FROM factures") + where +
         " AND factureStatus IN (1, 2) AND resteApayer >= 0.005").c_str(),
        [&](sqlite3_stmt* st) { f.impayees = sqlite3_column_double(st, 0); });
    run((std::string("SELECT COALESCE(depenseType, 5), TOTAL(sommeDepense) FROM depenses") + where +
         " AND depenseState = 1 GROUP BY 1").c_str(),
        [&](sqlite3_stmt* st) {
          const double s = sqlite3_column_double(st, 1);
          f.parType[static_cast<std::size_t>(sqlite3_column_int(st, 0))] += s;
          f.depenses += s;
        });
    run((std::string("SELECT COUNT(*) FROM depenses") + where + " AND depenseState = 0").c_str(),
        [&](sqlite3_stmt* st) { f.pending = static_cast<std::size_t>(sqlite3_column_int64(st, 0)); });
    return f;
  }

  int size;
  test::TempDir dir;
  std::shared_ptr<objectdb::ObjectDb> db;
  std::unique_ptr<ComptabiliteServices> services;
  sqlite3* lite = nullptr;
  sqlite3* covering = nullptr;
};

std::unique_ptr<Bench> theBench;

// The bench of n invoices; the one before is let go (its data is large).
Bench& benchOf(int n) {
  if (!theBench || theBench->size != n) {
    theBench.reset();
    theBench = std::make_unique<Bench>(n);
  }
  return *theBench;
}

constexpr int kSizes[] = {10000, 50000, 200000};

const DateTime kMonthStart = DateTime::utc(2024, 6, 1);
const DateTime kMonthEnd = DateTime::utc(2024, 7, 1).addMicroseconds(-1);
const DateTime kYearEnd = DateTime::utc(2025, 1, 1).addMicroseconds(-1);

// Both sides give the same figures; false (and a message) when they differ.
bool sameFigures(Bench& bench) {
  for (auto [start, end] : {std::pair{kMonthStart, kMonthEnd}, std::pair{kYearStart, kYearEnd}}) {
    const Figures a = bench.objectDb(start, end);
    for (sqlite3* on : {bench.lite, bench.covering}) {
      const Figures b = bench.sqlite(start, end, on);
      if (std::abs(a.recu - b.recu) > 1e-3 || std::abs(a.impayees - b.impayees) > 1e-3 ||
          std::abs(a.depenses - b.depenses) > 1e-3 || std::abs(a.benefice - b.benefice) > 1e-3 ||
          a.pending != b.pending) {
        std::fprintf(stderr, "figures differ: %f/%f %f/%f %f/%f %zu/%zu\n", a.recu, b.recu,
                     a.impayees, b.impayees, a.depenses, b.depenses, a.pending, b.pending);
        return false;
      }
    }
  }
  return true;
}

// side: 0 the object database, 1 SQLite, 2 SQLite with covering indexes.
void figures(benchmark::State& state, int side, DateTime start, DateTime end) {
  Bench& bench = benchOf(int(state.range(0)));
  if (!sameFigures(bench)) {
    state.SkipWithError("the figures differ");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(side == 0   ? bench.objectDb(start, end)
                             : side == 1 ? bench.sqlite(start, end, bench.lite)
                                         : bench.sqlite(start, end, bench.covering));
  }
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      // The median of the repetitions (the first run of a process pays its warm-up).
      if (r.run_type != Run::RT_Aggregate || r.aggregate_name != "median") continue;
      // "BM_FiguresMonth_ObjectDb/50000/repeats:5/real_time_median" -> "BM_FiguresMonth_ObjectDb/50000"
      std::string name = r.benchmark_name();
      if (const auto at = name.find("/repeats"); at != std::string::npos) name.erase(at);
      times_[name] = r.GetAdjustedRealTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (int n : kSizes) {
      for (const char* name : {"FiguresMonth", "FiguresYear"}) {
        const std::string size = "/" + std::to_string(n);
        const auto ours = times_.find(std::string("BM_") + name + "_ObjectDb" + size);
        const auto theirs = times_.find(std::string("BM_") + name + "_SQLite" + size);
        if (ours == times_.end() || theirs == times_.end()) continue;
        std::printf("ratio %s%s: %.2f (%.3f ms / SQLite %.3f ms; goal <= 1)\n", name,
                    size.c_str(), ours->second / theirs->second, ours->second, theirs->second);
        const auto cover = times_.find(std::string("BM_") + name + "_SQLiteCovering" + size);
        if (cover == times_.end()) continue;
        std::printf("  against covering SQLite indexes: %.2f (SQLite %.3f ms)\n",
                    ours->second / cover->second, cover->second);
      }
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // One size after the other, so each data set is built once.
  for (int n : kSizes) {
    for (auto [name, start, end] : {std::tuple{"FiguresMonth", kMonthStart, kMonthEnd},
                                    std::tuple{"FiguresYear", kYearStart, kYearEnd}}) {
      for (int side : {0, 1, 2}) {
        const char* sides[] = {"_ObjectDb", "_SQLite", "_SQLiteCovering"};
        const std::string full = std::string("BM_") + name + sides[side];
        benchmark::RegisterBenchmark(full.c_str(), figures, side, start, end)
            ->Arg(n)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
      }
    }
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  theBench.reset();
  return 0;
}
