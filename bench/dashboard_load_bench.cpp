// The dashboard's load on a shop with years of sales against the same shop
// without any: DashboardLoad/0 and DashboardLoad/100000 (invoices of five
// lines each over three years, one in seven deleted, and 5,000 clients in
// both). Each iteration is a fresh process (forked before any Qt object
// exists), as a start is: it opens the store, makes the accounting
// controller, loads the figures of "Depuis le debut" for every collaborator
// from the store, and shows the dashboard offscreen at 1366 x 900, drawn
// once. It reports
// - figures_ms: from the controller's making to the dashboard drawn;
// - own_MiB: the program's own memory afterwards (RssAnon: neither the
//   mapped store nor the libraries' code), resident_MiB (VmRSS) and
//   peak_MiB (VmHWM, the whole process).
// The ratio line compares the two: time (goal <= 1.5) and own memory
// (goal: +64 MiB at most), resident (goal: +160 MiB at most).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/service_locator.h"
#include "domain/models/client.h"
#include "domain/providers/id_generator.h"
#include "domain/providers/session_state.h"
#include "presentation/comptabilite/comptabilite_screen.h"
#include "presentation/comptabilite/controllers/comptabilite_controller.h"
#include "local_store.h"
#include "offline_accounting_store.h"
#include "reply_backend.h"
#include "support/run_task.h"
#include "support/temp_dir.h"

namespace {

using namespace zelvora;

constexpr std::int64_t kStructure = 1'712'345'000'000;
constexpr std::int64_t kUser = 7;
constexpr int kClients = 5'000;

Facture invoice(int i, int n, DateTime from, std::int64_t span) {
  Facture f = bench::sampleInvoice(1 + i, i, kStructure, from.addMicroseconds(span / n * i));
  f.vendeurId = kUser;
  return f;
}

// DASHBOARD_LOAD_STORES names a folder where the stores are made once and
// kept for the next runs; else they go to a temporary folder.
bool storesKept() { return !qEnvironmentVariableIsEmpty("DASHBOARD_LOAD_STORES"); }

std::filesystem::path& root() {
  static std::filesystem::path dir = [] {
    if (storesKept()) return std::filesystem::path(qgetenv("DASHBOARD_LOAD_STORES").toStdString());
    std::string tmpl = (std::filesystem::temp_directory_path() / "dashboard-load-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    return std::filesystem::path(tmpl);
  }();
  return dir;
}

std::filesystem::path storeOf(int invoices) { return root() / std::to_string(invoices); }

void signIn() {
  SessionState::shared()->updateUsersSessionInfo(UserAccount{
      .id = kUser, .structureId = kStructure, .firstName = "Awa", .role = UserRole::MANAGER});
  SessionState::shared()->updateSessionStructureInfo(Structure{.id = kStructure, .name = "Atelier"});
}

// Runs `body` in a child process; what it writes to the pipe comes back.
template <class Body>
std::string inChild(Body body) {
  int fds[2];
  if (pipe(fds) != 0) std::abort();
  const pid_t pid = fork();
  if (pid < 0) std::abort();
  if (pid == 0) {
    close(fds[0]);
    // The program's console lines would bury the results.
    const int quiet = open("/dev/null", O_WRONLY);
    if (quiet >= 0) dup2(quiet, STDOUT_FILENO);
    const std::string out = body();
    if (write(fds[1], out.data(), out.size()) < 0) _exit(2);
    _exit(0);
  }
  close(fds[1]);
  std::string out;
  std::array<char, 256> buffer{};
  for (ssize_t n; (n = read(fds[0], buffer.data(), buffer.size())) > 0;) {
    out.append(buffer.data(), static_cast<std::size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
  return out;
}

// The shop's store, made once in a child of its own.
void makeStore(int invoices) {
  if (std::filesystem::exists(storeOf(invoices))) return;
  inChild([invoices] {
    std::filesystem::create_directories(storeOf(invoices));
    auto db = bench::openOfflineAccountingStore(storeOf(invoices), 4096, kStructure);
    std::vector<Client> clients;
    for (int i = 0; i < kClients; ++i) {
      clients.push_back(Client{.id = 100'000 + i, .structureId = kStructure,
                               .nomComplet = "Client " + std::to_string(i),
                               .createAt = Clock::now(), .updateAt = Clock::now()});
    }
    db->collection<Client>().putAll(clients);
    UserAccount seller{.id = kUser, .structureId = kStructure, .firstName = "Awa",
                       .role = UserRole::MANAGER, .createAt = Clock::now()};
    db->collection<UserAccount>().put(seller);
    const DateTime from = Clock::now().addSeconds(-3LL * 365 * 86400);
    const std::int64_t span = 3LL * 365 * 86400 * 1'000'000 - 3'600'000'000LL;
    std::vector<Facture> batch;
    for (int i = 0; i < invoices; ++i) {
      batch.push_back(invoice(i, invoices, from, span));
      if (batch.size() == 10'000 || i + 1 == invoices) {
        db->collection<Facture>().putAll(batch);
        batch.clear();
      }
    }
    return std::string();
  });
}

// One start: the figures loaded and the dashboard drawn, in a fresh process.
std::map<std::string, double> loadOnce(int invoices) {
  const std::string out = inChild([invoices] {
    int argc = 1;
    char name[] = "dashboard_load_bench";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    const std::filesystem::path dir = storeOf(invoices);
    auto db = bench::openOfflineAccountingStore(dir, 4096, kStructure);
    ServiceLocator& locator = ServiceLocator::instance();
    locator.put(std::make_shared<QSettings>(QString::fromStdString((dir / "prefs.ini").string()),
                                            QSettings::IniFormat));
    locator.put(std::make_shared<IdGenerator>(QString::fromStdString((dir / "ids.ini").string())));
    signIn();

    QElapsedTimer timer;
    timer.start();
    auto controller = std::make_shared<ComptabiliteController>(std::make_shared<ComptabiliteServices>());
    test::runTask(controller->provideData(false, Reading::StoreOnly), std::chrono::minutes(5));
    QWidget window;
    window.resize(1366, 900);
    auto* screen = new ComptabiliteScreen(controller, controller->userAccountServices, nullptr, &window);
    screen->setGeometry(window.rect());
    window.show();
    window.repaint();
    QCoreApplication::processEvents();
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    const std::size_t shown = controller->factures.value().size();
    char line[256];
    std::snprintf(line, sizeof line, "%f %f %f %f %zu", ms, bench::statusMiB("RssAnon"),
                  bench::statusMiB("VmRSS"), bench::statusMiB("VmHWM"), shown);
    return std::string(line);
  });
  std::map<std::string, double> m;
  double v[5] = {};
  if (std::sscanf(out.c_str(), "%lf %lf %lf %lf %lf", &v[0], &v[1], &v[2], &v[3], &v[4]) != 5) {
    std::abort();
  }
  m["figures_ms"] = v[0];
  m["own_MiB"] = v[1];
  m["resident_MiB"] = v[2];
  m["peak_MiB"] = v[3];
  m["invoices"] = v[4];
  return m;
}

std::map<int, std::vector<std::map<std::string, double>>>& results() {
  static std::map<int, std::vector<std::map<std::string, double>>> r;
  return r;
}

void BM_DashboardLoad(benchmark::State& state) {
  const int invoices = static_cast<int>(state.range(0));
  makeStore(invoices);
  std::map<std::string, double> last;
  for (auto _ : state) {
    last = loadOnce(invoices);
    state.SetIterationTime(last["figures_ms"] / 1000);
    results()[invoices].push_back(last);
  }
  for (const auto& [k, v] : last) state.counters[k] = v;
}
BENCHMARK(BM_DashboardLoad)
    ->Arg(0)
    ->Arg(100'000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const auto& r = results();
  if (r.contains(0) && r.contains(100'000)) {
    auto of = [&](int n, const char* key) {
      std::vector<double> v;
      for (const auto& m : r.at(n)) v.push_back(m.at(key));
      return median(v);
    };
    std::printf("ratio DashboardLoad: time 100,000 / none = %.2f (goal <= 1.5); own memory "
                "+%.1f MiB (goal <= 64), resident +%.1f MiB (goal <= 160)\n",
                of(100'000, "figures_ms") / of(0, "figures_ms"),
                of(100'000, "own_MiB") - of(0, "own_MiB"),
                of(100'000, "resident_MiB") - of(0, "resident_MiB"));
  }
  if (!storesKept()) std::filesystem::remove_all(root());
  return 0;
}
