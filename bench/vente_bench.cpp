// The point of sale over 20,000 stored products: one keystroke of the search
// (narrowing the shown products, then the cart rebuilt) against a plain loop
// over the names lowered once, before the keystrokes, looking for the text in
// each; and one scan (code ->
// product -> one unit more, stored, cart rebuilt); and the keystroke with the
// screen's list shown. One frame is 16 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSettings>
#include <memory>
#include <string>
#include <vector>

#include "core/service_locator.h"
#include "domain/providers/id_generator.h"
#include "domain/providers/session_state.h"
#include "domain/store/local_database.h"
#include "platform/network/switchable_connectivity_probe.h"
#include "platform/objectdb/object_db.h"
#include "platform/sound/recording_sound_player.h"
#include "presentation/vente/controllers/vente_controller.h"
#include "presentation/vente/vente_screen.h"
#include "support/run_task.h"
#include "support/temp_dir.h"
#include "local_services.h"
#include "local_store.h"

namespace {

using namespace zelvora;

constexpr int kProducts = 20'000;
constexpr std::int64_t kStructureId = 1'712'345'000'000;

// What a seller types, one keystroke after the other.
const std::vector<QString>& keystrokes() {
  static const std::vector<QString> typed = {"c", "câ", "câb", "câbl", "câble", "câble ",
                                             "câble m", "câble mo", "câble mod", "m", "mo",
                                             "mod", "modè", "modèle 1", "modèle 12"};
  return typed;
}

class Ground {
 public:
  Ground() {
    ServiceLocator& locator = ServiceLocator::instance();
    db = bench::openLocalStore(dir_.path());
    locator.put(db);
    bench::putLocalServices(locator, dir_.path(), false);
    locator.put<SoundPlayer>(std::make_shared<RecordingSoundPlayer>());
    Structure& structure = *SessionState::shared()->currentStructure;
    structure.id = kStructureId;
    structure.margeProduit = 10;
    structure.tva = 19.25;

    static const char* kinds[] = {"Vis", "Écrou", "Câble", "Clou", "Tuyau", "Prise", "Ampoule"};
    std::vector<Equipement> products;
    products.reserve(kProducts);
    for (int i = 0; i < kProducts; ++i) {
      Equipement e;
      e.id = 1'700'000'000'000 + i;
      e.structureId = kStructureId;
      e.name = std::string(kinds[i % 7]) + " modèle " + std::to_string(i);
      e.codeBar = std::to_string(6'000'000'000'000 + i);
      e.description = "Article de quincaillerie, rayon " + std::to_string(i % 40);
      e.prix = 100.0 + i % 997;
      e.qteRestante = 1'000'000'000;
      e.qteSelectionne = i % 500 == 0 ? 1 : 0;  // a cart of 40 lines
      e.equipementType = EquipementType::PRODUIT;
      e.createAt = Clock::now();
      e.updateAt = e.createAt;
      products.push_back(std::move(e));
      names.push_back(products.back().name.value());
      lowered.push_back(QString::fromStdString(names.back()).toLower().toStdString());
    }
    db->collection<Equipement>().putAll(products);
    vente = std::make_shared<VenteController>(
        std::make_shared<CategoryServices>(), std::make_shared<DevisFactureServices>(),
        std::make_shared<EquipementServices>(), std::make_shared<UserAccountServices>());
    test::runTask(vente->getAllEquipement(), std::chrono::minutes(2));
  }

  ~Ground() {
    vente.reset();
    ServiceLocator::instance().clear();
  }

  std::shared_ptr<objectdb::ObjectDb> db;
  std::shared_ptr<VenteController> vente;
  std::vector<std::string> names;
  std::vector<std::string> lowered;  // the names lowered once

 private:
  test::TempDir dir_;
};

Ground* theGround = nullptr;

Ground& ground() { return *theGround; }

// The floor: the names lowered once (as a developer would keep them), each
// searched for the lowered text at every keystroke.
void BM_PlainLoopOverNames(benchmark::State& state) {
  const std::vector<std::string>& names = ground().lowered;
  std::size_t i = 0;
  for (auto _ : state) {
    const std::string needle = keystrokes()[i++ % keystrokes().size()].toLower().toStdString();
    std::size_t hits = 0;
    for (const std::string& name : names) hits += name.find(needle) != std::string::npos;
    benchmark::DoNotOptimize(hits);
  }
}
BENCHMARK(BM_PlainLoopOverNames)->Unit(benchmark::kMicrosecond);

void BM_SearchKeystrokeAndCart(benchmark::State& state) {
  VenteController& vente = *ground().vente;
  std::size_t i = 0;
  for (auto _ : state) {
    vente.searchEquipement(keystrokes()[i++ % keystrokes().size()]);
    vente.equipementVendus();
    benchmark::DoNotOptimize(vente.equipementList.size());
  }
}
BENCHMARK(BM_SearchKeystrokeAndCart)->Unit(benchmark::kMicrosecond);
// The keystroke alone, as the screen's search field runs it.
void BM_SearchKeystroke(benchmark::State& state) {
  VenteController& vente = *ground().vente;
  std::size_t i = 0;
  for (auto _ : state) {
    vente.searchEquipement(keystrokes()[i++ % keystrokes().size()]);
    benchmark::DoNotOptimize(vente.equipementList.size());
  }
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMicrosecond);

void BM_Scan(benchmark::State& state) {
  VenteController& vente = *ground().vente;
  int i = 0;
  for (auto _ : state) {
    const std::string code = std::to_string(6'000'000'000'000 + (i++ * 7919) % kProducts);
    benchmark::DoNotOptimize(test::runTask(vente.searchScan(code)));
  }
}
BENCHMARK(BM_Scan)->Unit(benchmark::kMicrosecond);

// One keystroke with the point of sale shown (851 x 650): the shown rows of
// the product list change and the list is laid out and drawn again.
void BM_ScreenSearchKeystroke(benchmark::State& state) {
  VenteController& vente = *ground().vente;
  QWidget window;
  window.resize(851, 650);
  auto* screen = new VenteScreen(ground().vente, &window);
  screen->setGeometry(window.rect());
  window.show();
  QCoreApplication::processEvents();
  std::size_t i = 0;
  for (auto _ : state) {
    vente.searchEquipement(keystrokes()[i++ % keystrokes().size()]);
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(vente.equipementList.size());
  }
  vente.searchEquipement(QString());
}
BENCHMARK(BM_ScreenSearchKeystroke)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  auto g = std::make_unique<Ground>();
  theGround = g.get();
  benchmark::RunSpecifiedBenchmarks();
  theGround = nullptr;
  g.reset();
  benchmark::Shutdown();
  return 0;
}
