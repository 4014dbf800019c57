// JSON form of a record: write and read back through the record description;
// a reply holding an object of many keys where no record field takes one.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "core/json_list_reader.h"
#include "domain/models/catalogue.h"
#include "domain/models/client.h"
#include "domain/providers/reply_limits.h"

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

// A reply of one catalogue entry holding an object of N keys where its reader
// takes a text (`label`) or in its text list (`urlsImages`, where an object
// is kept as its text form), read as a pull reads it, against a plain parse
// of the same bytes into nlohmann::json (keys in a sorted map).
std::string untypedObjectReply(std::int64_t keys, bool inTextList) {
  std::string object = "{";
  for (std::int64_t i = 0; i < keys; ++i) {
    object += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
  }
  object += "}";
  return std::string(R"([{"id":1,"apiObjetId":"a",)") +
         (inTextList ? R"("urlsImages":[)" + object + "]" : R"("label":)" + object) + "}]";
}

void untypedObjectRead(benchmark::State& state, bool inTextList) {
  const std::string text = untypedObjectReply(state.range(0), inTextList);
  const JsonListLimits limits = replyRecordLimits<Catalogue>();
  for (auto _ : state) {
    bool isList = false;
    std::size_t handed = 0;
    readJsonList(
        text, limits, [&](Json&& e, std::size_t) { handed += e.size(); },
        [&](std::optional<std::int64_t>, JsonRefusal) {}, isList);
    benchmark::DoNotOptimize(handed);
  }
  state.SetBytesProcessed(std::int64_t(state.iterations() * text.size()));
}
void BM_UntypedObjectInText(benchmark::State& state) { untypedObjectRead(state, false); }
void BM_UntypedObjectInTextList(benchmark::State& state) { untypedObjectRead(state, true); }
void BM_UntypedObjectPlainParse(benchmark::State& state) {
  const std::string text = untypedObjectReply(state.range(0), true);
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
  state.SetBytesProcessed(std::int64_t(state.iterations() * text.size()));
}
BENCHMARK(BM_UntypedObjectInText)->Arg(20000)->Arg(160000)->Arg(400000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UntypedObjectInTextList)->Arg(20000)->Arg(160000)->Arg(400000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UntypedObjectPlainParse)->Arg(20000)->Arg(160000)->Arg(400000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
