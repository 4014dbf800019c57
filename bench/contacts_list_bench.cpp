// The clients page's list over 50,000 stored clients of the structure (and
// 2,000 deleted, 2,000 of another structure): opening it as whole records
// (the list query's records into the page's model and filter, newest change
// first) against opening it as rows built on demand (the ids and change times
// of the same query), each with the first 12 cards' records read as a view
// draws them; and the first search after opening, which reads every row's
// name and e-mail (from the records, or from the stored fields). The same
// for the products list over 50,000 products (with 2,000 services and 2,000
// deleted products beside them), then a category chosen (each row's category
// read from the record, or from the key the row holds), and for the orders
// page over 50,000 orders in progress of three lines each (2,000 delivered
// beside them).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "core/list/record_list_filter.h"
#include "core/list/record_rows.h"
#include "domain/store/client_schema.h"
#include "domain/store/commande_schema.h"
#include "domain/store/equipement_schema.h"
#include "domain/store/local_database.h"
#include "platform/objectdb/object_db.h"
#include "local_store.h"

namespace {

using namespace zelvora;

constexpr int kClients = 50'000;
constexpr std::int64_t kStructureId = 1'712'345'000'000;

struct ClientsGround {
  ClientsGround() {
    db = bench::openLocalStore(dir.path().toStdString());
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

constexpr int kProducts = 50'000;
constexpr int kOrders = 50'000;

struct ProductsGround {
  ProductsGround() {
    db = bench::openLocalStore(dir.path().toStdString(), 2048);
    static const char* kinds[] = {"Vis", "\xC3\x89" "crou", "C\xC3\xA2" "ble", "Clou", "Tuyau"};
    std::vector<Equipement> products;
    for (int i = 0; i < kProducts + 4'000; ++i) {
      Equipement e;
      e.id = 1'700'000'000'000 + i;
      e.apiObjetId = "aZ3kLm9QpR2sT4uV6wX8yB0cD1eF5gH7iJ9kL1mN";
      e.structureId = kStructureId;
      e.codeBar = std::to_string(6'000'000'000'000 + i);
      e.categoryId = 1 + i % 40;
      e.name = std::string(kinds[i % 5]) + " mod\xC3\xA8le " + std::to_string(i);
      e.description = "Article de quincaillerie, rayon " + std::to_string(i % 40);
      e.unite = "pc";
      e.prix = 100.0 + i % 997;
      e.qteInitial = 100;
      e.qteRestante = i % 100;
      e.equipementType = i < kProducts + 2'000 ? EquipementType::PRODUIT : EquipementType::SERVICE;
      e.createAt = DateTime::utc(2024, 1, 1).addSeconds(i);
      e.updateAt = DateTime::utc(2024, 1, 1).addSeconds((i * 7919) % kProducts);
      if (i >= kProducts && i < kProducts + 2'000) e.deleteAt = e.updateAt;
      products.push_back(std::move(e));
    }
    db->collection<Equipement>().putAll(products);
    std::vector<Commande> orders;
    for (int i = 0; i < kOrders + 2'000; ++i) {
      Commande c;
      c.id = 1'800'000'000'000 + i;
      c.apiObjetId = "aZ3kLm9QpR2sT4uV6wX8yB0cD1eF5gH7iJ9kL1mN";
      c.structureId = kStructureId;
      c.fourniseurAccount = std::make_shared<FourniseurEmbedded>();
      c.fourniseurAccount->nom = "Fournisseur " + std::to_string(i % 300);
      c.fourniseurAccount->phone = std::to_string(690'000'000 + i % 300);
      c.commandeStatus = i < kOrders ? CommandeStatus::EN_COURS : CommandeStatus::LIVRE;
      c.montantTotal = 1'500.0 + i;
      c.equipements = std::make_shared<std::vector<std::shared_ptr<EquipementEmbedded>>>();
      for (int line = 0; line < 3; ++line) {
        auto l = std::make_shared<EquipementEmbedded>();
        l->id = 1'700'000'000'000 + (i + line) % kProducts;
        l->name = "C\xC3\xA2" "ble mod\xC3\xA8le " + std::to_string((i + line) % kProducts);
        l->qteInitial = 10 + line;
        l->prix = 100.0 + line;
        c.equipements->push_back(std::move(l));
      }
      c.createAt = DateTime::utc(2024, 1, 1).addSeconds(i);
      c.updateAt = DateTime::utc(2024, 1, 1).addSeconds((i * 7919) % kOrders);
      orders.push_back(std::move(c));
    }
    db->collection<Commande>().putAll(orders);
  }

  EquipementQuery productsQuery() const {
    return equipements(*db).deleteAtIsNull().structureIdEqualTo(kStructureId)
        .equipementTypeEqualTo(EquipementType::PRODUIT).sortByUpdateAtDesc();
  }
  CommandeQuery ordersQuery() const {
    return store::collectionQuery<CommandeQuery, Commande>(*db).deleteAtIsNull()
        .structureIdEqualTo(kStructureId).commandeStatusEqualTo(CommandeStatus::EN_COURS)
        .sortByUpdateAtDesc();
  }

  QTemporaryDir dir;
  std::shared_ptr<objectdb::ObjectDb> db;
};

ProductsGround& productsGround() {
  static ProductsGround g;
  return g;
}

// The products page's model and filter (searched in the name, codes and
// description), opened one way or the other; 12 cards drawn.
struct OpenedProducts {
  std::unique_ptr<RecordListModel> model{makeRecordListModel<Equipement>(nullptr)};
  RecordListFilter filter{model.get()};

  explicit OpenedProducts(bool onDemand) {
    filter.setSearchColumns({QStringLiteral("name"), QStringLiteral("codeBar"),
                             QStringLiteral("codeNPIU"), QStringLiteral("description")});
    if (onDemand) {
      model->setRows(productsGround().productsQuery().findRows(productsGround().db,
                                                               {"updateAt", "categoryId"}));
    } else {
      model->setRecords(productsGround().productsQuery().findAll());
    }
    for (int row = 0; row < 12; ++row) {
      benchmark::DoNotOptimize(RecordListModel::recordAt<Equipement>(filter.index(row, 0)));
    }
  }

  // The category filter as the page sets it.
  void choose(std::int64_t category) {
    RecordListModel* all = model.get();
    const int column = all->columnOf(QStringLiteral("categoryId"));
    filter.setRowTest([all, category, column](int row) {
      const QVariant id = all->data(all->index(row, column), RecordListModel::SortRole);
      return id.isValid() && id.toLongLong() == category;
    });
  }
};

void BM_OpenProducts(benchmark::State& state) {
  productsGround();
  for (auto _ : state) {
    OpenedProducts list(state.range(0) != 0);
    benchmark::DoNotOptimize(list.filter.rowCount());
    state.PauseTiming();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenProducts)->Arg(0)->Arg(1)->ArgName("onDemand")->Unit(benchmark::kMillisecond);

// Opening, then a category chosen.
void BM_OpenProductsAndChooseCategory(benchmark::State& state) {
  productsGround();
  for (auto _ : state) {
    OpenedProducts list(state.range(0) != 0);
    list.choose(7);
    benchmark::DoNotOptimize(list.filter.rowCount());
    state.PauseTiming();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenProductsAndChooseCategory)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("onDemand")
    ->Unit(benchmark::kMillisecond);

// The orders page's model and filter, newest change first; 12 cards drawn.
void BM_OpenOrders(benchmark::State& state) {
  productsGround();
  for (auto _ : state) {
    std::unique_ptr<RecordListModel> model{makeRecordListModel<Commande>(nullptr)};
    RecordListFilter filter{model.get()};
    filter.sortBy(QStringLiteral("updateAt"), Qt::DescendingOrder);
    if (state.range(0) != 0) {
      model->setRows(productsGround().ordersQuery().findRows(productsGround().db));
    } else {
      model->setRecords(productsGround().ordersQuery().findAll());
    }
    for (int row = 0; row < 12; ++row) {
      benchmark::DoNotOptimize(RecordListModel::recordAt<Commande>(filter.index(row, 0)));
    }
    benchmark::DoNotOptimize(filter.rowCount());
    state.PauseTiming();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenOrders)->Arg(0)->Arg(1)->ArgName("onDemand")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
