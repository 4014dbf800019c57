// The sign-in page: its rules, and signing in end to end against the loopback
// backend, from the typed texts to the first page.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>

#include "core/config/http_clients.h"
#include "core/record/record_ops.h"
#include "domain/prices/price_rules.h"
#include "core/platform.h"
#include "core/service_locator.h"
#include "domain/providers/id_generator.h"
#include "domain/providers/session_state.h"
#include "domain/providers/synchronisation_smart_repository_impl.h"
#include "domain/store/local_database.h"
#include "infrastructure/dal/services/client_services.h"
#include "infrastructure/dal/services/equipement_services.h"
#include "infrastructure/dal/services/user_account_services.h"
#include "infrastructure/session/session_state_view.h"
#include "platform/network/switchable_connectivity_probe.h"
#include "platform/objectdb/object_db.h"
#include "presentation/comptabilite/comptabilite_screen.h"
#include "presentation/comptabilite/controllers/comptabilite_controller.h"
#include "presentation/comptabilite/widgets/select_user_account_nulable.h"
#include "presentation/core/app_icons.h"
#include "presentation/core/app_loading_overlay.h"
#include "presentation/core/custom_toast.h"
#include "presentation/core/navigator.h"
#include "presentation/core/personal_colors.h"
#include "presentation/core/router.h"
#include "presentation/core/toast_error_toaster.h"
#include "presentation/core/x_button.h"
#include "presentation/login/controllers/login_controller.h"
#include "presentation/login/login_screen.h"
#include "presentation/main/controllers/menu_controller.h"
#include "presentation/register/controllers/register_controller.h"
#include "app/feature_pages.h"
#include "support/process_backend.h"
#include "support/run_task.h"
#include "support/temp_dir.h"
#include "support/test_backend.h"
#include "support/widget_test.h"

namespace zelvora {
namespace {

// Each row is judged by the first rule it breaks, in the order empty, length, form. An identifier
// of 3 characters is too short; 1234 is long enough but still invalid, while 12345 passes.
// Addresses fail on a dot before the @, two dots after it or a four-letter ending; a plus sign,
// spaces and full-width digits fail too.
TEST(LoginRulesTest, FirstFailingRuleGivesTheMessage) {
  const QString required = "email or phone number is required";
  const QString shortId = "email or phone number must be at least 4 digits long";
  const QString invalid = "invalid email or phone number";
  const struct {
    const char* text;
    std::optional<QString> message;
  } identifiers[] = {
      {"", required},           {"abc", shortId},           {"1234", invalid},
      {"12345", std::nullopt},  {"awa_1@shop.cm", std::nullopt}, {"a@b.com", std::nullopt},
      {"a.b@shop.cm", invalid}, {"awa@shop.co.cm", invalid}, {"awa@shop.info", invalid},
      {"+237690000001", invalid}, {"690 000 001", invalid}, {"６９０００００", invalid},
  };
  for (const auto& c : identifiers) {
    EXPECT_EQ(LoginController::checkPhoneOrEmail(QString::fromUtf8(c.text)), c.message) << c.text;
  }
  // ab#1 has a special character but 4 characters in all, so the length message comes first;
  // abcdefgh reaches 8 and fails for want of a special character, which - and ^ both satisfy.
  const struct {
    const char* text;
    std::optional<QString> message;
  } passwords[] = {
      {"", "password is required"},
      {"ab#1", "password must be at least 8 digits long"},
      {"abcdefgh", "passwords must have at least one special character"},
      {"abcdefg-", std::nullopt},
      {"a^bcdefg", std::nullopt},
  };
  for (const auto& c : passwords) {
    EXPECT_EQ(LoginController::checkPassword(QString::fromUtf8(c.text)), c.message) << c.text;
  }
}

constexpr std::int64_t kStructureId = 10;
// Holds #, & and +, which have a meaning of their own in URLs and form bodies, so a password sent
// there without escaping would not arrive as typed.
const char* const kPassword = "s3cret#pa&ss+word";
const char* const kAccountCode = "Acc0untC0de0f40Characters000000000000000";

// The sign-in page on a router, a real local database, the preferences and
// the main HTTP client pointed at the process's loopback backend.
class LoginPageTest : public test::WidgetTest {
 protected:
  // Runs once for the suite: the backend and the interceptor of the main client are shared by its
  // tests, while database, preferences and pages are made anew for each one in SetUp.
  static void SetUpTestSuite() {
    backend_ = &test::processBackend();
    HttpClients::installMainInterceptor(AppLoadingOverlay::instance(),
                                        std::make_shared<ToastErrorToaster>());
  }

  // Fills the service locator first and opens the page last, so that the services are there when
  // pages look them up. The database, the preferences and the id file live in the test's temporary
  // directory, so each test starts with fresh ones.
  void SetUp() override {
    WidgetTest::SetUp();
    ServiceLocator& locator = ServiceLocator::instance();
    objectdb::ObjectDb::Options o;
    o.directory = dir.path();
    o.name = "zelvora";
    o.maxSizeMiB = 64;
    db = std::shared_ptr<objectdb::ObjectDb>(
        objectdb::ObjectDb::open(o, store::localDatabaseSchemas()));
    locator.put(db);
    prefs = std::make_shared<QSettings>(QString::fromStdString((dir.path() / "prefs.ini").string()),
                                        QSettings::IniFormat);
    locator.put(prefs);
    locator.put<ConnectivityProbe>(std::make_shared<SwitchableConnectivityProbe>(true));
    locator.put(
        std::make_shared<IdGenerator>(QString::fromStdString((dir.path() / "ids.ini").string())));
    // The registered view is taken out and replaced by one over SessionState::shared(), the state
    // the tests read directly.
    locator.remove<SessionView>();
    locator.put<SessionView>(std::make_shared<SessionStateView>(SessionState::shared()));
    // The backend outlives the test, so requests recorded earlier are dropped; tests that expect
    // an empty journal or a single login request rely on it.
    backend_->clearJournal();
    backend_->clearScripts();

    registerFeaturePages(PageRegistry::instance());
    pages = new QStackedWidget(window.get());
    pages->resize(window->size());
    pages->show();
    router = std::make_unique<Router>(pages);
    // Navigator is given a bare pointer, so it must be set back to null before the router is
    // destroyed, as TearDown does.
    Navigator::instance().setRouter(router.get());
    router->offAll("/login");
  }

  void TearDown() override {
    // Lets the started work (the menu controller's start, pushes, pulls) finish.
    waitFor([] {
      // A test that has not signed in may have no synchronisation repository, and then the overlay
      // alone decides. Otherwise the exchange must be at rest too.
      auto sync = std::dynamic_pointer_cast<SynchronisationSmartRepositoryImpl>(
          ServiceLocator::instance().find<SynchronisationSmartRepository>());
      return !AppLoadingOverlay::instance()->isShowing() &&
             (!sync || sync->exchange()->busy() == 0);
    });
    test::spinEventLoop(std::chrono::milliseconds(20));
    // The order matters: Navigator forgets the router, the router goes, then the services, and the
    // base class ends last, so that none of them is reached after it is gone.
    Navigator::instance().setRouter(nullptr);
    router.reset();
    ServiceLocator::instance().clear();
    WidgetTest::TearDown();
  }

  // Null once another page is on top. It is asked again at each use instead of being kept, since a
  // route change may replace the page.
  LoginScreen* screen() const { return qobject_cast<LoginScreen*>(router->currentScreen()); }

  // Works through key and mouse events, as a user would, and clears the fields first because a
  // refused sign-in leaves its texts. It returns without waiting for the answer; callers wait for
  // the outcome they expect.
  void signIn(const QString& who, const QString& password) {
    LoginScreen* s = screen();
    ASSERT_NE(s, nullptr);
    s->phoneOrEmailField()->lineEdit()->clear();
    s->passwordField()->lineEdit()->clear();
    QTest::keyClicks(s->phoneOrEmailField()->lineEdit(), who);
    QTest::keyClicks(s->passwordField()->lineEdit(), password);
    QTest::mouseClick(s->connexionButton(), Qt::LeftButton);
  }

  // Turns the event loop until `done` holds or the ceiling has passed.
  static bool waitFor(const std::function<bool()>& done) {
    // Uses the steady clock, apart from the application's Clock. The condition is tested before
    // the first turn and once more at the end, so one that comes true in the last 10 ms still
    // counts.
    const auto limit = std::chrono::steady_clock::now() + test::kEventCeiling;
    while (!done() && std::chrono::steady_clock::now() < limit) {
      test::spinEventLoop(std::chrono::milliseconds(10));
    }
    return done();
  }

  // Text for failure messages: each request's path and query, with (pull) where the body is an
  // empty array, that is, where no records were sent.
  static std::string journalText() {
    std::string text;
    for (const auto& r : backend_->journal()) {
      text += " " + r.path + "?" + r.rawQuery + (r.body.trimmed() == "[]" ? " (pull)" : "");
    }
    return text + (CustomToast::errorToastOpen() ? " (error toast)" : "");
  }

  // The phone number is made from the id: 101 gives 690000101, the text the tests then type to
  // sign in. structureId is 10 whatever the list holds; tests that need another overwrite it.
  static Json account(std::int64_t id, Json structureListIds) {
    return Json{{"id", id},
                {"apiObjetId", kAccountCode},
                {"phone", "690000" + std::to_string(id)},
                {"firstName", "Awa"},
                {"structureId", kStructureId},
                {"structureListIds", std::move(structureListIds)},
                {"role", "MANAGER"},
                {"enabled", true}};
  }

  static test::TestBackend* backend_;
  // Members are destroyed in reverse order, so the directory, declared first, outlasts the
  // database and the preferences kept in it.
  test::TempDir dir;
  std::shared_ptr<objectdb::ObjectDb> db;
  std::shared_ptr<QSettings> prefs;
  QStackedWidget* pages = nullptr;
  std::unique_ptr<Router> router;
};

test::TestBackend* LoginPageTest::backend_ = nullptr;

// The brand's fixed lines are drawn without substitute faces (no list of them to build before
// the first frame): their faces draw every letter, so the pixels are those drawn with them.
TEST_F(LoginPageTest, BrandLinesDrawTheSameWithoutSubstituteFaces) {
  auto* brand = screen()->findChild<QWidget*>(QStringLiteral("brand"));
  ASSERT_NE(brand, nullptr);
  // Counted so that the test cannot pass by comparing nothing: lines without NoFontMerging are
  // skipped, and exactly two must remain.
  int fixedLines = 0;
  for (QLabel* line : brand->findChildren<QLabel*>()) {
    const QFont asDrawn = line->font();
    if (!(asDrawn.styleStrategy() & QFont::NoFontMerging)) continue;
    ++fixedLines;
    const QImage without = line->grab().toImage();
    // PreferDefault replaces the whole strategy, which brings font merging back for the second
    // picture; the first font is then restored.
    QFont merging = asDrawn;
    merging.setStyleStrategy(QFont::PreferDefault);
    line->setFont(merging);
    const QImage with = line->grab().toImage();
    line->setFont(asDrawn);
    EXPECT_EQ(without, with) << line->text().toStdString();
  }
  EXPECT_EQ(fixedLines, 2);
}

// The brand panel copies a picture of itself drawn once per size (on the pool, from the
// resize): the same pixels as its colour and faded pattern drawn straight, at the opening size,
// after a resize of the same page and on a phone.
TEST_F(LoginPageTest, BrandPanelCopiesWhatItWouldDrawStraight) {
  const QColor colour = PersonalColors::instance().primaryMainPers().toQColor();
  const struct {
    PlatformKind kind;
    QSize size;
    // False keeps the page of the row before and only resizes it; true opens a new one after the
    // platform kind and size are set.
    bool rebuild;
  } cases[] = {{PlatformKind::desktop, {851, 650}, true},
               {PlatformKind::desktop, {1366, 900}, false},
               {PlatformKind::desktop, {900, 700}, false},
               {PlatformKind::phone, {390, 844}, true}};
  for (const auto& c : cases) {
    Platform::setKind(c.kind);
    window->resize(c.size);
    pages->setGeometry(QRect(QPoint(0, 0), c.size));
    if (c.rebuild) router->offAll("/login");
    // Leaves time for the picture prepared on the pool; the comparison below needs equal pixels
    // whichever way the panel draws.
    test::settle();
    auto* brand = screen()->findChild<QWidget*>(QStringLiteral("brand"));
    ASSERT_NE(brand, nullptr);
    const QSize size = brand->size();
    ASSERT_GT(size.width(), 100) << c.size.width();

    // 16-bit pixels take the straight drawing: a copy of 32-bit pixels would round otherwise.
    for (const QImage::Format format :
         {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB16}) {
      QImage straight(size, format);
      {
        // The block ends the painter before the image is compared. The colour is laid at full
        // opacity, and the 0.35 set after it fades the pattern alone.
        QPainter p(&straight);
        p.fillRect(straight.rect(), colour);
        p.setOpacity(0.35);
        ASSERT_TRUE(AppIcons::paintCover(p, QStringLiteral("assets/images/pattern_1.svg"),
                                         straight.rect()));
      }
      QImage copied(size, format);
      // Red is a marker: a pixel the panel leaves unpainted stays red and differs from the
      // straight drawing.
      copied.fill(Qt::red);
      // Without DrawChildren in the flags, the labels on the panel stay out of the picture, which
      // holds the panel's own drawing alone.
      brand->render(&copied, QPoint(), QRegion(), QWidget::DrawWindowBackground);
      EXPECT_EQ(copied, straight) << c.size.width() << "x" << c.size.height() << " format " << format;
    }
  }
}

TEST_F(LoginPageTest, InvalidFormShowsTheFieldMessagesAndSendsNothing) {
  // Both fields are wrong at once, and each shows its own message: the first is empty, the second
  // has 5 characters of the 8 required.
  signIn("", "short");
  // Gives a request, had one been started, time to reach the backend before the journal is found
  // empty.
  test::spinEventLoop(std::chrono::milliseconds(50));
  EXPECT_EQ(screen()->phoneOrEmailField()->errorText(), "email or phone number is required");
  EXPECT_EQ(screen()->passwordField()->errorText(), "password must be at least 8 digits long");
  EXPECT_TRUE(backend_->journal().empty());
  EXPECT_EQ(router->routes(), std::vector<std::string>{"/login"});
}

TEST_F(LoginPageTest, BackendSignInLeavesOnlyTheHomePage) {
  backend_->putRecord("structures",
                      Json{{"id", kStructureId}, {"apiObjetId", kAccountCode}, {"name", "Atelier"}});
  backend_->addAccount(account(101, Json::array({kStructureId})), kPassword);

  signIn("690000101", kPassword);
  ASSERT_TRUE(waitFor([&] { return router->currentRoute() == "/comptabilite"; }))
      << router->currentRoute() << journalText();
  // A single route is left, so going back from the home page cannot reach the sign-in page.
  EXPECT_EQ(router->routes(), std::vector<std::string>{"/comptabilite"});
  EXPECT_EQ(prefs->value("userAccountId").toLongLong(), 101);
  EXPECT_EQ(prefs->value("currentStructureId").toLongLong(), kStructureId);
  EXPECT_EQ(SessionState::shared()->currentUser->id, 101);
  EXPECT_EQ(SessionState::shared()->currentStructure->name, "Atelier");
  EXPECT_TRUE(ServiceLocator::instance().isRegistered<ComptabiliteController>());
  EXPECT_TRUE(ServiceLocator::instance().isRegistered<MenuController>());
  EXPECT_EQ(backend_->requestsTo("/api/auth/login").size(), 1u);
}

TEST_F(LoginPageTest, TwoStructuresOpenTheStructureListOverTheHomePage) {
  backend_->addAccount(account(102, Json::array({kStructureId, 11})), kPassword);

  signIn("690000102", kPassword);
  ASSERT_TRUE(waitFor([&] { return router->depth() == 2; })) << router->currentRoute();
  EXPECT_EQ(router->routes(), (std::vector<std::string>{"/comptabilite", "/reglages/mes-structures"}));
}

// Sales made, a logout, then a sign-in again (one structure, through the
// structure chooser, and an account whose structure the backend holds no
// record of, its records written without one): without a refresh the
// dashboard shows the backend's figures, the sale's client picker its clients
// and the page search its pages; each collection is pulled once for the
// sign-in, once more for a switch of structure, and nothing is asked in the
// idle seconds after it.
TEST_F(LoginPageTest, SigningInAgainShowsTheShopsData) {
  constexpr std::int64_t kOther = 11;
  constexpr std::int64_t kNone = 0;  // records written without a structure
  constexpr std::int64_t kMissing = 77;  // a structure the backend holds no record of
  const DateTime now = Clock::now();
  // An absent key and a null one both count as kNone, so the way toJson writes an empty structure
  // does not matter.
  const auto structureOf = [](const Json& record) {
    const auto at = record.find("structureId");
    return at == record.end() || at->is_null() ? kNone : at->get<std::int64_t>();
  };
  for (const std::int64_t structure : {kStructureId, kOther, kNone}) {
    const std::optional<std::int64_t> owner =
        structure == kNone ? std::nullopt : std::optional(structure);
    // Gives each structure its own block of ids: 300 for none, 1000 for structure 10 and 1100 for
    // 11, so the records of one cannot replace another's.
    const std::int64_t base = structure == kNone ? 300 : structure * 100;
    // Scales the sale totals so that the received sum tells the structures apart; the rest due and
    // the rent are the same in each.
    const double scale = structure == kNone ? 3.0 : static_cast<double>(structure);
    if (owner) {
      backend_->putRecord("structures", Json{{"id", structure},
                                             {"apiObjetId", kAccountCode},
                                             {"name", "Atelier " + std::to_string(structure)}});
    }
    // Two sales (one paid in part) and a rent paid, in each structure.
    for (const auto& [id, total, rest] : {std::tuple{1, 12500.0, 0.0}, std::tuple{2, 8000.0, 3000.0}}) {
      // For structure 10 the totals are 125,000 and 80,000 with 3,000 left to pay: 202,000
      // received and 3,000 due. For 11 the received sum is 222,500, and without a structure
      // 58,500.
      const Facture sale{.id = base + id,
                         .apiObjetId = kAccountCode,
                         .structureId = owner,
                         .montantTotal = total * scale,
                         .resteApayer = rest,
                         .factureStatus = rest > 0 ? FactureStatus::AVANCES : FactureStatus::PAYE,
                         .createAt = now,
                         .updateAt = now};
      backend_->putRecord("factures", record::toJson(sale));
    }
    const Depense rent{.id = base + 50,
                       .apiObjetId = kAccountCode,
                       .structureId = owner,
                       .depenseType = DepenseType::LOYER,
                       .depenseState = DemandeDepenseState::VALIDE,
                       .sommeDepense = 4000.0,
                       .createAt = now,
                       .updateAt = now};
    backend_->putRecord("depenses", record::toJson(rent));
    // One product and one client per structure, so a count of 1 later shows that the lists hold
    // nothing from the others.
    const Equipement cloth{.id = base + 60,
                           .apiObjetId = kAccountCode,
                           .structureId = owner,
                           .name = "Tissu wax",
                           .qteRestante = 12,
                           .prix = 1000.0,
                           .equipementType = EquipementType::PRODUIT,
                           .createAt = now,
                           .updateAt = now};
    backend_->putRecord("equipements", record::toJson(cloth));
    const Client client{.id = base + 70,
                        .apiObjetId = kAccountCode,
                        .structureId = owner,
                        .nomComplet = "Entreprise Batiment Moderne Bonaberi SARL",
                        .createAt = now,
                        .updateAt = now};
    backend_->putRecord("clients", record::toJson(client));
  }

  const struct {
    const char* what;
    std::int64_t account;
    Json structures;
    std::int64_t shown;  // the structure whose figures show
  } cases[] = {{"one structure", 104, Json::array({kStructureId}), kStructureId},
               {"through the chooser", 105, Json::array({kStructureId, kOther}), kOther},
               {"no structure record", 106, Json::array({kMissing}), kNone}};
  // The cases follow each other on the same local database and service locator, without a new
  // SetUp between them, which is why a round ends with a logout.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const bool chooser = c.structures.size() > 1;
    const std::int64_t shown = c.shown;
    Json who = account(c.account, c.structures);
    // account() writes structure 10; here the account belongs to 77, yet the figures expected are
    // those of the records without a structure.
    if (shown == kNone) who["structureId"] = kMissing;
    backend_->addAccount(who, kPassword);
    const std::string phone = "690000" + std::to_string(c.account);
    const auto quiet = [] {
      // Unlike the wait in TearDown, this asks for a registered repository, so it cannot hold
      // while there is none.
      const auto sync = std::dynamic_pointer_cast<SynchronisationSmartRepositoryImpl>(
          ServiceLocator::instance().find<SynchronisationSmartRepository>());
      return !AppLoadingOverlay::instance()->isShowing() && sync && sync->exchange()->busy() == 0;
    };
    const auto opened = [&] {
      return router->currentRoute() == (chooser ? "/reglages/mes-structures" : "/comptabilite") &&
             quiet();
    };

    // A first sign-in, then the logout.
    signIn(QString::fromStdString(phone), kPassword);
    ASSERT_TRUE(waitFor(opened)) << router->currentRoute() << journalText();
    // Kept across the logout: its clients, users and search pages are read after the second
    // sign-in, so the test relies on the same controller serving both sessions.
    const auto menu = ServiceLocator::instance().find<MenuController>();
    ASSERT_TRUE(menu);
    std::vector<std::size_t> asked;
    // Records the questions and agrees to them, so a question would not hold up the logout but
    // would still fail the check below that none was asked.
    menu->setDataLossConfirmation([&asked](std::size_t n) -> QCoro::Task<bool> {
      asked.push_back(n);
      co_return true;
    });
    test::runTask(menu->disconnect());
    ASSERT_EQ(router->currentRoute(), "/login");
    EXPECT_TRUE(asked.empty());

    // The sign-in again.
    backend_->clearJournal();
    // From here on the journal holds the second sign-in and what follows it, which the pull counts
    // below depend on.
    signIn(QString::fromStdString(phone), kPassword);
    ASSERT_TRUE(waitFor(opened)) << router->currentRoute() << journalText();
    if (chooser) {
      const auto structures = ServiceLocator::instance().find<RegisterController>();
      const std::optional<Structure> other = db->collection<Structure>().get(kOther);
      ASSERT_TRUE(structures && other);
      test::runTask(structures->switchStructure(*other));
      ASSERT_TRUE(waitFor([&] {
        return router->currentRoute() == "/comptabilite" &&
               !AppLoadingOverlay::instance()->isShowing();
      }));
    }

    // The figures of the backend's records of the structure shown.
    double recu = 0, impayees = 0, depenses = 0;
    // The expected sums come from the backend's own records, filtered by structure. For structure
    // 10 they give 202,000 received, 4,000 spent and 3,000 unpaid; with the chooser, those of 11
    // count instead.
    for (const Json& f : backend_->records("factures")) {
      if (structureOf(f) != shown) continue;
      recu += f.value("montantTotal", 0.0) - f.value("resteApayer", 0.0);
      impayees += f.value("resteApayer", 0.0);
    }
    for (const Json& d : backend_->records("depenses")) {
      if (structureOf(d) == shown) depenses += d.value("sommeDepense", 0.0);
    }
    const auto dashboard = ServiceLocator::instance().find<ComptabiliteController>();
    ASSERT_TRUE(dashboard);
    const auto card = [&](std::size_t i) {
      // Amounts are compared as whole cents, so small rounding differences of doubles do not
      // matter. A card not built yet reads -1, which matches none of the sums expected.
      return dashboard->statCards.size() > i
                 ? price::toCents(dashboard->statCards[i].value(QStringLiteral("somme")).toDouble())
                 : std::int64_t{-1};
    };
    EXPECT_TRUE(waitFor([&] {
      return card(0) == price::toCents(recu) && card(1) == price::toCents(-depenses) &&
             card(3) == price::toCents(impayees);
    })) << card(0) << " " << card(1) << " " << card(3) << journalText();
    EXPECT_EQ(dashboard->equipements.size(), 1u);
    EXPECT_TRUE(waitFor([&] { return menu->clients.size() == 1; })) << journalText();
    ASSERT_EQ(menu->clients.size(), 1u) << journalText();
    // The id tells whose client it is: 370 without a structure, 1070 for structure 10, 1170 for
    // 11.
    EXPECT_EQ(menu->clients[0].id, (shown == kNone ? 300 : shown * 100) + 70);
    EXPECT_FALSE(menu->searchPages.empty());
    // The account's users, also where its structure has no record: the
    // session's list ("Deposé par") and the dashboard's seller filter.
    const auto listsAccount = [&](const std::vector<UserAccount>& users) {
      return std::any_of(users.begin(), users.end(),
                         [&](const UserAccount& u) { return u.id == c.account; });
    };
    EXPECT_TRUE(waitFor([&] { return listsAccount(menu->users().items()); })) << journalText();
    if (!chooser) {
      const ComptabiliteScreen* home = router->currentScreen()->findChild<ComptabiliteScreen*>();
      ASSERT_NE(home, nullptr);
      EXPECT_TRUE(waitFor([&] { return listsAccount(home->userPicker()->entries()); }));
    }

    // One pull of each collection for the sign-in (the chooser's list pulls the structures
    // again as it opens); a switch adds its full synchronisation's alone, the pages that
    // follow it waiting for that pull.
    ASSERT_TRUE(waitFor(quiet));
    // Taken after the wait for quiet, because the walk below uses iterators into this vector,
    // which a further request could invalidate.
    const std::vector<test::RecordedRequest>& journal = backend_->journal();
    // The switch begins with the first request for the structure switched to.
    const auto switchStart =
        std::find_if(journal.begin(), journal.end(), [&](const test::RecordedRequest& r) {
          return r.queryValue("structureId") == std::to_string(kOther);
        });
    std::map<std::string, int> signInPulls;
    std::map<std::string, int> switchPulls;
    for (auto r = journal.begin(); r != journal.end(); ++r) {
      // The empty array marks a pull, so pushes are not counted. Position in the journal picks the
      // map, and a path met for the first time starts from 0.
      if (r->body.trimmed() == "[]") ++(r < switchStart ? signInPulls : switchPulls)[r->path];
    }
    for (const std::string path : {"/api/sync/factures", "/api/sync/depenses", "/api/sync/clients",
                                   "/api/sync/equipements", "/api/sync/services",
                                   "/api/sync/user_accounts", "/api/sync/structures"}) {
      const bool listedAgain = chooser && path == "/api/sync/structures";
      // A collection that was not pulled reads as 0 from the map and fails here, so a missing pull
      // is caught as well as a repeated one.
      EXPECT_EQ(signInPulls[path], listedAgain ? 2 : 1) << path << journalText();
      EXPECT_EQ(switchPulls[path], chooser ? 1 : 0) << path << journalText();
    }
    // Nothing more while the shop is idle.
    const std::size_t before = backend_->journal().size();
    // Real time passes here, with the event loop running, so a repeating timer or a late pull
    // would show in the journal.
    test::spinEventLoop(std::chrono::seconds(3));
    EXPECT_EQ(backend_->journal().size(), before) << journalText();

    test::runTask(menu->disconnect());
  }
}

// An account whose structure the backend does not hold: the current
// structure stays empty, so its records are written without a structure,
// and its collaborators belong to the account's structure and go with the
// users' push. After a logout and a sign-in again every one of them is back.
TEST_F(LoginPageTest, RecordsOfAnAccountWithoutAStoredStructureComeBack) {
  constexpr const char* kCode = "N0Structur3C0de0f40Characters00000000000";
  constexpr std::int64_t kMissing = 77;
  // The code and structure written by account() are overwritten; no structure record is put for
  // 77, so the sign-in finds an account without its structure.
  Json owner = account(106, Json::array({kMissing}));
  owner["apiObjetId"] = kCode;
  owner["structureId"] = kMissing;
  backend_->addAccount(owner, kPassword);
  const auto quiet = [] {
    const auto sync = std::dynamic_pointer_cast<SynchronisationSmartRepositoryImpl>(
        ServiceLocator::instance().find<SynchronisationSmartRepository>());
    return !AppLoadingOverlay::instance()->isShowing() && sync && sync->exchange()->busy() == 0;
  };
  const auto signedIn = [&] { return router->currentRoute() != "/login" && quiet(); };

  signIn("690000106", kPassword);
  ASSERT_TRUE(waitFor(signedIn)) << router->currentRoute() << journalText();
  // The current structure is an object with an empty id, not a null pointer, so the lines below
  // can copy the id as it is.
  ASSERT_FALSE(SessionState::shared()->currentStructure->id);
  // A client and a product made on this device, as the forms make them.
  std::vector<std::int64_t> made;
  for (int i = 0; i < 3; ++i) {
    Client c{.structureId = SessionState::shared()->currentStructure->id,
             .nomComplet = "Client " + std::to_string(i)};
    // The ids returned are kept; after the second sign-in the same ones must come back, not merely
    // as many records.
    made.push_back(test::runTask(ClientServices().insertClient(c)));
  }
  Equipement wax{.structureId = SessionState::shared()->currentStructure->id,
                 .name = "Tissu wax",
                 .prix = 1000.0,
                 .equipementType = EquipementType::PRODUIT};
  const std::int64_t product = test::runTask(EquipementServices().insertEquipement(wax));
  ASSERT_TRUE(waitFor(quiet));
  // Sorted ids, so lists compare whatever order the services return; a record without an id would
  // appear as 0.
  const auto ids = [](const auto& records) {
    std::vector<std::int64_t> out;
    for (const auto& r : records) out.push_back(r.id.value_or(0));
    std::sort(out.begin(), out.end());
    return out;
  };
  std::sort(made.begin(), made.end());
  ASSERT_EQ(ids(test::runTask(ClientServices().findAllClients())), made);
  // Two collaborators, as the collaborators' form makes them.
  std::vector<std::int64_t> staff;
  for (const char* phone : {"690000601", "690000602"}) {
    staff.push_back(*test::runTask(UserAccountServices().createUserAccount(
                                       "Binta", "Sow", phone, UserRole::EMPLOYER, "", kPassword,
                                       std::nullopt, std::nullopt))
                         .id);
  }
  // Each sent through the users' synchronisation, with the account's structure.
  const auto pushed = [&](std::int64_t id) {
    // Searches the records sent so far for this id. Pulls carry an empty array and add nothing; a
    // null Json means not sent yet, which the wait below tests.
    for (const auto& request : backend_->requestsTo("/api/sync/user_accounts")) {
      for (const Json& sent : request.jsonBody()) {
        if (sent.value("id", std::int64_t{0}) == id) return sent;
      }
    }
    return Json();
  };
  ASSERT_TRUE(waitFor([&] { return !pushed(staff[0]).is_null() && !pushed(staff[1]).is_null(); }))
      << journalText();
  ASSERT_TRUE(waitFor(quiet));
  for (const std::int64_t id : staff) {
    // The collaborators carry the account's structure 77 although the session's current structure
    // is empty, unlike the clients and the product above, which were made with that empty id.
    EXPECT_EQ(pushed(id).at("structureId"), kMissing) << id;
    EXPECT_EQ(pushed(id).at("structureListIds"), Json::array({kMissing})) << id;
  }

  const auto menu = ServiceLocator::instance().find<MenuController>();
  ASSERT_TRUE(menu);
  menu->setDataLossConfirmation([](std::size_t) -> QCoro::Task<bool> { co_return true; });
  test::runTask(menu->disconnect());
  ASSERT_EQ(router->currentRoute(), "/login");
  // The logout has emptied the local clients, so what is found after the next sign-in must have
  // come from the backend.
  EXPECT_TRUE(db->collection<Client>().getAll().empty());

  ::testing::internal::CaptureStderr();
  signIn("690000106", kPassword);
  // Kept in a variable so that the capture of stderr ends before an assertion can leave the test;
  // a capture left open would swallow later messages.
  const bool again = waitFor(signedIn);
  const std::string errors = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(again) << router->currentRoute() << journalText();
  EXPECT_FALSE(SessionState::shared()->currentStructure->id);
  EXPECT_EQ(ids(test::runTask(ClientServices().findAllClients())), made);
  EXPECT_EQ(ids(test::runTask(EquipementServices().findAllEquipements())),
            std::vector<std::int64_t>{product});
  EXPECT_EQ(errors.find("does not hold"), std::string::npos) << errors;
  // The collaborators page, "Deposé par" and the seller filter list them.
  std::vector<std::int64_t> team{106};
  team.insert(team.end(), staff.begin(), staff.end());
  std::sort(team.begin(), team.end());
  // std::includes needs both ranges sorted, which ids() and the sort of team provide. Other users
  // may be listed besides the three of the team.
  const auto holdsTeam = [&](const std::vector<UserAccount>& users) {
    const std::vector<std::int64_t> listed = ids(users);
    return std::includes(listed.begin(), listed.end(), team.begin(), team.end());
  };
  const std::vector<UserAccount> users = test::runTask(UserAccountServices().getAllUser());
  EXPECT_TRUE(holdsTeam(users)) << users.size();
  for (const UserAccount& u : users) {
    if (std::find(staff.begin(), staff.end(), u.id) != staff.end()) {
      EXPECT_EQ(u.structureId, kMissing) << *u.id;
    }
  }
  EXPECT_TRUE(waitFor([&] { return holdsTeam(menu->users().items()); })) << journalText();
  const ComptabiliteScreen* home = router->currentScreen()->findChild<ComptabiliteScreen*>();
  ASSERT_NE(home, nullptr);
  EXPECT_TRUE(waitFor([&] { return holdsTeam(home->userPicker()->entries()); }));
  test::runTask(menu->disconnect());
}

TEST_F(LoginPageTest, RefusedSignInShowsTheErrorAndKeepsTheTexts) {
  backend_->addAccount(account(103, Json::array({kStructureId})), kPassword);

  signIn("690000103", "wrong#password");
  ASSERT_TRUE(waitFor([] { return CustomToast::errorToastOpen(); }));
  EXPECT_EQ(router->routes(), std::vector<std::string>{"/login"});
  EXPECT_EQ(screen()->phoneOrEmailField()->text(), "690000103");
  EXPECT_EQ(screen()->passwordField()->text(), "wrong#password");
  // The default 0 comes back when the key was not written, so this shows no account was
  // remembered.
  EXPECT_EQ(prefs->value("userAccountId", 0).toLongLong(), 0);
  EXPECT_FALSE(AppLoadingOverlay::instance()->isShowing());
}

TEST_F(LoginPageTest, LinksOpenTheirRoutes) {
  QTest::mouseClick(screen()->createStructureButton(), Qt::LeftButton);
  EXPECT_EQ(router->currentRoute(), "/register");
  router->back();
  QTest::mouseClick(screen()->forgottenPasswordButton(), Qt::LeftButton);
  EXPECT_EQ(router->currentRoute(), "/mot-de-passe-oublie");  // no page: the not-found page shows
}

TEST_F(LoginPageTest, EnterSubmitsTheFormOrPressesTheFocusedButton) {
  backend_->putRecord("structures",
                      Json{{"id", kStructureId}, {"apiObjetId", kAccountCode}, {"name", "Atelier"}});
  backend_->addAccount(account(104, Json::array({kStructureId})), kPassword);

  // An invalid form: its messages, nothing sent.
  QTest::keyClick(screen()->phoneOrEmailField()->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(screen()->phoneOrEmailField()->errorText(), "email or phone number is required");
  EXPECT_TRUE(backend_->journal().empty());

  // A focused link is pressed itself.
  screen()->createStructureButton()->setFocus(Qt::TabFocusReason);
  // Key_Enter with the keypad modifier is the keypad's key; the other presses in this test use
  // Key_Return of the main block.
  QTest::keyClick(screen()->createStructureButton(), Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(router->currentRoute(), "/register");
  router->back();

  QTest::keyClicks(screen()->phoneOrEmailField()->lineEdit(), "690000104");
  QTest::keyClicks(screen()->passwordField()->lineEdit(), kPassword);
  screen()->passwordField()->lineEdit()->setFocus(Qt::MouseFocusReason);
  QTest::keyClick(screen()->passwordField()->lineEdit(), Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return router->currentRoute() == "/comptabilite"; }))
      << router->currentRoute() << journalText();
  // One press, one request: Enter in the field must not both submit the form and press the button.
  EXPECT_EQ(backend_->requestsTo("/api/auth/login").size(), 1u);
}

// Pictures of the page on a desktop and on a phone, to be looked at.
TEST_F(LoginPageTest, Screenshots) {
#ifdef ZELVORA_SCREENSHOT_DIR
  const QString dir = QStringLiteral(ZELVORA_SCREENSHOT_DIR);
#else
  const QString dir = QStringLiteral("screenshots");
#endif
  ASSERT_TRUE(QDir().mkpath(dir));
  const struct {
    PlatformKind kind;
    QSize size;
    const char* name;
  } cases[] = {{PlatformKind::desktop, {1000, 700}, "LoginScreen_desktop"},
               {PlatformKind::phone, {400, 800}, "LoginScreen_phone"}};
  for (const auto& c : cases) {
    Platform::setKind(c.kind);
    window->resize(c.size);
    pages->setGeometry(QRect(QPoint(0, 0), c.size));
    router->offAll("/login");
    // An identifier of 2 characters and an empty password leave both error messages on the page,
    // so the pictures show them and no sign-in takes the page away.
    signIn("12", "");
    test::settle();
    const QString path = dir + "/" + c.name + ".png";
    EXPECT_TRUE(pages->grab().save(path)) << path.toStdString();
  }
}

// The brand panel draws its pattern's shapes straight onto its colour, faded: the same pixels
// as a faded picture of the pattern laid over it (the shapes do not overlap).
TEST(LoginBrandPatternTest, DrawnStraightMatchesTheFadedPicture) {
  // Overlap would show as a difference: two shapes at 0.35 drawn straight would cover 0.35 + 0.65
  // × 0.35 = 0.5775 of the colour beneath, while the faded picture keeps 0.35.
  const QString pattern = QStringLiteral("assets/images/pattern_1.svg");
  const QColor brand(0x1F, 0x4E, 0x8C);
  for (const QSize size : {QSize(426, 800), QSize(640, 300)}) {
    QImage viaPicture(size, QImage::Format_ARGB32_Premultiplied);
    viaPicture.fill(brand);
    {
      QPainter p(&viaPicture);
      p.setOpacity(0.35);
      p.drawPixmap(0, 0, AppIcons::cover(pattern, size));
    }
    QImage straight(size, QImage::Format_ARGB32_Premultiplied);
    straight.fill(brand);
    {
      QPainter p(&straight);
      p.setOpacity(0.35);
      ASSERT_TRUE(AppIcons::paintCover(p, pattern, QRect(QPoint(0, 0), size)));
    }
    // Counts the pixels the pattern has changed; without it, two images of plain colour would
    // agree and pass.
    int drawn = 0;
    int worst = 0;
    for (int y = 0; y < size.height(); ++y) {
      for (int x = 0; x < size.width(); ++x) {
        const QRgb a = viaPicture.pixel(x, y);
        const QRgb b = straight.pixel(x, y);
        if (a != brand.rgb()) ++drawn;
        // Keeps the largest difference met in red, green or blue; up to 2 of 255 is allowed, as
        // blending in two ways can round differently.
        worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                          std::abs(qBlue(a) - qBlue(b))});
      }
    }
    EXPECT_GT(drawn, 1000) << size.width();
    EXPECT_LE(worst, 2) << size.width();
  }
}

}  // namespace
}  // namespace zelvora
