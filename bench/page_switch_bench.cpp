// A working day's navigation, compressed: signed in on a shop of 5,005 records
// and 2,000 invoices, offline, in a window of 1366 x 900, the side menu's ten
// entries tapped in turn 1,000 times, each tap a new page over the current
// one. Reports the time of a switch (the tap, the page's loading step, the
// window drawn), wall and processor, the median of switches 11-30 and of
// 981-1000; the program's own memory (private dirty and anonymous pages from
// /proc/self/smaps_rollup, and the heap in use) after 10, 210 and 1,000
// switches; and the time the window then takes to close. The day with drafts
// types a name into the new client form at every visit of the clients page:
// the side menu shows the clients screen holding it again, which stays built.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPixmapCache>
#include <QSettings>
#include <QStackedWidget>
#include <ctime>
#include <fstream>
#include <memory>
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "app/feature_pages.h"
#include "core/config/http_client.h"
#include "core/config/http_options.h"
#include "core/service_locator.h"
#include "domain/models/client.h"
#include "domain/models/equipement.h"
#include "domain/models/facture.h"
#include "domain/models/fourniseur.h"
#include "domain/models/notes.h"
#include "domain/models/user_account.h"
#include "domain/providers/id_generator.h"
#include "domain/providers/session_state.h"
#include "domain/providers/synchronisation_smart_repository_impl.h"
#include "infrastructure/dal/services/login_services.h"
#include "infrastructure/dal/services/notification_services.h"
#include "infrastructure/session/session_state_view.h"
#include "local_services.h"
#include "local_store.h"
#include "platform/network/switchable_connectivity_probe.h"
#include "presentation/core/components/client_card_add.h"
#include "presentation/core/navigator.h"
#include "presentation/core/page_registry.h"
#include "presentation/core/router.h"
#include "presentation/main/controllers/menu_controller.h"
#include "presentation/main/drawer_list_tile.h"
#include "presentation/main/permanent_controllers.h"
#include "presentation/main/screen_frame.h"
#include "presentation/main/screen_frames.h"
#include "presentation/main/side_menu.h"
#include "support/temp_dir.h"

namespace {

using namespace zelvora;

constexpr const char* kAccount = "aZ3kLm9QpR2sT4uV6wX8yB0cD1eF5gH7iJ9kL1mN";
constexpr std::int64_t kStructureId = 171234;
constexpr int kSwitches = 1000;

std::pair<double, double> smapsMiB();

struct Memory {
  double dirty = 0;      // private dirty pages
  double anonymous = 0;  // anonymous pages
  double heap = 0;       // what malloc holds in use
};

// The program's own memory, in MiB.
Memory ownMemory() {
  Memory m;
  std::tie(m.dirty, m.anonymous) = smapsMiB();
  m.heap = static_cast<double>(mallinfo2().uordblks) / (1 << 20);
  return m;
}

// Private dirty and anonymous memory of this process, in MiB.
std::pair<double, double> smapsMiB() {
  std::ifstream in("/proc/self/smaps_rollup");
  std::string key;
  double dirty = 0;
  double anonymous = 0;
  while (in >> key) {
    double kb = 0;
    if (key == "Private_Dirty:" && in >> kb) dirty = kb / 1024;
    if (key == "Anonymous:" && in >> kb) anonymous = kb / 1024;
    in.ignore(1 << 10, '\n');
  }
  return {dirty, anonymous};
}

// 2,000 clients, 1,500 products, 500 suppliers, 1,000 notes, 5 users; 2,000 invoices.
void seed(objectdb::ObjectDb& db) {
  const DateTime start = DateTime::utc(2026, 1, 1);
  std::vector<Client> clients;
  for (int i = 0; i < 2000; ++i) {
    clients.push_back(Client{.id = 1000 + i,
                             .structureId = kStructureId,
                             .nomComplet = "Client " + std::to_string(i),
                             .createAt = start.addSeconds(i),
                             .updateAt = start.addSeconds(i)});
  }
  db.collection<Client>().putAll(clients);
  std::vector<Equipement> products;
  for (int i = 0; i < 1500; ++i) {
    Equipement e;
    e.id = 10000 + i;
    e.structureId = kStructureId;
    e.name = "Article " + std::to_string(i);
    e.equipementType = i % 5 ? EquipementType::PRODUIT : EquipementType::SERVICE;
    e.qteRestante = i % 40;
    e.prix = 100.0 + i;
    e.createAt = e.updateAt = start.addSeconds(i);
    products.push_back(std::move(e));
  }
  db.collection<Equipement>().putAll(products);
  std::vector<Fourniseur> suppliers;
  for (int i = 0; i < 500; ++i) {
    suppliers.push_back(Fourniseur{.id = 20000 + i,
                                   .structureId = kStructureId,
                                   .nom = "Fournisseur " + std::to_string(i),
                                   .createAt = start.addSeconds(i),
                                   .updateAt = start.addSeconds(i)});
  }
  db.collection<Fourniseur>().putAll(suppliers);
  std::vector<Notes> notes;
  for (int i = 0; i < 1000; ++i) {
    Notes n;
    n.id = 30000 + i;
    n.structureId = kStructureId;
    n.userAccountId = 1;
    n.note = "Livrer le ciment lundi " + std::to_string(i);
    n.createAt = n.updateAt = start.addSeconds(i);
    notes.push_back(std::move(n));
  }
  db.collection<Notes>().putAll(notes);
  std::vector<UserAccount> users;
  for (int i = 1; i <= 5; ++i) {
    users.push_back(UserAccount{.id = i,
                                .apiObjetId = kAccount,
                                .structureId = kStructureId,
                                .firstName = "Agent " + std::to_string(i),
                                .role = i == 1 ? UserRole::MANAGER : UserRole::EMPLOYER});
  }
  db.collection<UserAccount>().putAll(users);
  std::vector<Facture> invoices;
  for (int i = 0; i < 2000; ++i) {
    Facture f;
    f.id = 40000 + i;
    f.structureId = kStructureId;
    f.reference = "FAC" + std::to_string(1000000 + i);
    f.client = std::make_shared<ClientEmbedded>(
        ClientEmbedded{.id = 1000 + i % 2000, .nomComplet = "Client " + std::to_string(i)});
    f.createAt = f.updateAt = start.addSeconds(3600LL * i);
    f.factureStatus = static_cast<FactureStatus>(i % 3);
    f.montantTotal = 1000.0 + i;
    f.resteApayer = 0.0;
    invoices.push_back(std::move(f));
  }
  db.collection<Facture>().putAll(invoices);
}

// The signed-in program with its page stack, offline.
class Program {
 public:
  Program() {
    ServiceLocator& locator = ServiceLocator::instance();
    locator.clear();
    db = bench::openLocalStore(dir_.path());
    seed(*db);
    locator.put(db);
    bench::putLocalServices(locator, dir_.path(), false);
    HttpOptions options;
    options.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:9"));
    locator.put<SynchronisationSmartRepository>(std::make_shared<SynchronisationSmartRepositoryImpl>(
        db, std::make_shared<HttpClient>(options)));
    bench::signInManager(locator, kAccount, kStructureId);

    window = std::make_unique<QWidget>();
    window->resize(1366, 900);
    pages = new QStackedWidget(window.get());
    pages->setGeometry(window->rect());
    installScreenFrames(registry);
    registerFeaturePages(registry);
    router = std::make_unique<Router>(pages, registry, locator);
    Navigator::instance().setRouter(router.get());
    locator.put(std::make_shared<MenuController>(std::make_shared<LoginServices>(),
                                                 std::make_shared<NotificationServices>()));
    registerPermanentControllers();
    window->show();
    router->offAll("/comptabilite");
    turn();
  }

  ~Program() {
    if (router) close();
    ServiceLocator::instance().clear();
    db.reset();
  }

  // Lets the started work (loading steps, deferred deletions) run, then draws the window.
  void turn() {
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    window->repaint();
  }

  // Taps the entry `title` of the side menu of the page on top.
  bool tap(const QString& title) {
    auto* frame = dynamic_cast<ScreenFrame*>(router->currentScreen());
    if (!frame || !frame->sideMenu()) return false;
    for (DrawerListTile* tile : frame->sideMenu()->tiles()) {
      if (tile->title() != title) continue;
      tile->click();
      turn();
      return true;
    }
    return false;
  }

  // Closes the window as the application does: the page stack, then the window.
  void close() {
    Navigator::instance().setRouter(nullptr);
    router.reset();
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  std::shared_ptr<objectdb::ObjectDb> db;
  PageRegistry registry;
  std::unique_ptr<QWidget> window;
  QStackedWidget* pages = nullptr;
  std::unique_ptr<Router> router;

 private:
  test::TempDir dir_;
};

// The median of v[from, to): a switch slowed by another process's burst counts as one.
double medianOf(const std::vector<double>& v, std::size_t from, std::size_t to) {
  std::vector<double> part(v.begin() + static_cast<std::ptrdiff_t>(from),
                           v.begin() + static_cast<std::ptrdiff_t>(to));
  std::sort(part.begin(), part.end());
  const std::size_t n = part.size();
  return n % 2 ? part[n / 2] : (part[n / 2 - 1] + part[n / 2]) / 2;
}

// The processor time of this thread, in ms: waiting for a core does not lengthen it.
double threadMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Types `text` into the name field of the client form on top, as keys do.
bool typeClientName(Program& program, const QString& text) {
  auto* form = program.router->currentScreen()->findChild<ClientCardAdd*>();
  if (!form || !form->field("nomComplet")) return false;
  QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, text);
  QCoreApplication::sendEvent(form->field("nomComplet")->lineEdit(), &key);
  return true;
}

void sideMenuDay(benchmark::State& state, bool drafts) {
  const QString entries[] = {QStringLiteral("Clients"),
                             QStringLiteral("Fournisseurs"),
                             QStringLiteral("Pense bête"),
                             QStringLiteral("Collaborateurs"),
                             QStringLiteral("Commandes"),
                             QStringLiteral("Services/ Main oeuvre"),
                             QStringLiteral("Planning"),
                             QStringLiteral("Désignation/ produit"),
                             QStringLiteral("Ventes"),
                             QStringLiteral("Comptabilite")};
  for (auto _ : state) {
    Program program;
    std::vector<double> switchMs;
    std::vector<double> switchCpuMs;
    Memory after10;
    Memory after210;
    QElapsedTimer clock;
    for (int i = 0; i < kSwitches; ++i) {
      clock.start();
      const double cpu = threadMs();
      if (!program.tap(entries[i % 10])) {
        const std::string what = "no entry " + entries[i % 10].toStdString() + " on " +
                                 program.router->currentRoute();
        state.SkipWithError(what.c_str());
        return;
      }
      switchMs.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
      switchCpuMs.push_back(threadMs() - cpu);
      // Typed after the switch's time is taken.
      if (drafts && i % 10 == 0 && !typeClientName(program, QStringLiteral("Awa Bello"))) {
        state.SkipWithError("no client form");
        return;
      }
      if (i + 1 == 10) after10 = ownMemory();
      if (i + 1 == 210) after210 = ownMemory();
    }
    const Memory after1000 = ownMemory();
    // Qt's pixmap cache (icons drawn at their sizes) fills up to its limit
    // and then keeps its size; without it, what the day still holds.
    QPixmapCache::clear();
    const Memory withoutPixmaps = ownMemory();
    state.counters["depth"] = static_cast<double>(program.router->depth());
    state.counters["built_pages"] = program.pages->count();
    clock.start();
    program.close();
    state.counters["close_ms"] = static_cast<double>(clock.nsecsElapsed()) / 1e6;

    const double first = medianOf(switchMs, 10, 30);
    const double last = medianOf(switchMs, kSwitches - 20, kSwitches);
    state.counters["switch_ms_11_30"] = first;
    state.counters["switch_ms_981_1000"] = last;
    state.counters["switch_ratio"] = last / first;
    const double firstCpu = medianOf(switchCpuMs, 10, 30);
    const double lastCpu = medianOf(switchCpuMs, kSwitches - 20, kSwitches);
    state.counters["switch_cpu_ms_11_30"] = firstCpu;
    state.counters["switch_cpu_ms_981_1000"] = lastCpu;
    state.counters["switch_cpu_ratio"] = lastCpu / firstCpu;
    state.counters["dirty_MiB_10"] = after10.dirty;
    state.counters["dirty_growth_200_MiB"] = after210.dirty - after10.dirty;
    state.counters["dirty_growth_990_MiB"] = after1000.dirty - after10.dirty;
    state.counters["anon_MiB_10"] = after10.anonymous;
    state.counters["anon_growth_200_MiB"] = after210.anonymous - after10.anonymous;
    state.counters["anon_growth_990_MiB"] = after1000.anonymous - after10.anonymous;
    state.counters["heap_MiB_10"] = after10.heap;
    state.counters["heap_growth_200_MiB"] = after210.heap - after10.heap;
    state.counters["heap_growth_990_MiB"] = after1000.heap - after10.heap;
    state.counters["heap_growth_990_no_pixmap_cache_MiB"] = withoutPixmaps.heap - after10.heap;
    state.counters["pixmap_cache_limit_MiB"] = QPixmapCache::cacheLimit() / 1024.0;
  }
}

void BM_SideMenuDay(benchmark::State& state) { sideMenuDay(state, false); }
void BM_SideMenuDayWithDrafts(benchmark::State& state) { sideMenuDay(state, true); }

BENCHMARK(BM_SideMenuDay)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SideMenuDayWithDrafts)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  qputenv("ZELVORA_SCAN_LINK", "off");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
