/*
 * SetUp builds from the bottom up: the store, preferences, HTTP client and session go into the
 * ServiceLocator, then come the page stack with its Router, and last the menu controller. Tests
 * then drive the router and the menu, and call idle() to let started work end before they check
 * anything. The locator, the Navigator and the shared session state outlive a single test, so
 * TearDown empties them again. A derived fixture calls this SetUp first and can then add its own
 * pages to the registry.
 */
#pragma once

// The ground of the frame and menu-controller tests: a shown window with a
// page stack, a real local database, preferences in a temporary file, the
// loopback backend behind a switchable connectivity probe, a signed-in
// manager and a registered menu controller.

#include <QSettings>
#include <QStackedWidget>
#include <memory>

#include "core/config/http_client.h"
#include "core/config/http_options.h"
#include "core/service_locator.h"
#include "domain/providers/id_generator.h"
#include "domain/providers/session_state.h"
#include "domain/providers/synchronisation_smart_repository_impl.h"
#include "domain/store/local_database.h"
#include "infrastructure/session/session_state_view.h"
#include "platform/network/switchable_connectivity_probe.h"
#include "platform/objectdb/object_db.h"
#include "presentation/core/page_registry.h"
#include "presentation/core/router.h"
#include "presentation/main/controllers/menu_controller.h"
#include "presentation/main/screen_frames.h"
#include "support/recording_local_notifications.h"
#include "support/run_task.h"
#include "support/temp_dir.h"
#include "support/test_backend.h"
#include "support/widget_test.h"

namespace zelvora::test {

class MenuFixture : public WidgetTest {
 protected:
  // Repositories a suite registers before the menu controller's services find theirs.
  virtual void putRepositories() {}

  static constexpr std::int64_t kStructureId = 10;
  static constexpr std::int64_t kUserId = 1;
  static constexpr const char* kAccount = "Acc0untC0de0f40Characters000000000000000";

  void SetUp() override {
    ServiceLocator::instance().clear();
    WidgetTest::SetUp();
    ASSERT_TRUE(backend.start());
    ServiceLocator& locator = ServiceLocator::instance();

    objectdb::ObjectDb::Options o;
    o.directory = dir.path();
    o.name = "zelvora";
    o.maxSizeMiB = 256;
    db = std::shared_ptr<objectdb::ObjectDb>(
        objectdb::ObjectDb::open(o, store::localDatabaseSchemas()));
    locator.put(db);

    prefs = std::make_shared<QSettings>(QString::fromStdString((dir.path() / "prefs.ini").string()),
                                        QSettings::IniFormat);
    // The same ids that signIn() uses, so the preferences and the session name one user and one
    // structure.
    prefs->setValue("currentStructureId", qint64{kStructureId});
    prefs->setValue("userAccountId", qint64{kUserId});
    locator.put(prefs);

    QSettings settings(QString::fromStdString((dir.path() / "settings.ini").string()),
                       QSettings::IniFormat);
    // Written once the backend has started, since its address goes into the options that the
    // client is made from.
    settings.setValue("backend/url", QString::fromStdString(backend.baseUrl()));
    // Generous: on a loaded machine a slow answer is still an answer.
    settings.setValue("backend/connectTimeoutMs", 20000);
    settings.setValue("backend/receiveTimeoutMs", 10000);
    settings.setValue("backend/sendTimeoutMs", 20000);
    client = std::make_shared<HttpClient>(HttpOptions::fromSettings(settings));
    // Registered under the interface, while the fixture keeps the concrete type so that a test can
    // switch the connectivity.
    locator.put<ConnectivityProbe>(probe);
    locator.put(
        std::make_shared<IdGenerator>(QString::fromStdString((dir.path() / "ids.ini").string())));
    synchroniser = std::make_shared<SynchronisationSmartRepositoryImpl>(db, client);
    // The member keeps the implementation type because idle() needs its exchange().
    locator.put<SynchronisationSmartRepository>(synchroniser);

    state = SessionState::shared();
    signIn(UserRole::MANAGER);
    // A view registered earlier is taken out first, so that lookups find the one over this
    // fixture's state.
    locator.remove<SessionView>();
    locator.put<SessionView>(std::make_shared<SessionStateView>(state));
    locator.put<LocalNotifications>(phoneNotifications);

    pages = new QStackedWidget(window.get());
    pages->setGeometry(window->rect());
    pages->show();
    installScreenFrames(registry);
    router = std::make_unique<Router>(pages, registry, locator);
    // The Navigator gets a bare pointer and the fixture stays the owner, hence the reset to null
    // in TearDown before the router goes.
    Navigator::instance().setRouter(router.get());

    putRepositories();
    menu = locator.put(std::make_shared<MenuController>(std::make_shared<LoginServices>(),
                                                        std::make_shared<NotificationServices>()));
    // Answers in place of a user: the record count is noted and confirmLoss is read at that
    // moment, so a test can change the answer between two questions. With 3 records at stake and
    // the default, askedLoss gains a 3 and the answer is false.
    menu->setDataLossConfirmation([this](std::size_t records) -> QCoro::Task<bool> {
      askedLoss.push_back(records);
      co_return confirmLoss;
    });
    idle();
  }

  // Work under way ends first, while its services are still registered. The Navigator then lets go
  // of the router before it is destroyed, and the router goes before the base class takes down its
  // part. The session is blanked last, so the next test does not start with this user.
  void TearDown() override {
    idle();
    Navigator::instance().setRouter(nullptr);
    router.reset();
    WidgetTest::TearDown();
    ServiceLocator::instance().clear();
    state->updateSessionStructureInfo(Structure{});
    state->updateUsersSessionInfo(UserAccount{});
  }

  // Can be called again during a test to change the role; nullopt gives a user without one. The
  // structure is written again with the same values.
  void signIn(std::optional<UserRole> role) {
    state->updateUsersSessionInfo(UserAccount{.id = kUserId,
                                              .apiObjetId = kAccount,
                                              .structureId = kStructureId,
                                              .firstName = "Awa",
                                              .lastName = "Ndiaye",
                                              .role = role,
                                              .color = "#FF1E88E5"});
    state->updateSessionStructureInfo(Structure{.id = kStructureId,
                                                .name = "Atelier Soleil",
                                                .societeType = "SARL",
                                                .adresse = "Rue 12, Akwa, Douala"});
  }

  // Lets started work (the controller's start, pushes, pulls) finish.
  void idle() {
    const auto limit = std::chrono::steady_clock::now() + kEventCeiling;
    // The loop body runs before busy() is first asked, so work that is only queued gets a chance
    // to start. With nothing running, that makes one turn of 10 ms and then settle(). At the limit
    // it returns without failing the test, whose own expectations then decide.
    do {
      spinEventLoop(std::chrono::milliseconds(10));
    } while (synchroniser->exchange()->busy() > 0 && std::chrono::steady_clock::now() < limit);
    settle();
  }

  // Declared first and so destroyed last: the members that may hold files in it, such as db and
  // prefs, are released before it.
  TempDir dir;
  TestBackend backend;
  std::shared_ptr<objectdb::ObjectDb> db;
  std::shared_ptr<QSettings> prefs;
  std::shared_ptr<HttpClient> client;
  std::shared_ptr<SwitchableConnectivityProbe> probe =
      std::make_shared<SwitchableConnectivityProbe>(true);
  std::shared_ptr<SynchronisationSmartRepositoryImpl> synchroniser;
  std::shared_ptr<SessionState> state;
  std::shared_ptr<RecordingLocalNotifications> phoneNotifications =
      std::make_shared<RecordingLocalNotifications>();
  PageRegistry registry;
  // Not owned here: the window is its parent and deletes it.
  QStackedWidget* pages = nullptr;
  std::unique_ptr<Router> router;
  std::shared_ptr<MenuController> menu;
  // One entry for each question asked, in order; empty means that no confirmation was requested.
  std::vector<std::size_t> askedLoss;
  bool confirmLoss = false;
};

}  // namespace zelvora::test
