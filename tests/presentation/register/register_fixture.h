/*
 * Gives every test a small running application: a database and settings in a temporary directory,
 * a connectivity switch and a recording file picker, put in the service locator where pages and
 * tests find the same objects. A router then shows the pages in a stacked widget of the test
 * window. Helpers drive the wizard by mouse and keyboard, and results are read back from the
 * database, the controller, the session or the backend. The backend outlives a test, so set-up
 * clears its journal and scripts. Teardown waits for the overlay and the synchronisation to come
 * to rest before it takes the router and services away.
 */
#pragma once

// The application's pages over a real local database, the preferences and a
// loopback backend, with recording pickers in place of the platform ones.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QTest>
#include <chrono>
#include <functional>
#include <set>

#include "core/config/http_clients.h"
#include "core/config/http_error.h"
#include "core/platform.h"
#include "core/service_locator.h"
#include "domain/providers/client_repository_impl.h"
#include "domain/providers/id_generator.h"
#include "domain/providers/pending_changes.h"
#include "domain/providers/repository_frame.h"
#include "domain/providers/session_state.h"
#include "domain/providers/synchronisation_smart_repository_impl.h"
#include "domain/store/local_database.h"
#include "infrastructure/dal/services/login_services.h"
#include "infrastructure/dal/services/notification_services.h"
#include "infrastructure/session/session_state_view.h"
#include "platform/files/recording_file_picker.h"
#include "platform/network/switchable_connectivity_probe.h"
#include "platform/objectdb/object_db.h"
#include "presentation/core/app_loading_overlay.h"
#include "presentation/core/custom_toast.h"
#include "presentation/core/navigator.h"
#include "presentation/core/no_data_widget.h"
#include "presentation/core/router.h"
#include "presentation/core/toast_error_toaster.h"
#include "presentation/core/x_button.h"
#include "presentation/core/x_text_field_text.h"
#include "presentation/login/login_screen.h"
#include "presentation/main/controllers/menu_controller.h"
#include "app/feature_pages.h"
#include "presentation/register/controllers/register_controller.h"
#include "presentation/register/mes_structures_screen.h"
#include "presentation/register/register_screen.h"
#include "presentation/register/widgets/picture_box.h"
#include "presentation/register/widgets/structure_card.h"
#include "support/card_clicks.h"
#include "support/process_backend.h"
#include "support/run_task.h"
#include "support/temp_dir.h"
#include "support/test_backend.h"
#include "support/widget_test.h"

namespace zelvora::test {

// Turns the event loop until `done` holds or the ceiling has passed.
inline bool waitUntil(const std::function<bool()>& done) {
  // The steady clock keeps the ceiling right even if the system time is changed during the wait.
  const auto limit = std::chrono::steady_clock::now() + kEventCeiling;
  // The condition is tested before the first turn, so one that already holds costs no waiting.
  while (!done() && std::chrono::steady_clock::now() < limit) {
    spinEventLoop(std::chrono::milliseconds(10));
  }
  // Asked once more, so a condition that came true during the last turn counts although the time
  // is up. `done` runs many times and must not change what it looks at.
  return done();
}

// Twelve characters with a "!" among them, so it passes both the length rule and the special
// character rule.
inline const char* const kPassword = "Bonj0ur!pass";

// The application's pages on a router over a real local database, the
// preferences and the main HTTP client pointed at one loopback backend.
class RegisterPageTest : public WidgetTest {
 protected:
  // The process-wide clients' backend: the main HTTP client keeps the first address it reads.
  static void SetUpTestSuite() {
    backend_ = &processBackend();
    // The interceptor gets the same overlay instance that TearDown watches, so waiting on that
    // overlay covers what it shows.
    HttpClients::installMainInterceptor(AppLoadingOverlay::instance(),
                                        std::make_shared<ToastErrorToaster>());
  }

  void SetUp() override {
    WidgetTest::SetUp();
    ServiceLocator& locator = ServiceLocator::instance();
    objectdb::ObjectDb::Options o;
    // gtest builds a new fixture object per test, so `dir`, and with it the database, starts empty
    // each time.
    o.directory = dir.path();
    o.name = "zelvora";
    o.maxSizeMiB = 64;
    db = std::shared_ptr<objectdb::ObjectDb>(
        objectdb::ObjectDb::open(o, store::localDatabaseSchemas()));
    // The fixture keeps its own reference too, so tests read the very database the pages write to.
    locator.put(db);
    prefs = std::make_shared<QSettings>(QString::fromStdString((dir.path() / "prefs.ini").string()),
                                        QSettings::IniFormat);
    locator.put(prefs);
    probe = std::make_shared<SwitchableConnectivityProbe>(true);
    // The explicit type files the probe under its interface; deduction would have picked the
    // concrete class. The same goes for the picker below.
    locator.put<ConnectivityProbe>(probe);
    locator.put(
        std::make_shared<IdGenerator>(QString::fromStdString((dir.path() / "ids.ini").string())));
    picker = std::make_shared<RecordingFilePicker>();
    locator.put<FilePicker>(picker);
    // Any view left in the locator is taken out first, so that pages read the shared session state
    // which the tests inspect.
    locator.remove<SessionView>();
    locator.put<SessionView>(std::make_shared<SessionStateView>(SessionState::shared()));
    // Requests and scripted answers of an earlier test would otherwise leak into this one. Records
    // are not cleared here, which is why tests compare their counts with a number taken
    // beforehand.
    backend_->clearJournal();
    backend_->clearScripts();

    registerFeaturePages(PageRegistry::instance());
    // Owned by the window through Qt's parent link, hence the bare pointer. The router works on it
    // and so has to go before the window does.
    pages = new QStackedWidget(window.get());
    pages->resize(window->size());
    pages->show();
    router = std::make_unique<Router>(pages);
    Navigator::instance().setRouter(router.get());
  }

  void TearDown() override {
    // The synchronisation is looked up anew on each turn, and having none counts as idle. The
    // outcome is not asserted: once the ceiling has passed, teardown goes on.
    waitFor([] {
      auto sync = std::dynamic_pointer_cast<SynchronisationSmartRepositoryImpl>(
          ServiceLocator::instance().find<SynchronisationSmartRepository>());
      return !AppLoadingOverlay::instance()->isShowing() &&
             (!sync || sync->exchange()->busy() == 0);
    });
    // A last turn lets events already queued run while the router and the services still exist.
    spinEventLoop(std::chrono::milliseconds(20));
    // The navigator was given a bare pointer, so it is detached before the router is destroyed.
    Navigator::instance().setRouter(nullptr);
    router.reset();
    ServiceLocator::instance().clear();
    WidgetTest::TearDown();
  }

  static bool waitFor(const std::function<bool()>& done) { return waitUntil(done); }

  // What a sign-in leaves registered for the framed pages (the home page among them).
  static void putMenuController() {
    ServiceLocator::instance().put(std::make_shared<MenuController>(
        std::make_shared<LoginServices>(), std::make_shared<NotificationServices>()));
  }

  // Null as soon as another page is current, for example after the last step has opened the home
  // page.
  RegisterScreen* wizard() const { return qobject_cast<RegisterScreen*>(router->currentScreen()); }
  // Looked up at each call, so it follows the controller registered at that moment. It can be
  // null, which waiting code has to allow for.
  std::shared_ptr<RegisterController> controller() const {
    return ServiceLocator::instance().find<RegisterController>();
  }

  // Opens the wizard as a new user does: the login page, then its link.
  void openWizard() {
    router->offAll("/login");
    auto* login = qobject_cast<LoginScreen*>(router->currentScreen());
    ASSERT_NE(login, nullptr);
    QTest::mouseClick(login->createStructureButton(), Qt::LeftButton);
    ASSERT_NE(wizard(), nullptr) << router->currentRoute();
  }

  // Clears first, so the text replaces what was there, then sends single key events as a user
  // would, which also sets off the checks made while typing.
  void type(const char* field, const QString& text) {
    XTextFieldText* f = wizard()->field(QString::fromLatin1(field));
    ASSERT_NE(f, nullptr) << field;
    f->lineEdit()->clear();
    QTest::keyClicks(f->lineEdit(), text);
  }
  void clickContinue() { QTest::mouseClick(wizard()->continueButton(), Qt::LeftButton); }
  void clickCancel() { QTest::mouseClick(wizard()->cancelButton(), Qt::LeftButton); }
  int step() const { return controller()->currentStep(); }

  // These texts satisfy the step's validators; the address, for one, has no dot or dash before the
  // "@" and ends in ".cm".
  void fillCompany() {
    type("structureName", "Atelier Awa");
    type("structureContact", "atelier@awa.cm");
    type("structureAddress", "Akwa, Douala");
  }
  void fillOwner() {
    type("firstName", "Ngono Awa");
    type("lastName", "Marie");
    type("phone", "690000001");
    type("password", kPassword);
  }
  // Steps 0 and 1 filled and passed: the wizard stands on its last step.
  void reachLastStep() {
    openWizard();
    fillCompany();
    clickContinue();
    ASSERT_EQ(step(), 1);
    fillOwner();
    clickContinue();
    ASSERT_EQ(step(), 2);
  }

  std::vector<Structure> storedStructures() { return db->collection<Structure>().getAll(); }
  std::vector<UserAccount> storedAccounts() { return db->collection<UserAccount>().getAll(); }
  // A set, so a structure sent in several requests counts once. Bodies that are not arrays and
  // entries without an integer id are passed over.
  static std::set<std::int64_t> structureIdsSent() {
    std::set<std::int64_t> ids;
    for (const auto& r : backend_->requestsTo("/api/sync/structures")) {
      const Json body = r.jsonBody();
      if (!body.is_array()) continue;
      for (const Json& s : body) {
        if (s.contains("id") && s["id"].is_number_integer()) ids.insert(s["id"].get<std::int64_t>());
      }
    }
    return ids;
  }

  // QImage takes the file format from the name's suffix, so "logo.png" and "me.jpg" become files
  // of different types. EXPECT is used because ASSERT cannot return from a function that has a
  // result.
  std::filesystem::path writePicture(const char* name) {
    const std::filesystem::path file = dir.path() / name;
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    EXPECT_TRUE(image.save(QString::fromStdString(file.string())));
    return file;
  }

  static inline TestBackend* backend_ = nullptr;
  // Declared before `db` and `prefs`: members are destroyed in reverse order, so the fixture lets
  // go of the database before the directory object goes.
  TempDir dir;
  std::shared_ptr<objectdb::ObjectDb> db;
  std::shared_ptr<QSettings> prefs;
  std::shared_ptr<SwitchableConnectivityProbe> probe;
  std::shared_ptr<RecordingFilePicker> picker;
  QStackedWidget* pages = nullptr;
  std::unique_ptr<Router> router;
};



}  // namespace zelvora::test
