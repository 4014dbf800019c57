// The finances export of 50,000 rows (40,000 invoices and 10,000 expenses)
// against raw libxlsxwriter writing the same cells, in the same run:
// - Finances_Export: as the application makes it: the entries read from the
//   stored fields of a local database (ComptabiliteServices::getFinanceEntries),
//   the rows made and sorted by date, then the workbook written with its
//   header style and column widths;
// - Finances_Raw: from the same entries, already read: sorted by date, each
//   cell's text made with the same text functions and written at once with
//   libxlsxwriter calls alone (one header format, no widths);
// - Finances_InterfaceThread: the share of the export that holds the window's
//   thread, the entries read from the store (the table and the workbook are
//   made on a worker thread).
// Each runs five times, the repetitions of both interleaved; ends with "ratio Finances: export time / raw time" of
// the medians and the goal (<= 1).

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/config/http_client.h"
#include "core/record/enumeration.h"
#include "core/service_locator.h"
#include "domain/providers/session_state.h"
#include "domain/providers/synchronisation_smart_repository_impl.h"
#include "domain/store/local_database.h"
#include "infrastructure/dal/services/comptabilite_services.h"
#include "output/spreadsheet_exports.h"
#include "platform/network/switchable_connectivity_probe.h"
#include "offline_accounting_store.h"
#include "support/run_task.h"
#include "support/temp_dir.h"

namespace {

using namespace zelvora;

constexpr int kInvoices = 40000;
constexpr int kExpenses = 10000;
constexpr std::int64_t kStructure = 10;
const DateTime kNow = DateTime::utc(2025, 1, 1);

struct Data {
  Data() {
    db = bench::openOfflineAccountingStore(dir.path(), 1024, kStructure);
    services = std::make_unique<ComptabiliteServices>();

    std::vector<Facture> factures;
    std::vector<Depense> depenses;
    const DateTime start = DateTime::utc(2024, 1, 1);
    for (int i = 0; i < kInvoices; ++i) {
      Facture f;
      f.id = 1712345678901 + i;
      f.structureId = kStructure;
      f.montantTotal = 1000.0 + i % 5000 * 1.25;
      f.montantTotalHt = *f.montantTotal / 1.1925;
      f.resteApayer = i % 3 ? 0.0 : 250.5;
      f.remise = i % 10 ? 0.0 : 100.0;
      f.factureStatus = static_cast<FactureStatus>(i % 3);
      f.payementType = static_cast<PayementType>(i % 3);
      f.updateAt = start.addSeconds((i * 7919LL) % 31000000);
      f.createAt = f.updateAt;
      factures.push_back(std::move(f));
    }
    for (int i = 0; i < kExpenses; ++i) {
      Depense d;
      d.id = 1712345000000 + i;
      d.structureId = kStructure;
      d.depenseState = static_cast<DemandeDepenseState>(i % 3);
      d.depenseType = static_cast<DepenseType>(i % 6);
      d.sommeDepense = 100.0 + i % 300;
      d.updateAt = start.addSeconds((i * 104729LL) % 31000000);
      d.createAt = d.updateAt;
      depenses.push_back(std::move(d));
    }
    db->collection<Facture>().putAll(factures);
    db->collection<Depense>().putAll(depenses);
    entries = readEntries();
    // The application's rows are those of the records.
    if (output::financesTable(entries, kNow).rows !=
        output::financesTable(factures, depenses, kNow).rows) {
      std::fprintf(stderr, "the entries read differ from the records\n");
      std::abort();
    }
  }
  ~Data() {
    services.reset();
    ServiceLocator::instance().clear();
  }
  std::vector<FinanceEntry> readEntries() {
    return test::runTask(services->getFinanceEntries());
  }

  test::TempDir dir;
  std::shared_ptr<objectdb::ObjectDb> db;
  std::unique_ptr<ComptabiliteServices> services;
  std::vector<FinanceEntry> entries;  // the raw side's
};

Data& data() {
  static Data d;
  return d;
}

void BM_Finances_Export(benchmark::State& state) {
  Data& d = data();
  const std::string path = (d.dir.path() / "export.xlsx").string();
  for (auto _ : state) {
    const output::XlsxTable table = output::financesTable(d.readEntries(), kNow);
    if (!output::writeXlsxTable(path, table)) std::abort();
  }
}

// What the export keeps on the interface thread: the entries read from the
// store (the table and the workbook are made on a worker thread).
void BM_Finances_InterfaceThread(benchmark::State& state) {
  Data& d = data();
  for (auto _ : state) benchmark::DoNotOptimize(d.readEntries().size());
}

// The cells of an entry, made one at a time into one text.
template <class Write>
void rawCells(const FinanceEntry& e, Write&& write) {
  auto label = [](const auto& v) { return v ? std::string(enumLabel(*v)) : std::string(); };
  write(0, output::cellText(e.id));
  write(1, e.entree ? "ENTREE" : "SORTIE");
  write(2, e.entree ? label(e.factureStatus) : label(e.depenseState));
  write(3, e.entree ? output::cellText(e.montantTotalHt) : "/");
  write(4, output::cellText(e.montantTotal));
  write(5, e.entree ? output::cellText(e.resteApayer) : "/");
  write(6, e.entree ? output::cellText(e.remise) : "/");
  write(7, e.entree ? label(e.payementType) : "/");
  write(8, e.entree ? "Facture" : label(e.depenseType));
  write(9, output::cellText(e.updateAt));
}

void BM_Finances_Raw(benchmark::State& state) {
  Data& d = data();
  const std::string path = (d.dir.path() / "raw.xlsx").string();
  const std::vector<std::string> headers = {"REFERENCE",     "FLUX",          "STATUS",
                                            "MONTANT TOTAL HT", "MONTANT TOTAL", "RESTE A PAYER",
                                            "REMISE",        "TYPE DE PAYEMENT", "MOTIF", "DATE"};
  for (auto _ : state) {
    std::vector<const FinanceEntry*> sorted;
    sorted.reserve(d.entries.size());
    for (const FinanceEntry& e : d.entries) sorted.push_back(&e);
    auto at = [](const FinanceEntry* e) {
      return (e->updateAt ? *e->updateAt : kNow).microsecondsSinceEpoch();
    };
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const FinanceEntry* a, const FinanceEntry* b) { return at(a) < at(b); });
    lxw_workbook* book = workbook_new(path.c_str());
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Finances");
    lxw_format* header = workbook_add_format(book);
    format_set_bg_color(header, 0xFDFDFE);
    format_set_pattern(header, LXW_PATTERN_SOLID);
    format_set_font_color(header, 0x131313);
    format_set_font_name(header, "Calibri");
    for (std::size_t c = 0; c < headers.size(); ++c) {
      worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), headers[c].c_str(), header);
    }
    lxw_row_t row = 1;
    for (const FinanceEntry* e : sorted) {
      rawCells(*e, [&](lxw_col_t c, const std::string& text) {
        worksheet_write_string(sheet, row, c, text.c_str(), nullptr);
      });
      ++row;
    }
    if (workbook_close(book) != LXW_NO_ERROR) std::abort();
  }
}

BENCHMARK(BM_Finances_Export)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Finances_Raw)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Finances_InterfaceThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      // The median of the repetitions (the first run of a process pays its warm-up).
      if (r.run_type != Run::RT_Aggregate || r.aggregate_name != "median") continue;
      const std::string name = r.benchmark_name();
      times_[name.substr(0, name.find('/'))] = r.GetAdjustedRealTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto ours = times_.find("BM_Finances_Export");
    const auto raw = times_.find("BM_Finances_Raw");
    if (ours == times_.end() || raw == times_.end()) return;
    std::printf("ratio Finances: %.2f (%.1f ms / raw libxlsxwriter %.1f ms; goal <= 1)\n",
                ours->second / raw->second, ours->second, raw->second);
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // The repetitions of both sides interleaved, so that each sees the same
  // heap and the same load (the one run second was up to 20% slower).
  std::vector<char*> args(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave.data());
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  argc = count;
  argv = args.data();
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  data();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
