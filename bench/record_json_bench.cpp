// JSON form of a record: write and read back through the record description.
#include <benchmark/benchmark.h>

#include "domain/models/client.h"

namespace {

using namespace zelvora;

Client sampleClient() {
  Client c;
  c.id = 1712345678901;
  c.apiObjetId = "aZ3kLm9QpR2sT4uV6wX8yB0cD1eF5gH7iJ9kL1mN";
  c.structureId = 1712345000000;
  c.nomComplet = "Awa Diallo";
  c.email = "awa.diallo@example.org";
  c.telephone = "+221 77 123 45 67";
  c.clientType = ClientType::ENTREPRISE;
  c.createAt = DateTime::utc(2024, 3, 5, 9, 7);
  c.updateAt = DateTime::utc(2024, 3, 6, 10, 0);
  return c;
}

void BM_ClientToJson(benchmark::State& state) {
  const Client c = sampleClient();
  for (auto _ : state) benchmark::DoNotOptimize(record::toJson(c));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ClientToJson);

void BM_ClientFromJson(benchmark::State& state) {
  Json j = record::toJson(sampleClient());
  j["createAt"] = "2024-03-05T09:07:00.000Z";
  j["updateAt"] = "2024-03-06T10:00:00.000Z";
  for (auto _ : state) benchmark::DoNotOptimize(record::fromJson<Client>(j));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ClientFromJson);

void BM_ClientFromJsonText(benchmark::State& state) {
  Json j = record::toJson(sampleClient());
  j["createAt"] = "2024-03-05T09:07:00.000Z";
  const std::string text = j.dump();
  for (auto _ : state) benchmark::DoNotOptimize(record::fromJson<Client>(Json::parse(text)));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ClientFromJsonText);

}  // namespace

BENCHMARK_MAIN();
