// Memory of a pull whose reply holds millions of tiny records: a body just
// under the 64 MiB reply cap, served by the loopback test backend from a child
// process (its buffers are not counted), pulled into a real local database.
// - TinyForeignRecords: 3.9 million `{"id":N}`, records no account owns;
// - TinyOwnedRecords: `{"id":N,"apiObjetId":..,"structureId":..}` of the
//   signed-in account, as many as fit;
// - GiantOrder/N: one order of the account whose `equipements` list holds N
//   elements `{}`, between 100 ordinary orders and 100 more (N = 1, 4 and 20
//   million: bodies of 3, 12 and 60 MB);
// - GiantCatalogueTexts: one catalogue entry whose `urlsImages` holds 4
//   million `""` (12 MB), between 100 ordinary entries and 100 more.
// The giant record is refused while it is read; the 200 others are stored.
// - GiantClientText: one client whose `nomComplet` is a 60 MiB text, between
//   100 ordinary clients and 100 more (refused: its stored form would pass
//   16 MiB);
// - DeepNestsInText: one supplier whose `nom` holds 233,000 lists nested
//   125 deep (58 MB; a text field given a list is held empty, unbuilt);
// - FourLargeRecords: four notes whose `note` is a 15 MiB text each, all four
//   stored;
// - SignInObjects and SignInText: a sign-in (`loginUser`) answered with 60 MB
//   of `{}`, and with an account whose `firstName` is a 60 MiB text; nothing
//   is stored.
// Each reports, for its one pull: peak_MiB (the process's peak resident set
// during the pull, VmHWM reset before it), growth_MiB (the peak above the
// resident set before it), stored (records in the collection after it) and
// file_MiB (the database file's size after it). The timings are the pull's.

#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>

#include <QCoreApplication>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "core/service_locator.h"
#include "domain/providers/session_state.h"
#include "domain/providers/synchronisation_smart_repository_impl.h"
#include "domain/providers/user_account_repository_impl.h"
#include "domain/models/catalogue.h"
#include "domain/models/client.h"
#include "domain/models/commande.h"
#include "domain/models/fourniseur.h"
#include "domain/models/notes.h"
#include "domain/store/local_database.h"
#include "support/run_task.h"
#include "support/temp_dir.h"
#include "support/test_backend.h"
#include "reply_backend.h"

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

// `before` ordinary records of the account, the giant one, `before` more.
QByteArray giantBody(const std::string& ordinary, const std::string& giantList,
                     const std::string& element, std::int64_t n) {
  const auto record = [&](std::int64_t id) {
    return "{\"id\":" + std::to_string(id) + ",\"apiObjetId\":\"" + kAccount +
           "\",\"structureId\":" + std::to_string(kStructureId) + ordinary + "}";
  };
  std::string body = "[";
  for (std::int64_t id = 1; id <= 100; ++id) body += record(id) + ",";
  std::string giant = record(1000);
  giant.pop_back();
  body += giant + ",\"" + giantList + "\":[";
  body.reserve(body.size() + std::size_t(n) * (element.size() + 1) + 100 * 200);
  for (std::int64_t i = 0; i < n; ++i) {
    if (i) body += ',';
    body += element;
  }
  body += "]}";
  for (std::int64_t id = 101; id <= 200; ++id) body += "," + record(id);
  body += ']';
  return QByteArray::fromStdString(body);
}

// `before` ordinary clients of the account, then `middle` (records of the
// account made from ids), then 100 more ordinary clients.
template <class Middle>
QByteArray aroundClients(Middle middle) {
  const auto record = [](std::int64_t id, const std::string& more) {
    return "{\"id\":" + std::to_string(id) + ",\"apiObjetId\":\"" + kAccount +
           "\",\"structureId\":" + std::to_string(kStructureId) + more + "}";
  };
  std::string body = "[";
  body.reserve(kBodyBytes + 100000);
  for (std::int64_t id = 1; id <= 100; ++id) body += record(id, ",\"nomComplet\":\"Awa\"") + ",";
  middle(body, record);
  for (std::int64_t id = 101; id <= 200; ++id) body += "," + record(id, ",\"nomComplet\":\"Awa\"");
  body += ']';
  return QByteArray::fromStdString(body);
}

void tinyRecords(test::TestBackend& backend) {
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
}

template <std::int64_t N>
void giantOrder(test::TestBackend& backend) {
  backend.script("/api/sync/commandes",
                 test::Answer::reply(200, giantBody(",\"commandeStatus\":\"EN_COURS\"",
                                                    "equipements", "{}", N)));
}

void giantCatalogueTexts(test::TestBackend& backend) {
  backend.script("/api/sync/catalogues",
                 test::Answer::reply(200, giantBody("", "urlsImages", "\"\"", 4000000)));
}

void giantClients(test::TestBackend& backend) {
  using Record = std::function<std::string(std::int64_t, const std::string&)>;
  backend.script("/api/sync/clients",
                 test::Answer::reply(200, aroundClients([](std::string& body, Record record) {
                   body += record(1000, ",\"nomComplet\":\"" +
                                            std::string(std::size_t{60} << 20, 'a') + "\"");
                 })));
  backend.script("/api/sync/fourniseurs",
                 test::Answer::reply(200, aroundClients([](std::string& body, Record record) {
                   const std::string nest = std::string(125, '[') + std::string(125, ']');
                   std::string nests = "[";
                   nests.reserve(233000 * 251 + 2);
                   for (int i = 0; i < 233000; ++i) nests += (i ? "," : "") + nest;
                   body += record(1000, ",\"nom\":" + nests + "]");
                 })));
  backend.script("/api/sync/notes",
                 test::Answer::reply(200, aroundClients([](std::string& body, Record record) {
                   for (std::int64_t id = 1000; id < 1004; ++id) {
                     if (id > 1000) body += ',';
                     body += record(id, ",\"note\":\"" +
                                            std::string(std::size_t{15} << 20, 'a') + "\"");
                   }
                 })));
}

void signIns(test::TestBackend& backend) {
  std::string objects = "[{}";
  objects.reserve(kBodyBytes + 4);
  while (objects.size() + 4 < kBodyBytes) objects += ",{}";
  objects += "]";
  backend.script("/api/auth/login",
                 test::Answer::reply(200, QByteArray::fromStdString(objects)).once());
  const Json account{{"id", 42},
                     {"apiObjetId", kAccount},
                     {"structureId", kStructureId},
                     {"role", "MANAGER"},
                     {"firstName", std::string(std::size_t{60} << 20, 'a')}};
  backend.script("/api/auth/login", test::Answer::json(200, account));
}

// The backends' ports, by benchmark.
quint16 tinyPort = 0;
quint16 giantOrderPort[3] = {};
quint16 giantCataloguePort = 0;
quint16 giantClientsPort = 0;
quint16 signInPort = 0;

// Runs `run(db, client)` once per iteration over a fresh database, with the
// counters told above; records of R are counted as stored.
template <class R, class Run>
void measureOnce(benchmark::State& state, quint16 port, Run run) {
  for (auto _ : state) {
    state.PauseTiming();
    test::TempDir dir;
    objectdb::ObjectDb::Options o;
    o.directory = dir.path();
    o.name = "zelvora";
    o.maxSizeMiB = 4096;
    auto db = std::shared_ptr<objectdb::ObjectDb>(
        objectdb::ObjectDb::open(o, store::localDatabaseSchemas()));
    HttpOptions options;
    options.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
    options.receiveTimeout = std::chrono::seconds(120);
    auto client = std::make_shared<HttpClient>(options);
    SessionState::shared()->updateUsersSessionInfo(
        UserAccount{.id = 1, .apiObjetId = kAccount, .structureId = kStructureId});
    SessionState::shared()->updateSessionStructureInfo(Structure{.id = kStructureId});
    const double before = bench::statusMiB("VmRSS");
    bench::resetPeak();
    state.ResumeTiming();

    run(db, client);

    state.PauseTiming();
    const double peak = bench::statusMiB("VmHWM");
    state.counters["peak_MiB"] = peak;
    state.counters["growth_MiB"] = peak - before;
    state.counters["stored"] = double(db->collection<R>().count());
    state.counters["file_MiB"] =
        double(std::filesystem::file_size(dir.path() / "zelvora.mdb")) / (1024.0 * 1024.0);
    db.reset();
    state.ResumeTiming();
  }
}

template <class R>
void pullOnce(benchmark::State& state, quint16 port,
              QCoro::Task<std::int64_t> (*pull)(SynchronisationSmartRepositoryImpl&)) {
  measureOnce<R>(state, port, [&](auto db, auto client) {
    auto synchroniser = std::make_shared<SynchronisationSmartRepositoryImpl>(db, client);
    test::runTask(pull(*synchroniser), std::chrono::minutes(30));
  });
}

// A sign-in through the backend; its reply is refused.
void signInOnce(benchmark::State& state) {
  measureOnce<UserAccount>(state, signInPort, [&](auto db, auto client) {
    ServiceLocator::instance().put(db);
    auto preferences = std::make_shared<QSettings>(
        QString::fromStdString((std::filesystem::temp_directory_path() / "bench-prefs.ini").string()),
        QSettings::IniFormat);
    UserAccountRepositoryImpl repository(client, preferences);
    try {
      test::runTask(repository.loginUser("690000001", "secret", nullptr), std::chrono::minutes(30));
    } catch (const std::exception&) {
    }
    ServiceLocator::instance().remove<objectdb::ObjectDb>();
  });
}

void BM_TinyForeignRecords(benchmark::State& state) {
  pullOnce<Client>(state, tinyPort, [](SynchronisationSmartRepositoryImpl& s) {
    return s.syncClientSchema(0);
  });
}
void BM_TinyOwnedRecords(benchmark::State& state) {
  pullOnce<Fourniseur>(state, tinyPort, [](SynchronisationSmartRepositoryImpl& s) {
    return s.syncFourniseurSchema(0);
  });
}
// Argument: the millions of `{}` (1, 4 or 20).
void BM_GiantOrder(benchmark::State& state) {
  const int which = state.range(0) == 1 ? 0 : state.range(0) == 4 ? 1 : 2;
  pullOnce<Commande>(state, giantOrderPort[which], [](SynchronisationSmartRepositoryImpl& s) {
    return s.syncCommandeSchema(0);
  });
}
void BM_GiantCatalogueTexts(benchmark::State& state) {
  pullOnce<Catalogue>(state, giantCataloguePort, [](SynchronisationSmartRepositoryImpl& s) {
    return s.syncCatalogueSchema(0);
  });
}
BENCHMARK(BM_TinyForeignRecords)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TinyOwnedRecords)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GiantOrder)
    ->Arg(1)
    ->Arg(4)
    ->Arg(20)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_GiantCatalogueTexts)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_GiantClientText(benchmark::State& state) {
  pullOnce<Client>(state, giantClientsPort, [](SynchronisationSmartRepositoryImpl& s) {
    return s.syncClientSchema(0);
  });
}
void BM_DeepNestsInText(benchmark::State& state) {
  pullOnce<Fourniseur>(state, giantClientsPort, [](SynchronisationSmartRepositoryImpl& s) {
    return s.syncFourniseurSchema(0);
  });
}
void BM_FourLargeRecords(benchmark::State& state) {
  pullOnce<Notes>(state, giantClientsPort, [](SynchronisationSmartRepositoryImpl& s) {
    return s.syncNotesSchema(0);
  });
}
// The first sign-in is answered with 60 MB of `{}`, the second with a 60 MiB text.
void BM_SignInObjects(benchmark::State& state) { signInOnce(state); }
void BM_SignInText(benchmark::State& state) { signInOnce(state); }
BENCHMARK(BM_GiantClientText)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DeepNestsInText)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FourLargeRecords)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SignInObjects)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SignInText)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  pid_t children[7] = {};
  tinyPort = bench::startBackend(children[0], tinyRecords);
  giantOrderPort[0] = bench::startBackend(children[1], giantOrder<1000000>);
  giantOrderPort[1] = bench::startBackend(children[2], giantOrder<4000000>);
  giantOrderPort[2] = bench::startBackend(children[3], giantOrder<20000000>);
  giantCataloguePort = bench::startBackend(children[4], giantCatalogueTexts);
  giantClientsPort = bench::startBackend(children[5], giantClients);
  signInPort = bench::startBackend(children[6], signIns);
  for (const pid_t child : children) {
    if (child <= 0) return 1;
  }
  if (!tinyPort || !giantOrderPort[0] || !giantOrderPort[1] || !giantOrderPort[2] ||
      !giantCataloguePort || !giantClientsPort || !signInPort) {
    return 1;
  }
  QCoreApplication app(argc, argv);
  return bench::runBenchmarks(argc, argv, children);
}
