// The cost of making documents as their lines grow: an A4 invoice of 30 and
// of 300 lines and a ticket of 300 lines. Each run reports pages per second;
// the 300-line invoice should cost about ten times the 30-line one. Then a
// reprint's rates and lines (documentRates, printedLines) of 1, 5, 20 and 200
// lines, after today's tax rate changed: a sale made here, an earlier
// version's invoice whose unrounded total lands on a whole cent, and ones
// whose total no rate gives back.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <memory>
#include <regex>

#include "output/documents/a4_documents.h"
#include "output/documents/document_rates.h"
#include "output/documents/ticket_pdf.h"
#include "reprinted_invoices.h"

namespace zelvora::output {
namespace {

Facture invoice(int lines) {
  Facture f;
  f.reference = "BENCH-01";
  f.equipements = std::make_shared<std::vector<std::shared_ptr<EquipementEmbedded>>>();
  for (int n = 1; n <= lines; ++n) {
    auto item = std::make_shared<EquipementEmbedded>();
    item->name = fmt::format("Article numero {}", n);
    item->prix = 1000 + n;
    item->qteSelectionne = n % 7 + 1;
    item->unite = "pc";
    item->equipementType = n % 5 == 0 ? EquipementType::SERVICE : EquipementType::PRODUIT;
    f.equipements->push_back(item);
  }
  f.montantTotal = 1e6;
  f.montantTotalHt = 9e5;
  f.resteApayer = 1e5;
  return f;
}

Structure structure() {
  Structure s;
  s.name = "Quincaillerie Elan";
  s.tva = 19.25;
  s.margeProduit = 20.0;
  s.factureBottomText = "Merci";
  return s;
}

DocumentFormats formats() {
  return DocumentFormats{[](double amount) { return fmt::format("{:.2f} XFA", amount); },
                         [](const DateTime&) { return std::string("lun. 2 juin 2025"); },
                         [](const DateTime&) { return std::string("lun. 2 juin 2025 10:30"); }};
}

int pagesOf(const std::string& pdf) {
  static const std::regex page(R"(/Type\s*/Page[^s])");
  return static_cast<int>(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()));
}

void BM_A4Invoice(benchmark::State& state) {
  A4Theme theme;
  theme.structure = structure();
  theme.accent = Rgb{0.26, 0.17, 0.4};
  theme.modelSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="595" height="842"><rect width="595" height="60" fill="#cfc2e6ff"/></svg>)";
  theme.formats = formats();
  const Facture f = invoice(static_cast<int>(state.range(0)));
  const price::Rates rates = price::ratesOf(theme.structure);
  int pages = 0;
  for (auto _ : state) {
    const std::string pdf = facturePdf(theme, f, rates, {}, DateTime::utc(2025, 1, 1));
    pages = pagesOf(pdf);
    benchmark::DoNotOptimize(pdf.data());
  }
  state.counters["pages"] = pages;
  state.counters["pages_per_second"] =
      benchmark::Counter(static_cast<double>(pages) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_A4Invoice)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);

void BM_Ticket(benchmark::State& state) {
  TicketData data;
  data.structure = structure();
  data.rates = price::ratesOf(data.structure);
  data.facture = invoice(static_cast<int>(state.range(0)));
  data.appLine = "Zelvora v1";
  data.formats = formats();
  int pages = 0;
  for (auto _ : state) {
    const std::string pdf = ticketPdf(data);
    pages = pagesOf(pdf);
    benchmark::DoNotOptimize(pdf.data());
  }
  state.counters["pages"] = pages;
  state.counters["pages_per_second"] =
      benchmark::Counter(static_cast<double>(pages) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Ticket)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);

void BM_ReprintRates(benchmark::State& state) {
  const Facture f =
      bench::reprinted(static_cast<bench::Shape>(state.range(0)), static_cast<int>(state.range(1)));
  const price::Rates today{20.0, 18.0, 0.0};
  for (auto _ : state) {
    const price::Rates rates = documentRates(f, today);
    const std::vector<PrintedLine> lines = printedLines(f, rates);
    benchmark::DoNotOptimize(lines.data());
  }
  state.counters["tva"] = documentRates(f, today).tva.value_or(-1);
}
BENCHMARK(BM_ReprintRates)
    ->ArgNames({"shape", "lines"})
    ->ArgsProduct({{bench::kSale, bench::kWholeCent}, {1, 5, 20, 200}})
    ->Args({bench::kNoRate, 200})
    ->ArgsProduct({{bench::kCentAbove}, {1, 5, 20, 200}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zelvora::output

BENCHMARK_MAIN();
