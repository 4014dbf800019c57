// Memory of a pull whose reply holds millions of tiny records: a body just
// under the 64 MiB reply cap, served by the loopback test backend from a child
// process (its buffers are not counted), pulled into a real local database.
// - TinyForeignRecords: 3.9 million `{"id":N}`, records no account owns;
// - TinyOwnedRecords: `{"id":N,"apiObjetId":..,"structureId":..}` of the
//   signed-in account, as many as fit.
// Each reports, for its one pull: peak_MiB (the process's peak resident set
// during the pull, VmHWM reset before it), growth_MiB (the peak above the
// resident set before it), stored (records in the collection after it) and
// file_MiB (the database file's size after it). The timings are the pull's.

#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/service_locator.h"
#include "domain/providers/session_state.h"
#include "domain/providers/synchronisation_smart_repository_impl.h"
#include "domain/store/client_schema.h"
#include "domain/store/fourniseur_schema.h"
#include "domain/store/pending_change_schema.h"
#include "domain/store/structure_schema.h"
#include "support/run_task.h"
#include "support/temp_dir.h"
#include "support/test_backend.h"

namespace {

using namespace zelvora;

constexpr const char* kAccount = "aZ3kLm9QpR2sT4uV6wX8yB0cD1eF5gH7iJ9kL1mN";
constexpr std::int64_t kStructureId = 1712345000000;
constexpr std::size_t kBodyBytes = std::size_t{60} * 1024 * 1024;

// A JSON list of records made by `element` for ids 1, 2, ... up to kBodyBytes.
template <class Element>
QByteArray listBody(Element element) {
  std::string body = "[";
  body.reserve(kBodyBytes + 256);
  for (std::int64_t id = 1;; ++id) {
    const std::string next = element(id);
    if (body.size() + next.size() + 2 > kBodyBytes) break;
    if (body.size() > 1) body += ',';
    body += next;
  }
  body += ']';
  return QByteArray::fromStdString(body);
}

// The backend in a child process; returns its port.
quint16 startBackend(pid_t& child) {
  int fds[2];
  if (pipe(fds) != 0) return 0;
  child = fork();
  if (child == 0) {
    close(fds[0]);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    int argc = 1;
    char name[] = "backend";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    test::TestBackend backend;
    backend.start();
    backend.script("/api/sync/clients", test::Answer::reply(200, listBody([](std::int64_t id) {
                                                              return "{\"id\":" +
                                                                     std::to_string(id) + "}";
                                                            })));
    backend.script("/api/sync/fourniseurs",
                   test::Answer::reply(200, listBody([](std::int64_t id) {
                                         return "{\"id\":" + std::to_string(id) +
                                                ",\"apiObjetId\":\"" + kAccount +
                                                "\",\"structureId\":" +
                                                std::to_string(kStructureId) + "}";
                                       })));
    const quint16 port = backend.port();
    if (write(fds[1], &port, sizeof port) != sizeof port) _exit(1);
    close(fds[1]);
    app.exec();
    _exit(0);
  }
  close(fds[1]);
  quint16 port = 0;
  if (read(fds[0], &port, sizeof port) != sizeof port) port = 0;
  close(fds[0]);
  return port;
}

quint16 thePort = 0;

// A line of /proc/self/status in KiB.
double statusMiB(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key + ":", 0) == 0) return std::stod(line.substr(key.size() + 1)) / 1024.0;
  }
  return 0;
}

template <class R>
void pullOnce(benchmark::State& state, QCoro::Task<std::int64_t> (*pull)(
                                           SynchronisationSmartRepositoryImpl&)) {
  for (auto _ : state) {
    state.PauseTiming();
    test::TempDir dir;
    objectdb::ObjectDb::Options o;
    o.directory = dir.path();
    o.name = "zelvora";
    o.maxSizeMiB = 4096;
    auto db = std::shared_ptr<objectdb::ObjectDb>(objectdb::ObjectDb::open(
        o, {ClientSchema(), FourniseurSchema(), StructureSchema(), PendingChangeSchema()}));
    HttpOptions options;
    options.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(thePort));
    options.receiveTimeout = std::chrono::seconds(120);
    auto client = std::make_shared<HttpClient>(options);
    SessionState::shared()->updateUsersSessionInfo(
        UserAccount{.id = 1, .apiObjetId = kAccount, .structureId = kStructureId});
    SessionState::shared()->updateSessionStructureInfo(Structure{.id = kStructureId});
    auto synchroniser = std::make_shared<SynchronisationSmartRepositoryImpl>(db, client);
    const double before = statusMiB("VmRSS");
    std::ofstream("/proc/self/clear_refs") << "5";  // resets the peak to the current size
    state.ResumeTiming();

    test::runTask(pull(*synchroniser), std::chrono::minutes(30));

    state.PauseTiming();
    const double peak = statusMiB("VmHWM");
    state.counters["peak_MiB"] = peak;
    state.counters["growth_MiB"] = peak - before;
    state.counters["stored"] = double(db->collection<R>().count());
    state.counters["file_MiB"] =
        double(std::filesystem::file_size(dir.path() / "zelvora.mdb")) / (1024.0 * 1024.0);
    synchroniser.reset();
    db.reset();
    state.ResumeTiming();
  }
}

void BM_TinyForeignRecords(benchmark::State& state) {
  pullOnce<Client>(state, [](SynchronisationSmartRepositoryImpl& s) {
    return s.syncClientSchema(0);
  });
}
void BM_TinyOwnedRecords(benchmark::State& state) {
  pullOnce<Fourniseur>(state, [](SynchronisationSmartRepositoryImpl& s) {
    return s.syncFourniseurSchema(0);
  });
}
BENCHMARK(BM_TinyForeignRecords)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TinyOwnedRecords)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  pid_t child = 0;
  thePort = startBackend(child);
  if (thePort == 0) return 1;
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  return 0;
}
