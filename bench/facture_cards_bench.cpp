// The lines of invoice cards as a list draws them (FactureCard::lineTexts, at
// each paint of each card shown): 1,000 cards of 5 lines and 20 of 200, of
// earlier versions' invoices whose unrounded total lands on a whole cent.
// "first": every card worked out, today's rates having changed; "again": the
// same cards painted again, as a list scrolled back and forth paints them.
#include <benchmark/benchmark.h>

#include <vector>

#include "domain/providers/session_state.h"
#include "presentation/core/components/facture_card.h"
#include "reprinted_invoices.h"

namespace {

using namespace zelvora;

void BM_CardLines(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  const int cards = static_cast<int>(state.range(1));
  const bool again = state.range(2) == 1;
  std::vector<Facture> invoices;
  for (int i = 0; i < cards; ++i) {
    invoices.push_back(bench::reprinted(bench::kWholeCent, lines));
    invoices.back().id = i + 1;
  }
  Structure& structure = *SessionState::shared()->currentStructure;
  structure.margeProduit = 20.0;
  structure.tva = 18.0;
  for (const Facture& f : invoices) benchmark::DoNotOptimize(FactureCard::lineTexts(f).data());
  for (auto _ : state) {
    // Neither rate gives the totals back: a change of them works every card out again.
    if (!again) structure.tva = *structure.tva == 18.0 ? 18.5 : 18.0;
    for (const Facture& f : invoices) benchmark::DoNotOptimize(FactureCard::lineTexts(f).data());
  }
  state.counters["cards_per_second"] =
      benchmark::Counter(static_cast<double>(cards) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CardLines)
    ->ArgNames({"lines", "cards", "again"})
    ->Args({5, 1000, 0})
    ->Args({5, 1000, 1})
    ->Args({200, 20, 0})
    ->Args({200, 20, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
