#pragma once

// A real local database in a temporary directory, the loopback backend, an
// HTTP client set up through settings with short time-outs, a switchable
// connectivity probe and a signed-in session: the ground of the end-to-end
// synchronisation tests.

#include <gtest/gtest.h>

#include <QSettings>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/config/http_client.h"
#include "core/service_locator.h"
#include "domain/models/catalogue.h"
#include "domain/models/category.h"
#include "domain/models/commande.h"
#include "domain/models/depense.h"
#include "domain/models/equipement.h"
#include "domain/models/facture.h"
#include "domain/models/notes.h"
#include "domain/models/notification_message.h"
#include "domain/models/presence.h"
#include "domain/models/structure.h"
#include "domain/models/tache.h"
#include "domain/models/user_account.h"
#include "domain/providers/id_generator.h"
#include "domain/providers/pending_changes.h"
#include "domain/providers/session_state.h"
#include "domain/providers/synchronisation_smart_repository_impl.h"
#include "domain/store/local_database.h"
#include "platform/network/switchable_connectivity_probe.h"
#include "platform/objectdb/object_db.h"
#include "support/run_task.h"
#include "support/temp_dir.h"
#include "support/test_backend.h"

namespace zelvora::test {

inline constexpr const char* kAccount = "Acc0untC0de0f40Characters000000000000000";
inline constexpr std::int64_t kStructureId = 10;
inline constexpr std::int64_t kUserId = 1;

class SyncFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ServiceLocator::instance().clear();
    ASSERT_TRUE(backend.start());
    openDatabase();

    // Generous: on a loaded machine a slow answer is still an answer.
    client = makeClient(std::chrono::seconds(10));

    ServiceLocator& locator = ServiceLocator::instance();
    locator.put<ConnectivityProbe>(probe);
    locator.put(
        std::make_shared<IdGenerator>(QString::fromStdString((dir.path() / "ids.ini").string())));
    session = SessionState::shared();
    session->updateUsersSessionInfo(UserAccount{.id = kUserId,
                                                .apiObjetId = kAccount,
                                                .structureId = kStructureId,
                                                .role = UserRole::MANAGER});
    session->updateSessionStructureInfo(Structure{.id = kStructureId, .name = "Atelier"});
    makeSynchroniser();
  }

  void TearDown() override {
    waitIdle();
    ServiceLocator::instance().clear();
  }

  // A client of the backend that waits `receive` for an answer.
  std::shared_ptr<HttpClient> makeClient(std::chrono::milliseconds receive,
                                         qint64 maxReplyBytes = 4 * 1024 * 1024) {
    QSettings settings(QString::fromStdString((dir.path() / "settings.ini").string()),
                       QSettings::IniFormat);
    settings.setValue("backend/url", QString::fromStdString(backend.baseUrl()));
    settings.setValue("backend/connectTimeoutMs", 20000);
    settings.setValue("backend/receiveTimeoutMs", qint64(receive.count()));
    settings.setValue("backend/sendTimeoutMs", 20000);
    settings.setValue("backend/maxReplyBytes", maxReplyBytes);
    return std::make_shared<HttpClient>(HttpOptions::fromSettings(settings));
  }

  // From now on a missing answer fails after `receive`, for a test of one: the client and the
  // synchroniser are made again.
  void answerWithin(std::chrono::milliseconds receive,
                    qint64 maxReplyBytes = 4 * 1024 * 1024) {
    waitIdle();
    client = makeClient(receive, maxReplyBytes);
    ServiceLocator::instance().remove<SynchronisationSmartRepository>();
    makeSynchroniser();
  }

  void openDatabase() {
    objectdb::ObjectDb::Options o;
    o.directory = dir.path();
    o.name = "zelvora";
    o.maxSizeMiB = 256;
    db = std::shared_ptr<objectdb::ObjectDb>(
        objectdb::ObjectDb::open(o, store::localDatabaseSchemas()));
    ServiceLocator::instance().put(db);
  }

  void makeSynchroniser() {
    synchroniser = std::make_shared<SynchronisationSmartRepositoryImpl>(db, client);
    ServiceLocator::instance().put<SynchronisationSmartRepository>(synchroniser);
  }

  // Closes and opens the database again, with a new synchroniser over it.
  void restart() {
    waitIdle();
    ServiceLocator::instance().remove<SynchronisationSmartRepository>();
    ServiceLocator::instance().remove<objectdb::ObjectDb>();
    synchroniser.reset();
    db.reset();
    openDatabase();
    makeSynchroniser();
  }

  // Lets every started push and pull finish.
  void waitIdle() {
    const auto limit = std::chrono::steady_clock::now() + kEventCeiling;
    while (synchroniser && synchroniser->exchange()->busy() > 0 &&
           std::chrono::steady_clock::now() < limit) {
      spinEventLoop(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(synchroniser ? synchroniser->exchange()->busy() : 0, 0) << "sync still running";
  }

  template <class R>
  R stored(std::int64_t id) {
    auto r = db->collection<R>().get(id);
    EXPECT_TRUE(r) << "no stored record " << id;
    return r.value_or(R{});
  }
  template <class R>
  void store(R record) {
    db->collection<R>().put(record);
  }
  PendingChanges::Versions pending(std::string_view collection) {
    return db->read([&](const objectdb::Txn& txn) { return PendingChanges::of(txn, collection); });
  }

  // The JSON record a backend would hold for this structure and account.
  static Json backendClient(std::int64_t id, const std::string& name, std::int64_t updateAtMs) {
    return Json{{"id", id},
                {"apiObjetId", kAccount},
                {"structureId", kStructureId},
                {"nomComplet", name},
                {"updateAt", updateAtMs}};
  }

  TempDir dir;
  TestBackend backend;
  std::shared_ptr<objectdb::ObjectDb> db;
  std::shared_ptr<HttpClient> client;
  std::shared_ptr<SwitchableConnectivityProbe> probe =
      std::make_shared<SwitchableConnectivityProbe>(true);
  std::shared_ptr<SessionState> session;
  std::shared_ptr<SynchronisationSmartRepositoryImpl> synchroniser;
};

}  // namespace zelvora::test
