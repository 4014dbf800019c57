// The full and minimal synchronisation end to end: the requests in order with
// their bodies and queries, the progress values, and an honest report when the
// backend is down or refuses a collection.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string_view>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/store_only_reads.h"
#include "domain/models/client.h"
#include "domain/models/devis.h"
#include "domain/providers/sync_fixture.h"
#include "infrastructure/dal/services/login_services.h"

namespace zelvora {
namespace {

using test::Answer;
using test::kStructureId;
using test::runTask;

class FullSyncTest : public test::SyncFixture {
 protected:
  std::vector<std::string> syncPaths() const {
    std::vector<std::string> paths;
    for (const auto& r : backend.journal()) paths.push_back(r.path);
    return paths;
  }
  std::vector<double> progress;
  SyncProgress record() {
    return [this](double v) { progress.push_back(v); };
  }
};

const std::vector<std::string> kAllPaths = {
    "/api/sync/catalogues", "/api/sync/clients",        "/api/sync/notification_messages",
    "/api/sync/taches",     "/api/sync/depenses",       "/api/sync/devis",
    "/api/sync/structures", "/api/sync/user_accounts",  "/api/sync/services",
    "/api/sync/equipements", "/api/sync/factures",      "/api/sync/commandes",
    "/api/sync/document_liees", "/api/sync/mesures",    "/api/sync/fourniseurs",
    "/api/sync/categories", "/api/sync/notes",          "/api/sync/presences",
    "/api/sync/siteconfig"};

TEST_F(FullSyncTest, EveryStepInOrderWithEveryLocalChangeAndItsProgress) {
  // Changed here, as the repositories' writes mark them.
  const auto changed = [&](auto record) {
    db->write([&](objectdb::WriteTxn& txn) {
      using R = decltype(record);
      db->collection<R>().put(txn, record);
      PendingChanges::mark(txn, R::kClassName, *record.id);
    });
  };
  changed(Client{.id = 1, .structureId = kStructureId, .nomComplet = "Ici"});
  changed(Client{.id = 2, .structureId = 99, .nomComplet = "Ailleurs"});
  changed(Client{.id = 3,
                 .structureId = kStructureId,
                 .nomComplet = "Parti",
                 .deleteAt = Clock::now()});
  changed(Devis{.id = 4, .structureId = 99, .label = "Devis d'ailleurs"});
  changed(UserAccount{.id = 5, .phone = "690", .structureId = kStructureId, .password = "s3cret"});
  // Only pulled: the backend has it, it is not pushed back.
  store(Client{.id = 6, .structureId = kStructureId, .nomComplet = "Tiré"});

  LoginServices services;
  const FullSyncReport report = runTask(services.syncAllData(record()));

  EXPECT_TRUE(report.ok());
  EXPECT_EQ(syncPaths(), kAllPaths);
  ASSERT_EQ(progress.size(), 19u);
  EXPECT_EQ(progress.front(), 0.0);
  for (double v : progress) EXPECT_TRUE(v >= 0.0 && v <= 100.0) << v;

  // Every structure, deleted ones too, each record with its own structureId.
  const auto clients = backend.requestsTo("/api/sync/clients");
  ASSERT_EQ(clients.size(), 1u);
  const Json body = clients[0].jsonBody();
  ASSERT_EQ(body.size(), 3u);
  std::vector<std::int64_t> structures;
  for (const Json& c : body) structures.push_back(c.at("structureId").get<std::int64_t>());
  std::sort(structures.begin(), structures.end());
  EXPECT_EQ(structures, (std::vector<std::int64_t>{kStructureId, kStructureId, 99}));
  EXPECT_EQ(backend.requestsTo("/api/sync/devis")[0].jsonBody()[0].at("structureId"), 99);

  // Structures go without structureId; the others carry both.
  const auto structuresReq = backend.requestsTo("/api/sync/structures")[0];
  EXPECT_FALSE(structuresReq.queryValue("structureId"));
  EXPECT_EQ(clients[0].queryValue("structureId"), std::to_string(kStructureId));
  // No credential travels.
  const auto accounts = backend.requestsTo("/api/sync/user_accounts")[0];
  EXPECT_EQ(accounts.body.indexOf("s3cret"), -1);
}

TEST_F(FullSyncTest, MinimalRunMakesTwoRequests) {
  LoginServices services;
  const FullSyncReport report = runTask(services.syncMinData(record()));
  EXPECT_TRUE(report.ok());
  EXPECT_EQ(syncPaths(),
            (std::vector<std::string>{"/api/sync/structures", "/api/sync/user_accounts"}));
  EXPECT_EQ(progress.size(), 3u);
}

// Lists asked for the session while a full synchronisation runs wait for its pull of their
// collection instead of pulling again, and read what it stored.
TEST_F(FullSyncTest, ListsAskedMeanwhileWaitForItsPulls) {
  backend.putRecord("clients", backendClient(7, "Awa", 1000));
  LoginServices services;
  QCoro::Task<FullSyncReport> run = services.syncAllData(record());
  QCoro::Task<std::vector<Client>> clients = services.getAllClient(Reading::OncePerSession);
  QCoro::Task<std::vector<UserAccount>> users = services.getAllUser(Reading::OncePerSession);
  EXPECT_TRUE(runTask(std::move(run)).ok());
  const std::vector<Client> listed = runTask(std::move(clients));
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].nomComplet, "Awa");
  runTask(std::move(users));
  EXPECT_EQ(syncPaths(), kAllPaths);
  // A list asked after it reads the store alone.
  runTask(services.getAllClient(Reading::OncePerSession));
  EXPECT_EQ(backend.requestsTo("/api/sync/clients").size(), 1u);
}

// A page built again from the page stack reads under StoreOnlyReads: whatever
// its reading, the list is the store's and no pull starts, nor is the
// session's pull taken from the next read.
TEST_F(FullSyncTest, StoreOnlyReadsStartNoPull) {
  backend.putRecord("clients", backendClient(7, "Awa", 1000));
  LoginServices services;
  for (const Reading reading : {Reading::AfterPull, Reading::OncePerSession}) {
    const StoreOnlyReads onStore;
    EXPECT_TRUE(runTask(services.getAllClient(reading)).empty());
  }
  EXPECT_TRUE(backend.requestsTo("/api/sync/clients").empty());
  EXPECT_EQ(runTask(services.getAllClient(Reading::OncePerSession)).size(), 1u);
  EXPECT_EQ(backend.requestsTo("/api/sync/clients").size(), 1u);
}

TEST_F(FullSyncTest, BackendDownReportsEveryStepFailedAndThePendingChanges) {
  // A local change the backend never accepted.
  db->write([&](objectdb::WriteTxn& txn) {
    Client c{.id = 7, .structureId = kStructureId};
    db->collection<Client>().put(txn, c);
    PendingChanges::mark(txn, Client::kClassName, 7);
  });
  LoginServices services;
  backend.stop();
  const FullSyncReport report = runTask(services.syncAllData(record()), std::chrono::seconds(60));
  EXPECT_FALSE(report.ok());
  EXPECT_EQ(report.failedSteps.size(), 18u);
  EXPECT_EQ(report.failedSteps.front(), "syncCatalogueSchema");
  EXPECT_EQ(progress, std::vector<double>{0.0});
  EXPECT_EQ(report.pendingCollections, std::vector<std::string>{"Client"});
}

TEST_F(FullSyncTest, AcceptedPushClearsThePendingChangeAndARefusedStepIsReported) {
  db->write([&](objectdb::WriteTxn& txn) {
    Client c{.id = 7, .structureId = kStructureId};
    db->collection<Client>().put(txn, c);
    PendingChanges::mark(txn, Client::kClassName, 7);
  });
  backend.script("/api/sync/notes", Answer::json(500, Json::object()));
  LoginServices services;
  const FullSyncReport report = runTask(services.syncAllData(record()));
  EXPECT_TRUE(pending("Client").empty());
  EXPECT_TRUE(report.pendingCollections.empty());
  EXPECT_EQ(report.failedSteps, std::vector<std::string>{"syncNotesSchema"});
  EXPECT_EQ(progress.size(), 18u);
  ASSERT_EQ(backend.records("clients").size(), 1u);
}

// Stands in for the per-record synchroniser and notes the steps it is asked for.
class RecordingSynchroniser final : public SynchronisationSmartRepository {
 public:
  Size sync(std::string_view, std::int64_t) override { co_return 0; }
  Size syncEveryStored(std::string_view className) override {
    steps.emplace_back(className);
    co_return 0;
  }
  Size syncEquipements(std::vector<Equipement>) override { co_return 0; }
  Size syncServices(std::vector<Equipement>) override { co_return 0; }
  QCoro::Task<std::vector<std::int64_t>> syncManyEquipementSchema(
      std::vector<std::int64_t>) override {
    co_return {};
  }

  std::vector<std::string> steps;
};

TEST_F(FullSyncTest, TheRegisteredSynchroniserIsTheOneInUse) {
  const auto fake = std::make_shared<RecordingSynchroniser>();
  ServiceLocator::instance().remove<SynchronisationSmartRepository>();
  ServiceLocator::instance().put<SynchronisationSmartRepository>(fake);
  LoginServices services;
  const FullSyncReport report = runTask(services.syncMinData(record()));
  EXPECT_TRUE(report.ok());
  EXPECT_EQ(fake->steps, (std::vector<std::string>{"Structure", "UserAccount"}));
  EXPECT_EQ(ServiceLocator::instance().find<SynchronisationSmartRepository>(), fake);
  EXPECT_TRUE(backend.journal().empty());
}

}  // namespace
}  // namespace zelvora
