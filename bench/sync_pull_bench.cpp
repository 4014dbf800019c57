// A pull of 10,000 clients from the loopback test backend into a real local
// database (HTTP, JSON, records, one write transaction), against the floor of
// parsing the same reply body with nlohmann::json alone, in the same run:
// - PullClients: syncClientSchema(0) end to end;
// - HttpAndParse: the same request through the HTTP client alone (transfer and parse);
// - DecodeAndStore: the body read element by element into records and stored, no HTTP;
// - ParseOnly: Json::parse of the body, the floor.
// Ends with "ratio <name>: time / parse time" for each of the others.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSettings>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/json_list_reader.h"
#include "core/service_locator.h"
#include "domain/providers/session_state.h"
#include "domain/providers/synchronisation_smart_repository_impl.h"
#include "domain/store/client_schema.h"
#include "domain/store/pending_change_schema.h"
#include "support/run_task.h"
#include "support/temp_dir.h"
#include "support/test_backend.h"

namespace {

using namespace zelvora;

constexpr int kClients = 10000;
constexpr const char* kAccount = "aZ3kLm9QpR2sT4uV6wX8yB0cD1eF5gH7iJ9kL1mN";
constexpr std::int64_t kStructureId = 1712345000000;

Json replyBody() {
  Json list = Json::array();
  for (int i = 0; i < kClients; ++i) {
    list.push_back(Json{{"id", 1712345678901 + i},
                        {"apiObjetId", kAccount},
                        {"structureId", kStructureId},
                        {"nomComplet", "Client n°" + std::to_string(i) + " Diallo"},
                        {"email", "client" + std::to_string(i) + "@example.org"},
                        {"telephone", "+221 77 " + std::to_string(1000000 + i)},
                        {"clientType", i % 3 ? "PARTICULIER" : "ENTREPRISE"},
                        {"createAt", "2024-03-05T09:07:00.000Z"},
                        {"updateAt", "2024-03-06T10:00:00.000Z"},
                        {"deleteAt", nullptr}});
  }
  return list;
}

// One backend, one database and one synchroniser for the whole run.
struct Bench {
  Bench() : body(replyBody()), text(body.dump()) {
    backend.start();
    backend.script("/api/sync/clients", test::Answer::json(200, body));
    objectdb::ObjectDb::Options o;
    o.directory = dir.path();
    o.maxSizeMiB = 1024;
    db = std::shared_ptr<objectdb::ObjectDb>(
        objectdb::ObjectDb::open(o, {ClientSchema(), PendingChangeSchema()}));
    HttpOptions options;
    options.baseUrl = QUrl(QString::fromStdString(backend.baseUrl()));
    client = std::make_shared<HttpClient>(options);
    SessionState::shared()->updateUsersSessionInfo(
        UserAccount{.id = 1, .apiObjetId = kAccount, .structureId = kStructureId});
    synchroniser = std::make_shared<SynchronisationSmartRepositoryImpl>(db, client);
  }

  test::TempDir dir;
  test::TestBackend backend;
  Json body;
  std::string text;
  std::shared_ptr<objectdb::ObjectDb> db;
  std::shared_ptr<HttpClient> client;
  std::shared_ptr<SynchronisationSmartRepositoryImpl> synchroniser;
};

// Made by main before the benchmarks run and dropped before the event loop's application.
std::unique_ptr<Bench> theBench;
Bench& bench() { return *theBench; }

void BM_PullClients(benchmark::State& state) {
  Bench& b = bench();
  for (auto _ : state) {
    benchmark::DoNotOptimize(test::runTask(b.synchroniser->syncClientSchema(0)));
  }
  if (b.db->collection<Client>().count() != std::size_t(kClients))
    state.SkipWithError("not stored");
  state.SetItemsProcessed(state.iterations() * kClients);
}

void BM_DecodeAndStore(benchmark::State& state) {
  Bench& b = bench();
  for (auto _ : state) {
    // Element by element, as a pull reads its reply.
    std::vector<Client> records;
    records.reserve(kClients);
    bool isList = false;
    readJsonList(
        b.text, [&](Json&& e) { records.push_back(*record::fromJson<Client>(e)); }, isList);
    b.db->collection<Client>().putAll(records);
  }
  state.SetItemsProcessed(state.iterations() * kClients);
}

void BM_ParseOnly(benchmark::State& state) {
  Bench& b = bench();
  for (auto _ : state) benchmark::DoNotOptimize(Json::parse(b.text));
  state.SetItemsProcessed(state.iterations() * kClients);
}

void BM_HttpAndParse(benchmark::State& state) {
  Bench& b = bench();
  for (auto _ : state) {
    benchmark::DoNotOptimize(test::runTask(b.client->post("/api/sync/clients", "[]", {})));
  }
  state.SetItemsProcessed(state.iterations() * kClients);
}
BENCHMARK(BM_PullClients)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HttpAndParse)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeAndStore)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// Prints "ratio <name>: x" of every benchmark against BM_ParseOnly.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration) continue;
      const std::string name = r.benchmark_name();
      times_[name.substr(0, name.find('/'))] = r.GetAdjustedRealTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto floor = times_.find("BM_ParseOnly");
    if (floor == times_.end() || floor->second <= 0) return;
    for (const auto& [name, time] : times_) {
      if (name == floor->first) continue;
      std::printf("ratio %s: %.2f (%.3f ms / parse alone %.3f ms)\n", name.substr(3).c_str(),
                  time / floor->second, time, floor->second);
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
  theBench = std::make_unique<Bench>();
  // The first pull inserts; the timed ones replace the same records.
  test::runTask(theBench->synchroniser->syncClientSchema(0));
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  theBench.reset();
  return 0;
}
