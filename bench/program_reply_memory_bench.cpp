// Memory of the running program through one large pull: the menu and
// accounting controllers alive, as start-up leaves them, a page open on its
// screen (offscreen, 1280 x 800), a real local database, the loopback test
// backend in a child process (its buffers are not counted). The page's load
// pulls its collection; the store's report of that commit then reaches every
// follower and the screen is drawn.
// - TinySuppliers/N: the suppliers page, whose pull answers N suppliers
//   `{"id":..,"apiObjetId":..,"structureId":..}` of the signed-in account
//   (100,000, 300,000 and 691,000: bodies of 9, 27 and 63 MB), all shown;
// - TinyClients/N: the same with clients on the clients page (the menu
//   holds the structure's clients too);
// - FourLargeNotes: the notes page, whose pull answers four notes of a
//   15 MiB text each between 100 ordinary notes and 100 more.
// Each reports peak_MiB (the process's peak resident set during the load,
// VmHWM reset before it), growth_MiB (that peak above the resident set
// before it, glibc's free memory given back first) and shown (the page's
// rows after it). The timings are the whole load's.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/wait.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <chrono>
#include <memory>
#include <string>

#include "local_services.h"
#include "core/config/http_client.h"
#include "core/config/http_options.h"
#include "core/service_locator.h"
#include "domain/providers/id_generator.h"
#include "domain/providers/session_state.h"
#include "domain/providers/synchronisation_smart_repository_impl.h"
#include "domain/store/local_database.h"
#include "infrastructure/dal/services/client_services.h"
#include "infrastructure/dal/services/comptabilite_services.h"
#include "infrastructure/dal/services/fourniseur_services.h"
#include "infrastructure/dal/services/login_services.h"
#include "infrastructure/dal/services/notes_services.h"
#include "infrastructure/dal/services/notification_services.h"
#include "infrastructure/dal/services/presence_services.h"
#include "infrastructure/dal/services/user_account_services.h"
#include "infrastructure/dal/store_changes.h"
#include "infrastructure/session/session_state_view.h"
#include "platform/network/switchable_connectivity_probe.h"
#include "platform/objectdb/object_db.h"
#include "presentation/comptabilite/controllers/comptabilite_controller.h"
#include "presentation/core/follow_rows.h"
#include "presentation/gestion_client/controllers/client_controller.h"
#include "presentation/gestion_client/gestion_client_screen.h"
#include "presentation/gestion_fournisseur/controllers/fournisseur_controller.h"
#include "presentation/gestion_fournisseur/gestion_fournisseur_screen.h"
#include "presentation/gestion_notes/controllers/notes_controller.h"
#include "presentation/gestion_notes/gestion_notes_screen.h"
#include "presentation/main/controllers/menu_controller.h"
#include "reply_backend.h"
#include "support/run_task.h"
#include "support/temp_dir.h"

namespace {

using namespace zelvora;

constexpr const char* kAccount = "aZ3kLm9QpR2sT4uV6wX8yB0cD1eF5gH7iJ9kL1mN";
constexpr std::int64_t kStructureId = 171234;
constexpr std::int64_t kFirstNote = 1700000000000;

std::string ownRecord(std::int64_t id, const std::string& more = {}) {
  return "{\"id\":" + std::to_string(id) + ",\"apiObjetId\":\"" + kAccount +
         "\",\"structureId\":" + std::to_string(kStructureId) + more + "}";
}

// `count` tiny records of the account.
QByteArray tinyBody(std::int64_t count) {
  std::string body = "[";
  body.reserve(std::size_t(count) * 100 + 2);
  for (std::int64_t i = 0; i < count; ++i) {
    if (i) body += ',';
    body += ownRecord(i + 1);
  }
  body += ']';
  return QByteArray::fromStdString(body);
}

QByteArray largeNotesBody() {
  std::string body = "[";
  const std::string ordinary = ",\"userAccountId\":1,\"note\":\"Livrer le ciment lundi\"";
  for (std::int64_t id = 1; id <= 100; ++id) body += ownRecord(kFirstNote + id, ordinary) + ",";
  for (std::int64_t id = 1000; id < 1004; ++id) {
    if (id > 1000) body += ',';
    body += ownRecord(kFirstNote + id, ",\"userAccountId\":1,\"note\":\"" +
                                           std::string(std::size_t{15} << 20, 'a') + "\"");
  }
  for (std::int64_t id = 101; id <= 200; ++id) body += "," + ownRecord(kFirstNote + id, ordinary);
  body += ']';
  return QByteArray::fromStdString(body);
}

constexpr std::int64_t kCounts[] = {100000, 300000, 691000};
// The backends of the suppliers pages and of the clients pages, by count.
quint16 supplierPorts[3] = {};
quint16 clientPorts[3] = {};
quint16 notesPort = 0;

int whichCount(std::int64_t n) { return n == kCounts[0] ? 0 : n == kCounts[1] ? 1 : 2; }

// The program as start-up leaves it, signed in, over a fresh database.
class Program {
 public:
  explicit Program(quint16 port) {
    ServiceLocator& locator = ServiceLocator::instance();
    locator.clear();
    objectdb::ObjectDb::Options o;
    o.directory = dir_.path();
    o.name = "zelvora";
    o.maxSizeMiB = 4096;
    db = std::shared_ptr<objectdb::ObjectDb>(
        objectdb::ObjectDb::open(o, store::localDatabaseSchemas()));
    locator.put(db);
    bench::putLocalServices(locator, dir_.path(), true);
    HttpOptions options;
    options.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
    options.receiveTimeout = std::chrono::seconds(120);
    auto client = std::make_shared<HttpClient>(options);
    locator.put<SynchronisationSmartRepository>(
        std::make_shared<SynchronisationSmartRepositoryImpl>(db, client));
    bench::signInManager(locator, kAccount, kStructureId);
    menu = locator.put(std::make_shared<MenuController>(std::make_shared<LoginServices>(),
                                                        std::make_shared<NotificationServices>()));
    test::runTask(menu->getAllUser(), std::chrono::minutes(1));
    test::runTask(menu->getAllClient(), std::chrono::minutes(1));
    // Its ready step (users, clients, then the page search) has ended too:
    // none of its pulls falls within the load measured.
    QElapsedTimer ready;
    ready.start();
    while (menu->searchPages.empty() && ready.elapsed() < 60000) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    accounting = locator.put(std::make_shared<ComptabiliteController>(
        std::make_shared<ComptabiliteServices>(), std::make_shared<UserAccountServices>(),
        std::make_shared<PresenceServices>()));
    window.resize(1280, 800);
  }

  ~Program() {
    window.close();
    page.reset();
    accounting.reset();
    menu.reset();
    ServiceLocator::instance().clear();
    db.reset();
  }

  // Shows `screen` as the page, in the window.
  void show(QWidget* screen) {
    screen->setParent(&window);
    screen->resize(window.size());
    page.reset(screen);
    window.show();
    QCoreApplication::processEvents();
  }

  // Lets the store's report reach its followers and the window be drawn.
  void settle() {
    test::runTask(storeReported(), std::chrono::minutes(5));
    QCoreApplication::processEvents();
    window.repaint();
  }

  std::shared_ptr<objectdb::ObjectDb> db;
  std::shared_ptr<MenuController> menu;
  std::shared_ptr<ComptabiliteController> accounting;
  QWidget window;
  std::unique_ptr<QWidget> page;

 private:
  test::TempDir dir_;
};

// Runs `load` once per iteration over a fresh program, with the counters
// told above; `shown` gives the page's rows after it.
template <class Open>
void measureOnce(benchmark::State& state, quint16 port, Open open) {
  for (auto _ : state) {
    state.PauseTiming();
    auto program = std::make_unique<Program>(port);
    auto [load, shown] = open(*program);
    malloc_trim(0);
    const double before = bench::statusMiB("VmRSS");
    bench::resetPeak();
    state.ResumeTiming();

    test::runTask(load(), std::chrono::minutes(30));
    program->settle();

    state.PauseTiming();
    const double peak = bench::statusMiB("VmHWM");
    state.counters["peak_MiB"] = peak;
    state.counters["growth_MiB"] = peak - before;
    state.counters["shown"] = double(shown());
    program.reset();
    malloc_trim(0);
    state.ResumeTiming();
  }
}

void BM_TinySuppliers(benchmark::State& state) {
  measureOnce(state, supplierPorts[whichCount(state.range(0))], [](Program& p) {
    auto controller = std::make_shared<FournisseurController>(std::make_shared<FourniseurServices>());
    p.show(new GestionFournisseurScreen(controller, "/fournisseur"));
    return std::pair{[controller] { return controller->getAllFournisseur(); },
                     [controller] { return controller->listFournisseurDisplay->rowCount(); }};
  });
}

void BM_TinyClients(benchmark::State& state) {
  measureOnce(state, clientPorts[whichCount(state.range(0))], [](Program& p) {
    auto controller = std::make_shared<ClientController>(std::make_shared<ClientServices>());
    p.show(new GestionClientScreen(controller, "/client"));
    return std::pair{[controller] { return controller->getAllClient(); },
                     [controller] { return controller->listClientDisplay->rowCount(); }};
  });
}

void BM_FourLargeNotes(benchmark::State& state) {
  measureOnce(state, notesPort, [](Program& p) {
    auto controller = std::make_shared<NotesController>(std::make_shared<NotesServices>(),
                                                        std::make_shared<UserAccountServices>());
    p.show(new GestionNotesScreen(controller, nullptr));
    return std::pair{[controller] { return controller->getAllNotes(); },
                     [controller] { return int(controller->notes.items().size()); }};
  });
}

BENCHMARK(BM_TinySuppliers)
    ->Arg(kCounts[0])
    ->Arg(kCounts[1])
    ->Arg(kCounts[2])
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_TinyClients)
    ->Arg(kCounts[0])
    ->Arg(kCounts[1])
    ->Arg(kCounts[2])
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_FourLargeNotes)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  pid_t children[7] = {};
  for (int i = 0; i < 3; ++i) {
    const QByteArray body = tinyBody(kCounts[i]);
    supplierPorts[i] = bench::startBackend(children[i], [&body](test::TestBackend& backend) {
      backend.script("/api/sync/fourniseurs", test::Answer::reply(200, body));
    });
    // The menu's own two pulls of the clients (its ready step's and the
    // start-up's read), before the page opens, find none.
    clientPorts[i] = bench::startBackend(children[3 + i], [&body](test::TestBackend& backend) {
      backend.script("/api/sync/clients", test::Answer::reply(200, "[]").count(2));
      backend.script("/api/sync/clients", test::Answer::reply(200, body));
    });
  }
  notesPort = bench::startBackend(children[6], [](test::TestBackend& backend) {
    backend.script("/api/sync/notes", test::Answer::reply(200, largeNotesBody()));
  });
  for (const pid_t child : children) {
    if (child <= 0) return 1;
  }
  for (int i = 0; i < 3; ++i) {
    if (!supplierPorts[i] || !clientPorts[i]) return 1;
  }
  if (!notesPort) return 1;
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  qputenv("ZELVORA_SCAN_LINK", "off");
  QApplication app(argc, argv);
  return bench::runBenchmarks(argc, argv, children);
}
