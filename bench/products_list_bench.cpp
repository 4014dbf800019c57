// The products page over 20,000 stored products: loading them into the
// page's list (store read, list model, the filter over it), one keystroke of
// the search, choosing a category, and the card list laid out and drawn after
// a keystroke, one product saved with the list updated from the store's
// report, and the whole list scrolled with every product's picture coming
// from a loopback picture server. One frame is 16 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QScrollBar>
#include <QThread>
#include <QListView>
#include <QPixmap>
#include <QSettings>
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/service_locator.h"
#include "domain/providers/id_generator.h"
#include "domain/providers/session_state.h"
#include "domain/store/local_database.h"
#include "infrastructure/dal/store_changes.h"
#include "platform/network/switchable_connectivity_probe.h"
#include "platform/objectdb/object_db.h"
#include "presentation/core/components/equipement_card.h"
#include "presentation/core/components/picture_cache.h"
#include "presentation/gestion_equipements/controllers/equipement_controller.h"
#include "support/run_task.h"
#include "support/temp_dir.h"
#include "support/test_backend.h"
#include "local_services.h"
#include "local_store.h"

namespace {

using namespace zelvora;

constexpr int kProducts = 20'000;
constexpr int kCategories = 40;
constexpr std::int64_t kStructureId = 1'712'345'000'000;

const std::vector<QString>& keystrokes() {
  static const std::vector<QString> typed = {"c", "câ", "câb", "câbl", "câble", "câble ",
                                             "câble m", "câble mo", "câble mod", "6", "60",
                                             "600", "6000000001", "rayon 1", ""};
  return typed;
}

class Ground {
 public:
  Ground() {
    ServiceLocator& locator = ServiceLocator::instance();
    db = bench::openLocalStore(dir_.path());
    locator.put(db);
    bench::putLocalServices(locator, dir_.path(), false);
    // Every product has its own picture on a loopback server, which answers
    // from a thread of its own as a real server would; the pictures are kept
    // in a folder of this run.
    QImage picture(200, 200, QImage::Format_RGB32);
    picture.fill(QColor(0x2C, 0x85, 0x1E));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    serverThread.start();
    serverHome.moveToThread(&serverThread);
    bool started = false;
    QMetaObject::invokeMethod(
        &serverHome,
        [this, &started, png] {
          pictureServer = std::make_unique<test::TestBackend>();
          started = pictureServer->start();
          pictureServer->script("*", test::Answer::reply(200, png, "image/png"));
        },
        Qt::BlockingQueuedConnection);
    if (!started) throw std::runtime_error("no loopback picture server");
    pictures = std::make_unique<PictureStore>(
        QString::fromStdString((dir_.path() / "pictures").string()));
    PictureStore::useShared(pictures.get());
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
      e.codeBar = std::to_string(6'000'000'000'000 + i);
      e.categoryId = 1 + i % kCategories;
      e.name = std::string(kinds[i % 7]) + " modèle " + std::to_string(i);
      e.qteInitial = 100;
      e.qteRestante = i % 100;
      e.qteAlertStock = 10;
      e.description = "Article de quincaillerie, rayon " + std::to_string(i % 40);
      e.unite = "pc";
      e.prix = 100.0 + i % 997;
      e.equipementType = EquipementType::PRODUIT;
      e.urlMedia = pictureServer->baseUrl() + "/pictures/" + std::to_string(i) + ".png";
      e.createAt = Clock::now();
      e.updateAt = e.createAt;
      products.push_back(std::move(e));
    }
    db->collection<Equipement>().putAll(products);
    controller = std::make_shared<EquipementController>(std::make_shared<EquipementServices>(),
                                                        std::make_shared<CategoryServices>());
    test::runTask(controller->getAllEquipement(), std::chrono::minutes(2));
    view = std::make_unique<QListView>();
    view->resize(510, 560);
    view->setModel(controller->listEquipementDisplay);
    cards = new EquipementCard({.showCommandeMenu = true, .edit = true, .remove = true},
                               view.get());
    cards->install(view.get());
    view->show();
  }

  ~Ground() {
    view.reset();
    controller.reset();
    PictureStore::useShared(nullptr);
    pictures.reset();
    QMetaObject::invokeMethod(
        &serverHome, [this] { pictureServer.reset(); }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    ServiceLocator::instance().clear();
  }

  QThread serverThread;
  QObject serverHome;
  std::unique_ptr<test::TestBackend> pictureServer;
  std::unique_ptr<PictureStore> pictures;
  std::shared_ptr<objectdb::ObjectDb> db;
  std::shared_ptr<EquipementController> controller;
  std::unique_ptr<QListView> view;
  EquipementCard* cards = nullptr;

 private:
  test::TempDir dir_;
};

Ground* theGround = nullptr;
Ground& ground() { return *theGround; }

// The store read of every product, the list filled, the search reset.
void BM_LoadProducts(benchmark::State& state) {
  EquipementController& c = *ground().controller;
  for (auto _ : state) {
    test::runTask(c.getAllEquipement(), std::chrono::minutes(2));
    benchmark::DoNotOptimize(c.listEquipementDisplay->rowCount());
  }
}
BENCHMARK(BM_LoadProducts)->Unit(benchmark::kMillisecond);

void BM_SearchKeystroke(benchmark::State& state) {
  EquipementController& c = *ground().controller;
  c.chooseCategory(EquipementController::toutes());
  std::size_t i = 0;
  for (auto _ : state) {
    c.searchEquipement(keystrokes()[i++ % keystrokes().size()]);
    benchmark::DoNotOptimize(c.listEquipementDisplay->rowCount());
  }
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMicrosecond);

void BM_ChooseCategory(benchmark::State& state) {
  EquipementController& c = *ground().controller;
  int i = 0;
  for (auto _ : state) {
    const std::int64_t id = 1 + i++ % kCategories;
    c.chooseCategory(Category{.id = id, .titre = "C", .categoryType = CategoryType::PRODUIT});
    benchmark::DoNotOptimize(c.listEquipementDisplay->rowCount());
  }
  c.chooseCategory(EquipementController::toutes());
}
BENCHMARK(BM_ChooseCategory)->Unit(benchmark::kMicrosecond);

// A keystroke as the user sees it: the search, then the list laid out again
// and its visible cards drawn.
void BM_KeystrokeLaidOutAndDrawn(benchmark::State& state) {
  Ground& g = ground();
  g.controller->chooseCategory(EquipementController::toutes());
  QPixmap canvas(g.view->size());
  std::size_t i = 0;
  for (auto _ : state) {
    g.controller->searchEquipement(keystrokes()[i++ % keystrokes().size()]);
    g.view->doItemsLayout();
    g.view->render(&canvas);
    benchmark::DoNotOptimize(canvas.cacheKey());
  }
}
BENCHMARK(BM_KeystrokeLaidOutAndDrawn)->Unit(benchmark::kMillisecond);

// One product saved while 20,000 are listed: the store's write, then its
// report (one turn of the event loop) and the list's row changed in place
// (no reload).
void BM_SaveOneProductListUpdated(benchmark::State& state) {
  EquipementController& c = *ground().controller;
  const std::shared_ptr<StoreChanges> changes = StoreChanges::shared();
  int i = 0;
  std::string last;
  std::int64_t lastId = 0;
  for (auto _ : state) {
    Equipement edit = c.listEquipement->record<Equipement>(i % 97);
    edit.name = "Câble modèle révisé " + std::to_string(i++);
    last = *edit.name;
    lastId = *edit.id;
    test::runTask(c.services->saveProduit(edit));
    changes->flush();
    benchmark::DoNotOptimize(c.listEquipementDisplay->rowCount());
  }
  // The list followed the store: the saved name is on its row.
  const int row = c.listEquipement->rowOfId(lastId);
  if (row < 0 || c.listEquipement->record<Equipement>(row).name != last) {
    state.SkipWithError("the list did not follow the save");
  }
}
// Wall time: the write's sync to disk counts against the frame too.
BENCHMARK(BM_SaveOneProductListUpdated)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Counts the paints of one widget.
class PaintCount : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// The whole list of 20,000 scrolled a page at a time, every product with its
// own picture from the loopback server: each frame is the scroll, then one
// turn of the event loop, in which what came arrives (the server answers from
// its own thread) and the window draws its page of new cards, once, as on
// screen (the run stops with an error for a frame that drew it more or less
// often). Frame time is the mean per page, with the median, the 99th centile
// and the worst. With argument 0 the same scroll draws the initials alone (a
// store that fetches nothing), as the baseline.
void BM_ScrollWholeListWithPictures(benchmark::State& state) {
  Ground& g = ground();
  PictureStore none{QString()};
  none.stop();
  PictureStore::useShared(state.range(0) == 0 ? &none : g.pictures.get());
  g.controller->searchEquipement(QString());
  g.controller->chooseCategory(EquipementController::toutes());
  g.view->doItemsLayout();
  QCoreApplication::processEvents();
  QScrollBar* bar = g.view->verticalScrollBar();
  PaintCount count;
  g.view->viewport()->installEventFilter(&count);
  std::vector<double> times;
  int miscounted = 0;
  for (auto _ : state) {
    for (int value = bar->minimum();; value += bar->pageStep()) {
      count.paints = 0;
      QElapsedTimer frame;
      frame.start();
      bar->setValue(std::min(value, bar->maximum()));
      QCoreApplication::processEvents();
      times.push_back(static_cast<double>(frame.nsecsElapsed()) / 1e6);
      if (value > bar->minimum() && count.paints != 1) ++miscounted;
      if (value >= bar->maximum()) break;
    }
  }
  g.view->viewport()->removeEventFilter(&count);
  if (miscounted > 0) {
    const std::string error = std::to_string(miscounted) + " frames did not draw the page once";
    state.SkipWithError(error.c_str());
  }
  double total = 0;
  for (double t : times) total += t;
  std::sort(times.begin(), times.end());
  const auto at = [&](double share) {
    return times.empty() ? 0.0 : times[static_cast<std::size_t>(share * (times.size() - 1))];
  };
  state.counters["frames"] = static_cast<double>(times.size());
  state.counters["frame_ms"] = total / std::max<double>(1.0, static_cast<double>(times.size()));
  state.counters["median_ms"] = at(0.5);
  state.counters["p99_ms"] = at(0.99);
  state.counters["worst_ms"] = at(1.0);
  state.counters["fetched"] = state.range(0) == 0 ? 0 : g.pictures->fetches();
  PictureStore::useShared(g.pictures.get());
}
BENCHMARK(BM_ScrollWholeListWithPictures)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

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
