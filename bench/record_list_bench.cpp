// A product list of 20,000 records: loading it into the list model behind a
// sorted filter, searching it, and changing one record while it is shown.
// One frame is 16 ms.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/list/record_list_filter.h"
#include "core/list/record_rows.h"
#include "domain/models/equipement.h"

namespace {

using namespace zelvora;

constexpr int kProducts = 20'000;

std::vector<Equipement> products() {
  static const char* kinds[] = {"Vis", "Écrou", "Câble", "Clou", "Tuyau", "Prise", "Ampoule"};
  std::vector<Equipement> out;
  out.reserve(kProducts);
  for (int i = 0; i < kProducts; ++i) {
    Equipement e;
    e.id = 1'700'000'000'000 + i;
    e.apiObjetId = "aZ3kLm9QpR2sT4uV6wX8yB0cD1eF5gH7iJ9kL1mN";
    e.structureId = 1'712'345'000'000;
    e.name = std::string(kinds[i % 7]) + " modèle " + std::to_string(i);
    e.codeBar = std::to_string(6'000'000'000'000 + i);
    e.description = "Article de quincaillerie, rayon " + std::to_string(i % 40);
    e.category = "Quincaillerie";
    e.unite = "piece";
    e.prix = 100.0 + i % 997;
    e.margeProduit = 25;
    e.qteInitial = 100;
    e.qteRestante = i % 100;
    e.equipementType = EquipementType::PRODUIT;
    e.createAt = DateTime::utc(2024, 1, 1).addSeconds(i);
    e.updateAt = e.createAt;
    out.push_back(std::move(e));
  }
  return out;
}

// setRecords into a model shown through a filter sorted by name.
void BM_LoadProductsSortedByName(benchmark::State& state) {
  const std::vector<Equipement> all = products();
  std::unique_ptr<RecordListModel> model(makeRecordListModel<Equipement>(nullptr));
  RecordListFilter filter(model.get());
  filter.sortBy("name");
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<Equipement> copy = all;
    state.ResumeTiming();
    model->setRecords(std::move(copy));
    benchmark::DoNotOptimize(filter.rowCount());
  }
  state.SetItemsProcessed(state.iterations() * kProducts);
}
BENCHMARK(BM_LoadProductsSortedByName)->Unit(benchmark::kMillisecond);

// The same without sorting (the list in query order).
void BM_LoadProducts(benchmark::State& state) {
  const std::vector<Equipement> all = products();
  std::unique_ptr<RecordListModel> model(makeRecordListModel<Equipement>(nullptr));
  RecordListFilter filter(model.get());
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<Equipement> copy = all;
    state.ResumeTiming();
    model->setRecords(std::move(copy));
    benchmark::DoNotOptimize(filter.rowCount());
  }
  state.SetItemsProcessed(state.iterations() * kProducts);
}
BENCHMARK(BM_LoadProducts)->Unit(benchmark::kMillisecond);

// Typing a search over the text columns, then clearing it: two filter passes.
void BM_SearchProducts(benchmark::State& state) {
  std::unique_ptr<RecordListModel> model(makeRecordListModel<Equipement>(nullptr));
  model->setRecords(products());
  RecordListFilter filter(model.get());
  filter.sortBy("name");
  if (state.range(0) == 1) filter.setSearchColumns({"name", "codeBar"});
  for (auto _ : state) {
    filter.setSearchText("ÉCROU MODÈLE 12");
    benchmark::DoNotOptimize(filter.rowCount());
    filter.setSearchText("");
    benchmark::DoNotOptimize(filter.rowCount());
  }
  state.SetItemsProcessed(state.iterations() * kProducts * 2);
}
BENCHMARK(BM_SearchProducts)->Arg(0)->Arg(1)->ArgName("nameAndCodeOnly")->Unit(benchmark::kMillisecond);

// One record changed by id while the sorted, searched list is shown.
void BM_ChangeOneProduct(benchmark::State& state) {
  std::vector<Equipement> all = products();
  std::unique_ptr<RecordListModel> model(makeRecordListModel<Equipement>(nullptr));
  model->setRecords(all);
  RecordListFilter filter(model.get());
  filter.sortBy("name");
  filter.setSearchText("vis");
  Equipement changed = all[kProducts / 2];
  int i = 0;
  for (auto _ : state) {
    changed.name = "Vis renommée " + std::to_string(i++);
    model->upsert(changed);
    benchmark::DoNotOptimize(filter.rowCount());
  }
}
BENCHMARK(BM_ChangeOneProduct)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
