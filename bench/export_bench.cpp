// The finances export of 50,000 rows (40,000 invoices and 10,000 expenses)
// against raw libxlsxwriter writing the same cells, in the same run:
// - Finances_Export: the rows built from the records (cell texts, sorted by
//   date), then the workbook written with its header style and column widths;
// - Finances_Raw: the same header and cell texts, already made, written with
//   libxlsxwriter calls alone (one header format, no widths).
// Each runs five times; ends with "ratio Finances: export time / raw time" of
// the medians and the goal (<= 1.2).

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "output/spreadsheet_exports.h"
#include "support/temp_dir.h"

namespace {

using namespace zelvora;

constexpr int kInvoices = 40000;
constexpr int kExpenses = 10000;

struct Data {
  Data() {
    const DateTime start = DateTime::utc(2024, 1, 1);
    for (int i = 0; i < kInvoices; ++i) {
      Facture f;
      f.id = 1712345678901 + i;
      f.montantTotal = 1000.0 + i % 5000 * 1.25;
      f.montantTotalHt = *f.montantTotal / 1.1925;
      f.resteApayer = i % 3 ? 0.0 : 250.5;
      f.remise = i % 10 ? 0.0 : 100.0;
      f.factureStatus = static_cast<FactureStatus>(i % 3);
      f.payementType = static_cast<PayementType>(i % 3);
      f.updateAt = start.addSeconds((i * 7919LL) % 31000000);
      factures.push_back(std::move(f));
    }
    for (int i = 0; i < kExpenses; ++i) {
      Depense d;
      d.id = 1712345000000 + i;
      d.depenseState = static_cast<DemandeDepenseState>(i % 3);
      d.depenseType = static_cast<DepenseType>(i % 6);
      d.sommeDepense = 100.0 + i % 300;
      d.updateAt = start.addSeconds((i * 104729LL) % 31000000);
      depenses.push_back(std::move(d));
    }
    table = output::financesTable(factures, depenses, DateTime::utc(2025, 1, 1));
  }
  std::vector<Facture> factures;
  std::vector<Depense> depenses;
  output::XlsxTable table;  // the raw side's cells
  test::TempDir dir;
};

Data& data() {
  static Data d;
  return d;
}

void BM_Finances_Export(benchmark::State& state) {
  Data& d = data();
  const std::string path = (d.dir.path() / "export.xlsx").string();
  for (auto _ : state) {
    const output::XlsxTable table =
        output::financesTable(d.factures, d.depenses, DateTime::utc(2025, 1, 1));
    if (!output::writeXlsxTable(path, table)) std::abort();
  }
}

void BM_Finances_Raw(benchmark::State& state) {
  Data& d = data();
  const std::string path = (d.dir.path() / "raw.xlsx").string();
  for (auto _ : state) {
    lxw_workbook* book = workbook_new(path.c_str());
    lxw_worksheet* sheet = workbook_add_worksheet(book, d.table.sheetName.c_str());
    lxw_format* header = workbook_add_format(book);
    format_set_bg_color(header, 0xFDFDFE);
    format_set_pattern(header, LXW_PATTERN_SOLID);
    format_set_font_color(header, 0x131313);
    format_set_font_name(header, "Calibri");
    for (std::size_t c = 0; c < d.table.headers.size(); ++c) {
      worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), d.table.headers[c].c_str(), header);
    }
    for (std::size_t r = 0; r < d.table.rows.size(); ++r) {
      const auto& row = d.table.rows[r];
      for (std::size_t c = 0; c < row.size(); ++c) {
        worksheet_write_string(sheet, static_cast<lxw_row_t>(r + 1), static_cast<lxw_col_t>(c),
                               row[c].c_str(), nullptr);
      }
    }
    if (workbook_close(book) != LXW_NO_ERROR) std::abort();
  }
}

BENCHMARK(BM_Finances_Export)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Finances_Raw)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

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
    std::printf("ratio Finances: %.2f (%.1f ms / raw libxlsxwriter %.1f ms; goal <= 1.2)\n",
                ours->second / raw->second, ours->second, raw->second);
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  data();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
