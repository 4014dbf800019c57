// The repository frame, told on clients and suppliers, end to end: stamps,
// local-first writes with their pushes, lists after a pull, offline changes
// that survive, and writes that a slow old reply cannot undo.
#include "domain/providers/client_repository_impl.h"

#include <gtest/gtest.h>

#include "core/clock.h"
#include "domain/providers/fourniseur_repository_impl.h"
#include "sync_fixture.h"

namespace zelvora {
namespace {

using namespace std::chrono_literals;
using test::Answer;
using test::kAccount;
using test::kStructureId;
using test::runTask;

// Drives the client and supplier repositories against a fake backend and a real local store, then
// compares three views of a write: the record in the store, the set of pending changes, and the
// backend's journal of requests. Writes return before their push has ended, so tests call waitIdle
// or run a list before they look at the backend. The journal grows through a whole test, which is
// why expected request counts include the earlier pulls and pushes.
class ClientRepositoryTest : public test::SyncFixture {
 protected:
  void SetUp() override {
    SyncFixture::SetUp();
    // The base SetUp has to run first: the repository works on the database and synchroniser that
    // the fixture prepares.
    repository = sharedRepository<ClientRepository, ClientRepositoryImpl>();
  }

  // Goes through findAllClients, so while connected each call also makes a pull and adds a request
  // to the journal. Each listed client needs a name, because the optional is dereferenced without
  // a check.
  std::vector<std::string> listedNames() {
    std::vector<std::string> names;
    for (const Client& c : runTask(repository->findAllClients())) names.push_back(*c.nomComplet);
    return names;
  }
  // Returns a copy of the backend's record, or nullopt when no record has this id, so callers
  // assert on the optional before reading fields.
  std::optional<Json> onBackend(std::int64_t id) {
    for (const Json& r : backend.records("clients")) {
      if (r["id"] == id) return r;
    }
    return std::nullopt;
  }
  // Names keep the order of the request body; a test that does not care about the order sorts them
  // first.
  static std::vector<std::string> bodyNames(const test::RecordedRequest& request) {
    std::vector<std::string> names;
    for (const Json& r : request.jsonBody()) names.push_back(r["nomComplet"]);
    return names;
  }

  std::shared_ptr<ClientRepository> repository;
};

TEST_F(ClientRepositoryTest, InsertStampsStoresAndPushes) {
  std::int64_t tick = 0;
  const DateTime start = DateTime::utc(2024, 5, 1, 8, 0).toLocal();
  // Each reading of the clock moves it on by 1 ms, so the stamps reveal the order of the readings:
  // createAt gets start, updateAt start + 1 ms, and the id is made from start + 2 ms.
  ScopedClock clock([&] { return start.addMicroseconds(1000 * tick++); });

  Client client{.apiObjetId = "someone else", .structureId = kStructureId, .nomComplet = "Awa"};
  const std::int64_t id = runTask(repository->insertClient(client));
  EXPECT_EQ(client.id, id);
  EXPECT_EQ(id, IdGenerator::elapsedSinceOrigin(start.addMicroseconds(2000)));
  // Insert overwrites the caller's account code with the current account, and does so in the
  // caller's own object, as with the id and dates.
  EXPECT_EQ(client.apiObjetId, kAccount);
  EXPECT_EQ(client.createAt, start);
  EXPECT_EQ(client.updateAt, start.addMicroseconds(1000));
  EXPECT_EQ(stored<Client>(id), client);

  // The push is still under way when insertClient returns; without this wait the backend might not
  // have the record yet.
  waitIdle();
  ASSERT_TRUE(onBackend(id));
  EXPECT_EQ((*onBackend(id))["nomComplet"], "Awa");
  EXPECT_TRUE(pending("Client").empty());

  // A record with an id keeps it and replaces the stored one.
  Client again{.id = id, .structureId = kStructureId, .nomComplet = "Awa Diallo"};
  EXPECT_EQ(runTask(repository->insertClient(again)), id);
  EXPECT_EQ(stored<Client>(id).nomComplet, "Awa Diallo");
  EXPECT_EQ(db->collection<Client>().count(), 1u);

  // Two records stamped within one millisecond get two ids.
  ScopedClock frozen(start);
  // With the clock frozen the time alone would give both records the same id, and the second would
  // replace the first.
  Client a{.structureId = kStructureId}, b{.structureId = kStructureId};
  EXPECT_NE(runTask(repository->insertClient(a)), runTask(repository->insertClient(b)));
}

TEST_F(ClientRepositoryTest, UpdateAndDeleteStampOnlyTheirDates) {
  Client client{.structureId = kStructureId, .nomComplet = "Awa"};
  runTask(repository->insertClient(client));
  // A copy is needed because updateClient and deleteClient change the object they are given.
  const Client inserted = client;

  // Unlike insert, update leaves the account code alone, so this odd value must come back from the
  // store unchanged.
  client.apiObjetId = "kept as it is";
  client.nomComplet = "Awa D.";
  EXPECT_EQ(runTask(repository->updateClient(client)), *client.id);
  EXPECT_EQ(client.createAt, inserted.createAt);
  EXPECT_TRUE(client.updateAt->isAfter(*inserted.updateAt));
  EXPECT_EQ(stored<Client>(*client.id).apiObjetId, "kept as it is");

  // Deleting is a dated mark: the record stays in the store with deleteAt set, and lists leave it
  // out.
  EXPECT_TRUE(runTask(repository->deleteClient(client)));
  ASSERT_TRUE(client.deleteAt);
  EXPECT_EQ(stored<Client>(*client.id).deleteAt, client.deleteAt);
  EXPECT_TRUE(listedNames().empty());
  waitIdle();
  // The backend also keeps the record and receives the deletion as a deleteAt that is not null.
  EXPECT_FALSE((*onBackend(*client.id))["deleteAt"].is_null());
}

TEST_F(ClientRepositoryTest, ListsTheCurrentStructureAfterAPull) {
  backend.putRecord("clients", backendClient(1, "older", 1000));
  backend.putRecord("clients", backendClient(2, "newer", 2000));
  // Stored directly, without a pending mark: these two must be missing from the list, and also
  // from the body of the pull, which is an empty array.
  store(Client{.id = 3, .structureId = 11, .nomComplet = "other structure"});
  store(Client{.id = 4,
               .structureId = kStructureId,
               .nomComplet = "deleted",
               .deleteAt = DateTime::utc(2024, 1, 1)});

  // The most recently updated comes first: updateAt 2000 before 1000.
  EXPECT_EQ(listedNames(), (std::vector<std::string>{"newer", "older"}));
  ASSERT_EQ(backend.journal().size(), 1u);
  EXPECT_EQ(backend.journal()[0].jsonBody(), Json::array());

  // Offline: nothing sent, the local records at once.
  probe->setConnected(false);
  backend.putRecord("clients", backendClient(5, "not pulled", 3000));
  EXPECT_EQ(listedNames(), (std::vector<std::string>{"newer", "older"}));
  EXPECT_EQ(backend.journal().size(), 1u);
}

TEST_F(ClientRepositoryTest, AnOfflineChangeSurvivesAListAndARestartAndReachesTheBackend) {
  backend.putRecord("clients", backendClient(5, "old", 1000));
  EXPECT_EQ(listedNames(), std::vector<std::string>{"old"});

  probe->setConnected(false);
  Client edited = stored<Client>(5);
  edited.nomComplet = "edited offline";
  runTask(repository->updateClient(edited));
  Client added{.structureId = kStructureId, .nomComplet = "added offline"};
  runTask(repository->insertClient(added));
  // The one request is the first pull; both offline writes went to the store and the pending
  // changes without reaching the network.
  EXPECT_EQ(backend.journal().size(), 1u);
  EXPECT_EQ(pending("Client").size(), 2u);

  restart();
  // The earlier repository was built before the restart, so a new one is made to work with what
  // was reopened.
  repository = std::make_shared<ClientRepositoryImpl>();
  probe->setConnected(true);
  auto names = listedNames();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"added offline", "edited offline"}));
  // A single request carries both pending changes and brings back the list, so the journal goes
  // from 1 to 2.
  ASSERT_EQ(backend.journal().size(), 2u);
  auto sent = bodyNames(backend.journal()[1]);
  std::sort(sent.begin(), sent.end());
  EXPECT_EQ(sent, (std::vector<std::string>{"added offline", "edited offline"}));
  EXPECT_EQ((*onBackend(5))["nomComplet"], "edited offline");
  EXPECT_TRUE(pending("Client").empty());

  // Accepted changes are not sent again.
  listedNames();
  EXPECT_EQ(backend.journal().back().jsonBody(), Json::array());
}

TEST_F(ClientRepositoryTest, ASlowOldReplyDoesNotUndoANewerWrite) {
  // Holds back the reply to the first push alone, so that the two updates below happen while it is
  // under way.
  backend.script("/api/sync/clients", Answer::delayed(300ms).once());
  Client client{.structureId = kStructureId, .nomComplet = "first"};
  runTask(repository->insertClient(client));
  client.nomComplet = "second";
  runTask(repository->updateClient(client));
  client.nomComplet = "third";
  runTask(repository->updateClient(client));

  // Half of the 300 ms delay: long enough for a wrongly early second push to show, short enough
  // that the first reply is still due.
  test::spinEventLoop(150ms);
  EXPECT_EQ(backend.journal().size(), 1u);  // the later pushes wait for the first reply
  waitIdle();
  ASSERT_EQ(backend.journal().size(), 2u);  // and go as one
  EXPECT_EQ(bodyNames(backend.journal()[0]), std::vector<std::string>{"first"});
  // A push sends the record as stored when it leaves, so "second", replaced meanwhile, is not sent
  // at all.
  EXPECT_EQ(bodyNames(backend.journal()[1]), std::vector<std::string>{"third"});
  EXPECT_EQ(stored<Client>(*client.id).nomComplet, "third");
  EXPECT_EQ((*onBackend(*client.id))["nomComplet"], "third");
  EXPECT_TRUE(pending("Client").empty());
}

TEST_F(ClientRepositoryTest, PushFailuresAreLoggedAndTheChangeStaysPending) {
  // Two failures: the first meets the push of the insert, the second the pull of the first list.
  // The second list then gets a normal answer and delivers the change.
  backend.script("/api/sync/clients", Answer::json(500, Json{{"message", "panne"}}).count(2));
  Client client{.structureId = kStructureId, .nomComplet = "Awa"};
  ::testing::internal::CaptureStderr();
  runTask(repository->insertClient(client));
  waitIdle();
  // A failed pull does not fail the list; it falls back on the local records.
  EXPECT_EQ(listedNames(), std::vector<std::string>{"Awa"});
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("HttpError"), std::string::npos) << errors;
  // The log must name the error without giving away the account code.
  EXPECT_EQ(errors.find(kAccount), std::string::npos) << errors;
  EXPECT_EQ(pending("Client").size(), 1u);

  EXPECT_EQ(listedNames(), std::vector<std::string>{"Awa"});
  EXPECT_TRUE(onBackend(*client.id));
  EXPECT_TRUE(pending("Client").empty());
}

// Changes of two collections left unsent, offline or refused by a failing
// backend, reach it once as soon as any exchange succeeds again: here a pull
// of the products alone. A collection with nothing pending is not asked.
TEST_F(ClientRepositoryTest, AfterAFailureTheFirstSuccessSendsEveryPendingChangeOnce) {
  auto suppliers = sharedRepository<FourniseurRepository, FourniseurRepositoryImpl>();
  for (const bool offline : {true, false}) {
    SCOPED_TRACE(offline ? "offline" : "failing backend");
    if (offline) {
      probe->setConnected(false);
    } else {
      for (const char* path : {"/api/sync/clients", "/api/sync/fourniseurs"}) {
        // One refusal for each route, used up by the push of the insert below, so the later retry
        // meets a working backend.
        backend.script(path, Answer::json(500, Json{{"message", "panne"}}).once());
      }
    }
    ::testing::internal::CaptureStderr();
    // Names differ between the rounds, so the body check further down would also catch the first
    // round's client being sent again.
    Client client{.structureId = kStructureId, .nomComplet = offline ? "Awa" : "Binta"};
    runTask(repository->insertClient(client));
    Fourniseur supplier{.structureId = kStructureId, .nom = offline ? "Sow" : "Diallo"};
    runTask(suppliers->insertFourniseur(supplier));
    waitIdle();
    ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(pending("Client").size(), 1u);
    ASSERT_EQ(pending("Fourniseur").size(), 1u);

    probe->setConnected(true);
    // Drops the refused pushes, so the counts below cover the recovery alone.
    backend.clearJournal();
    runTask(synchroniser->syncEquipements({}));
    // The retry runs by itself after the products' reply, and syncEquipements does not wait for
    // it; hence the polling, with a limit so that a lost change fails the test rather than hanging
    // it.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((!pending("Client").empty() || !pending("Fourniseur").empty()) &&
           std::chrono::steady_clock::now() < limit) {
      test::spinEventLoop(10ms);
    }
    // Leaves time for a wrongly repeated push to arrive before the requests are counted.
    test::spinEventLoop(100ms);
    waitIdle();
    EXPECT_TRUE(pending("Client").empty());
    EXPECT_TRUE(pending("Fourniseur").empty());
    EXPECT_TRUE(onBackend(*client.id));
    const auto clients = backend.requestsTo("/api/sync/clients");
    ASSERT_EQ(clients.size(), 1u);
    EXPECT_EQ(bodyNames(clients[0]), std::vector<std::string>{*client.nomComplet});
    ASSERT_EQ(backend.requestsTo("/api/sync/fourniseurs").size(), 1u);
    EXPECT_EQ(backend.requestsTo("/api/sync/fourniseurs")[0].jsonBody().size(), 1u);
    EXPECT_TRUE(backend.requestsTo("/api/sync/notes").empty());
    EXPECT_EQ(backend.journal().size(), 3u) << "the products, the clients, the suppliers";
  }
}

TEST_F(ClientRepositoryTest, ABackendThatNeverAnswersDelaysAListByTheTimeOutOnly) {
  answerWithin(std::chrono::milliseconds(700));
  // sharedRepository hands back a registered instance when there is one; removing it forces a new
  // repository, built after the shorter time-out was set.
  ServiceLocator::instance().remove<ClientRepository>();
  repository = sharedRepository<ClientRepository, ClientRepositoryImpl>();
  store(Client{.id = 1, .structureId = kStructureId, .nomComplet = "local"});
  backend.script("/api/sync/clients", Answer::hang());
  ::testing::internal::CaptureStderr();
  const auto started = std::chrono::steady_clock::now();
  const auto list = runTask(repository->findAllClients(), 5s);
  const auto waited = std::chrono::steady_clock::now() - started;
  ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(list.size(), 1u);
  // The bound lies well above the 700 ms time-out to allow for slow machines, yet below the 5 s
  // that runTask is given.
  EXPECT_LT(waited, 3s);
}

TEST_F(ClientRepositoryTest, RepositoriesShareOneSynchroniser) {
  EXPECT_EQ((sharedRepository<ClientRepository, ClientRepositoryImpl>()), repository);
  // With none registered, the first repository has to create and register the synchroniser, and
  // the second has to find that same one.
  ServiceLocator::instance().remove<SynchronisationSmartRepository>();
  ClientRepositoryImpl first;
  FourniseurRepositoryImpl second;
  EXPECT_EQ(first._synchronisationRepository, second._synchronisationRepository);
  EXPECT_EQ(ServiceLocator::instance().find<SynchronisationSmartRepository>(),
            first._synchronisationRepository);
  EXPECT_EQ(first.database, db);
}

TEST_F(ClientRepositoryTest, SuppliersUseTheSameFrame) {
  auto suppliers = sharedRepository<FourniseurRepository, FourniseurRepositoryImpl>();
  Fourniseur supplier{.structureId = kStructureId, .nom = "Grossiste"};
  const std::int64_t id = runTask(suppliers->insertFourniseur(supplier));
  // No waitIdle before the backend is checked: once the list has returned, the supplier must
  // already be there.
  const auto list = runTask(suppliers->findAllFourniseurs());
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].id, id);
  ASSERT_EQ(backend.records("fourniseurs").size(), 1u);
  EXPECT_EQ(backend.records("fourniseurs")[0]["nom"], "Grossiste");
  EXPECT_TRUE(runTask(suppliers->deleteFourniseur(supplier)));
  EXPECT_TRUE(runTask(suppliers->findAllFourniseurs()).empty());
}

}  // namespace
}  // namespace zelvora
