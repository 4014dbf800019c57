// The clients page's list over 50,000 stored clients of the structure (and
// 2,000 deleted, 2,000 of another structure): opening it as whole records
// (the list query's records into the page's model and filter, newest change
// first) against opening it as rows built on demand (the ids and change times
// of the same query), each with the first 12 cards' records read as a view
// draws them; and the first search after opening, which reads every row's
// name and e-mail (from the records, or from the stored fields).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "core/list/record_list_filter.h"
#include "core/list/record_rows.h"
#include "domain/store/client_schema.h"
#include "domain/store/local_database.h"
#include "platform/objectdb/object_db.h"

namespace {

using namespace zelvora;

constexpr int kClients = 50'000;
constexpr std::int64_t kStructureId = 1'712'345'000'000;

struct ClientsGround {
  ClientsGround() {
    objectdb::ObjectDb::Options o;
    o.directory = dir.path().toStdString();
    o.name = "zelvora";
    o.maxSizeMiB = 1024;
    db = std::shared_ptr<objectdb::ObjectDb>(
        objectdb::ObjectDb::open(o, store::localDatabaseSchemas()));
    static const char* names[] = {"Awa", "Binta", "Carine", "Dany", "Eto", "Fadi", "Gael"};
    std::vector<Client> clients;
    for (int i = 0; i < kClients + 4'000; ++i) {
      Client c;
      c.id = 1'700'000'000'000 + i;
      c.apiObjetId = "aZ3kLm9QpR2sT4uV6wX8yB0cD1eF5gH7iJ9kL1mN";
      c.structureId = i < kClients + 2'000 ? kStructureId : kStructureId + 1;
      c.nomComplet = std::string(names[i % 7]) + " Ndiaye " + std::to_string(i);
      c.email = "client" + std::to_string(i) + "@shop.cm";
      c.telephone = std::to_string(690'000'000 + i);
      c.clientType = ClientType::PARTICULIER;
      c.createAt = DateTime::utc(2024, 1, 1).addSeconds(i);
      c.updateAt = DateTime::utc(2024, 1, 1).addSeconds((i * 7919) % kClients);
      if (i >= kClients && i < kClients + 2'000) c.deleteAt = c.updateAt;
      clients.push_back(std::move(c));
    }
    db->collection<Client>().putAll(clients);
  }

  store::RecordQuery<Client> listQuery() const {
    return clients(*db).deleteAtIsNull().structureIdEqualTo(kStructureId)
        .sortByUpdateAtDesc();
  }

  QTemporaryDir dir;
  std::shared_ptr<objectdb::ObjectDb> db;
};

ClientsGround& ground() {
  static ClientsGround g;
  return g;
}

// The page's model and filter, opened one way or the other; 12 cards drawn.
struct OpenedList {
  std::unique_ptr<RecordListModel> model{makeRecordListModel<Client>(nullptr)};
  RecordListFilter filter{model.get()};

  explicit OpenedList(bool onDemand) {
    filter.setSearchColumns({QStringLiteral("nomComplet"), QStringLiteral("email")});
    filter.sortBy(QStringLiteral("updateAt"), Qt::DescendingOrder);
    if (onDemand) {
      model->setRows(ground().listQuery().findRows(ground().db));
    } else {
      model->setRecords(ground().listQuery().findAll());
    }
    for (int row = 0; row < 12; ++row) {
      benchmark::DoNotOptimize(RecordListModel::recordAt<Client>(filter.index(row, 0)));
    }
  }
};

void BM_OpenClients(benchmark::State& state) {
  ground();
  for (auto _ : state) {
    OpenedList list(state.range(0) != 0);
    benchmark::DoNotOptimize(list.filter.rowCount());
    state.PauseTiming();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenClients)->Arg(0)->Arg(1)->ArgName("onDemand")->Unit(benchmark::kMillisecond);

// Opening, then the first search: every row's name and e-mail read.
void BM_OpenAndFirstSearch(benchmark::State& state) {
  ground();
  for (auto _ : state) {
    OpenedList list(state.range(0) != 0);
    list.filter.setSearchText(QStringLiteral("ndiaye 4999"));
    benchmark::DoNotOptimize(list.filter.rowCount());
    state.PauseTiming();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenAndFirstSearch)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("onDemand")
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
