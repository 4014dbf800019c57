/*
 * Drives a real router over a stacked widget and checks which pages it lists, which of them still
 * have widgets, and when their controllers start, load and close. A push runs the page's binding,
 * which registers a controller in the locator, then builds the screen, which finds that controller
 * there. Loading and the deletion of widgets wait for the event loop, so tests turn it before they
 * look at either. Deep pages lose their widgets but keep their route and arguments, and are built
 * again, reading the store alone, when they come back on top.
 */
#include "presentation/core/router.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <memory>
#include <stdexcept>

#include "core/store_only_reads.h"
#include "infrastructure/session/session_values.h"
#include "presentation/core/not_found404_error.h"
#include "presentation/core/unsaved_input.h"

namespace zelvora {
namespace {

// Shared by the tests and not reset between them, so a check for zero also needs earlier tests to
// have let their controllers go.
int liveControllers = 0;

class DepenseController : public PageController {
 public:
  DepenseController() { ++liveControllers; }
  ~DepenseController() override { --liveControllers; }
  QCoro::Task<> onReady() override {
    ++readyRuns;
    // The mode is read when the load runs, not when the page is pushed, so this counts the loads
    // that really ran under it.
    if (StoreOnlyReads::active()) ++storeOnlyRuns;
    co_return;
  }
  void onClose() override { ++closes; }
  int readyRuns = 0;
  int storeOnlyRuns = 0;  // those whose reads took the store alone
  int closes = 0;
};

class UserAccountController : public PageController {};

// A screen that holds its page's controller, as real screens do.
template <class C>
class ControllerScreen : public QWidget {
 public:
  explicit ControllerScreen(const PageContext& context)
      : controller(context.locator->find<C>()), context(context) {}
  // This share keeps the controller alive until the widget is deleted, even once the locator has
  // dropped it.
  std::shared_ptr<C> controller;
  PageContext context;
};

template <class C>
ScreenFactory screenWith() {
  return [](const PageContext& c) -> QWidget* { return new ControllerScreen<C>(c); };
}

// Deferred deletions are sent by hand because processEvents leaves them waiting when no event loop
// runs. Without the second call, closed screens would stay alive and keep their controllers.
void turnEventLoop() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class RouterTest : public testing::Test {
 protected:
  void SetUp() override {
    registry.setBinding("GestionDepenseControllerBinding",
                        PageRegistry::lazyController<DepenseController>(
                            [] { return std::make_shared<DepenseController>(); }));
    registry.setScreen("GestionDepenseScreen", screenWith<DepenseController>());
    registry.setScreen("AddDepenseScreen", screenWith<DepenseController>());
    registry.setBinding("UserAccountControllerBinding",
                        PageRegistry::lazyController<UserAccountController>(
                            [] { return std::make_shared<UserAccountController>(); }));
    registry.setScreen("GestionUserAccountScreen", screenWith<UserAccountController>());
    registry.setScreen("ProfilScreen", screenWith<UserAccountController>());
    // The router reads the registry at each push: several tests set a screen after this point and
    // expect it to be used.
    router = std::make_unique<Router>(&host, registry, locator);
  }
  // The router goes first, while host, registry and locator still exist, and the loop then deletes
  // the screens it closed. The session sits in the process-wide locator, so it is removed lest the
  // next test find its role.
  void TearDown() override {
    router.reset();
    turnEventLoop();
    ServiceLocator::instance().remove<SessionView>();
  }

  // Gives null when the top screen is of another kind, such as the not-found page, so callers can
  // test for the kind of page too.
  template <class C>
  std::shared_ptr<C> controllerOnTop() {
    auto* screen = dynamic_cast<ControllerScreen<C>*>(router->currentScreen());
    return screen ? screen->controller : nullptr;
  }

  // The earlier session is taken out first, so a test may sign in twice to change the role while a
  // page is open.
  void signIn(std::optional<UserRole> role) {
    auto session = std::make_shared<SessionValues>();
    session->structureSet = session->userSet = true;
    session->role = role;
    ServiceLocator::instance().remove<SessionView>();
    ServiceLocator::instance().put<SessionView>(session);
  }

  QStackedWidget host;
  PageRegistry registry;
  ServiceLocator locator;
  std::unique_ptr<Router> router;
};

TEST_F(RouterTest, PushBackReplaceOffAll) {
  router->push("/devis");
  // No screen set here: the not-found page, under the page's own route and title.
  EXPECT_NE(dynamic_cast<NotFound404Error*>(router->currentScreen()), nullptr);
  EXPECT_EQ(router->currentPageTitle(), "Ventes/ Facture");

  router->push("/clients");
  router->push("/clients/create");
  EXPECT_EQ(router->routes(), (std::vector<std::string>{"/devis", "/clients", "/clients/create"}));
  // Three pages are still few enough to be built all at once; deeper stacks have fewer widgets
  // than pages.
  EXPECT_EQ(host.count(), 3);
  EXPECT_EQ(host.currentWidget(), router->currentScreen());

  EXPECT_TRUE(router->back());
  EXPECT_EQ(router->currentRoute(), "/clients");
  EXPECT_EQ(host.currentWidget(), router->currentScreen());

  // Only the top page is swapped: "/devis" below keeps its place.
  router->replace("/notes");
  EXPECT_EQ(router->routes(), (std::vector<std::string>{"/devis", "/notes"}));

  router->offAll("/login");
  EXPECT_EQ(router->routes(), (std::vector<std::string>{"/login"}));
  EXPECT_EQ(host.count(), 1);
  // The last page stays: back has nothing below it to go to.
  EXPECT_FALSE(router->back());
  EXPECT_EQ(router->depth(), 1u);
}

TEST_F(RouterTest, BindingBuildsTheControllerChildPageSharesItClosingReleasesIt) {
  // A page has to lie below "/depenses", since back refuses to close the last one.
  router->push("/devis");
  router->push("/depenses");
  auto list = controllerOnTop<DepenseController>();
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->isStarted());
  turnEventLoop();
  EXPECT_EQ(list->readyRuns, 1);

  router->push("/depenses/create");
  EXPECT_EQ(controllerOnTop<DepenseController>(), list);  // the child shares it
  router->back();
  EXPECT_TRUE(locator.isRegistered<DepenseController>());  // it belongs to "/depenses"
  EXPECT_EQ(list->closes, 0);

  router->back();
  EXPECT_FALSE(locator.isRegistered<DepenseController>());
  EXPECT_EQ(list->closes, 1);
  // The test's own share goes first, then the loop deletes the closed screen, which holds another.
  // Only then can the count reach zero.
  list.reset();
  turnEventLoop();
  EXPECT_EQ(liveControllers, 0);

  // Opened again, the page gets a new controller.
  router->push("/depenses");
  EXPECT_NE(controllerOnTop<DepenseController>(), nullptr);
  // Zero runs tell the new controller from the old one, which had loaded once; the load waits for
  // the loop, which has not turned since the push.
  EXPECT_EQ(controllerOnTop<DepenseController>()->readyRuns, 0);
}

TEST_F(RouterTest, ReplacedPageTakesANewControllerOfTheSameClass) {
  router->push("/devis");
  router->push("/employers");
  // Holding the first controller keeps its address in use, so the comparison below cannot be
  // fooled by a new object at the same place. It also lets the test ask whether it was closed.
  auto first = controllerOnTop<UserAccountController>();
  router->replace("/profile");
  auto second = controllerOnTop<UserAccountController>();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_TRUE(first->isClosed());
  EXPECT_FALSE(second->isClosed());
}

TEST_F(RouterTest, UnknownRouteShowsNotFound) {
  for (const char* route : {"/mot-de-passe-oublie", "", "/main", "/reglages/inconnu"}) {
    router->push(route);
    EXPECT_NE(dynamic_cast<NotFound404Error*>(router->currentScreen()), nullptr) << route;
    EXPECT_EQ(router->currentRoute(), route);
    EXPECT_EQ(router->currentPageTitle(), "");
  }
  // None of the four pages ran a binding that left something registered.
  EXPECT_EQ(locator.size(), 0u);
}

TEST_F(RouterTest, QueryPartReachesTheScreenAndIsIgnoredByTheLookups) {
  registry.setScreen("AddStructureScreen", [](const PageContext& c) -> QWidget* {
    auto* w = new QLabel(QString::fromStdString(c.parameters.count("isForCreate")
                                                    ? c.parameters.at("isForCreate")
                                                    : "missing"));
    w->setObjectName(QString::fromStdString(c.path + "|" + c.title));
    return w;
  });
  signIn(UserRole::MANAGER);
  // The part before the question mark finds the page and its title; the rest is split into
  // parameters, so `isForCreate` reaches the screen as "true".
  router->push("/add-structure?isForCreate=true&name=Caf%C3%A9");
  auto* label = dynamic_cast<QLabel*>(router->currentScreen());
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "true");
  EXPECT_EQ(label->objectName(), "/add-structure|Nouvelle structure");
  EXPECT_EQ(router->currentPageTitle(), "Nouvelle structure");
  // Printed text is captured and dropped; the tests check only the returned value.
  testing::internal::CaptureStdout();
  EXPECT_TRUE(router->haveRoleAccess());
  testing::internal::GetCapturedStdout();
  // The role is looked up at each call, so the answer changes with no new push.
  signIn(UserRole::COMPTABLE);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(router->haveRoleAccess());  // the page stays open; its frame refuses it
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(router->depth(), 1u);
}

TEST_F(RouterTest, StoredRouteOpensOnlyWhenAllowed) {
  signIn(UserRole::EMPLOYER);
  router->push("/devis");
  testing::internal::CaptureStdout();
  EXPECT_FALSE(router->pushStoredRoute("/depenses"));
  EXPECT_FALSE(router->pushStoredRoute(""));
  EXPECT_FALSE(router->pushStoredRoute("/main"));
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(router->routes(), (std::vector<std::string>{"/devis"}));
  // The refusal comes before the binding runs, so no controller is left behind.
  EXPECT_FALSE(locator.isRegistered<DepenseController>());
  EXPECT_TRUE(router->pushStoredRoute("/notes"));
  EXPECT_EQ(router->currentRoute(), "/notes");
}

// The task runs at once up to its first wait, so the page is open when the call returns, and
// dropping the returned task does not stop it. The route is taken by value because the coroutine
// outlives the call; `result` and `done` must outlive the wait.
QCoro::Task<> waitForPage(Router* router, std::string route, QVariant* result, bool* done) {
  *result = co_await router->pushAndWait(std::move(route));
  *done = true;
}

TEST_F(RouterTest, PushAndWaitCompletesWithTheResult) {
  router->push("/devis");
  QVariant result;
  bool done = false;
  waitForPage(router.get(), "/clients", &result, &done);
  EXPECT_EQ(router->currentRoute(), "/clients");
  router->back(QVariant(42));
  EXPECT_FALSE(done);  // goes on once the loop turns
  turnEventLoop();
  EXPECT_TRUE(done);
  EXPECT_EQ(result.toInt(), 42);

  // A page closed by offAll completes its waiter with no result.
  done = false;
  // `result` still holds 42 here, so finding it invalid afterwards proves that the waiter wrote to
  // it.
  waitForPage(router.get(), "/notes", &result, &done);
  router->offAll("/login");
  turnEventLoop();
  EXPECT_TRUE(done);
  EXPECT_FALSE(result.isValid());
}

TEST_F(RouterTest, FailingScreenReleasesWhatItsBindingRegistered) {
  registry.setScreen("GestionDepenseScreen", [](const PageContext& c) -> QWidget* {
    // Finding the controller creates it before the screen fails, so there is something to release.
    c.locator->find<DepenseController>();
    throw std::runtime_error("screen failed");
  });
  router->push("/devis");
  EXPECT_THROW(router->push("/depenses"), std::runtime_error);
  EXPECT_EQ(router->routes(), (std::vector<std::string>{"/devis"}));
  EXPECT_FALSE(locator.isRegistered<DepenseController>());
}

TEST_F(RouterTest, DeepPagesKeepTheirRouteAndAreBuiltAgainFromTheStore) {
  router->push("/devis");
  auto first = router->push("/depenses", QVariant(1));
  auto list = controllerOnTop<DepenseController>();
  // A QPointer turns null when its widget is deleted, which lets the test see a screen go without
  // touching freed memory.
  QPointer<QWidget> firstScreen = router->currentScreen();
  turnEventLoop();
  ASSERT_EQ(list->readyRuns, 1);
  EXPECT_EQ(list->storeOnlyRuns, 0);  // opening a page reads as it always did

  // Twenty pages deep, each with its own arguments.
  const char* const routes[] = {"/depenses/create", "/employers", "/depenses", "/profile"};
  std::vector<QPointer<QWidget>> screens;
  // Page i takes route i % 4 and argument i: page 2 is "/depenses", page 3 "/profile", page 20
  // "/depenses/create". With "/devis" and the first "/depenses" below, the depth comes to 21. Page
  // i is found at screens[i - 2].
  for (int i = 2; i <= 20; ++i) {
    router->push(routes[i % 4], QVariant(i));
    screens.emplace_back(router->currentScreen());
    // Checked before the loop turns: a screen leaves the host during the push, and only its
    // deletion waits.
    EXPECT_LE(host.count(), static_cast<int>(Router::kBuiltPages)) << i;
  }
  turnEventLoop();
  EXPECT_EQ(router->depth(), 21u);
  EXPECT_TRUE(firstScreen.isNull());  // let go with its widgets
  // The lowest page that is still built: with three kept, index 16 of 19, which is page 18.
  EXPECT_FALSE(screens[screens.size() - Router::kBuiltPages].isNull());
  EXPECT_EQ(list->readyRuns, 1);  // nothing reloaded meanwhile: the pages share the controller

  // The page under the top keeps its very widgets.
  QPointer<QWidget> under = screens[screens.size() - 2];
  router->back();
  EXPECT_EQ(router->currentScreen(), under.data());

  // Closing page by page shows each page under with its route and arguments,
  // over the controller it had, loaded again from the store.
  int storeRuns = list->storeOnlyRuns;
  for (int i = 19; i >= 1; --i) {
    // Page 19 is already on top from the step above. Page 1 is tested apart because it was pushed
    // as "/depenses", while routes[1] is "/employers".
    if (i < 19) router->back();
    auto* screen = dynamic_cast<ControllerScreen<DepenseController>*>(router->currentScreen());
    auto* other = dynamic_cast<ControllerScreen<UserAccountController>*>(router->currentScreen());
    ASSERT_TRUE(screen || other) << i;
    const PageContext& context = screen ? screen->context : other->context;
    EXPECT_EQ(context.route, i == 1 ? "/depenses" : routes[i % 4]) << i;
    EXPECT_EQ(context.arguments.toInt(), i) << i;
    EXPECT_EQ(host.currentWidget(), router->currentScreen()) << i;
    EXPECT_LE(host.count(), static_cast<int>(Router::kBuiltPages)) << i;
    if (screen) {
      EXPECT_EQ(screen->controller, list) << i;
    }
    // The top pages never lost their widgets. With three kept, pages 18 to 20 come back as they
    // were, and 17 downwards are built again. Only those over this controller add one store-only
    // load each.
    const bool builtAgain = i <= 20 - static_cast<int>(Router::kBuiltPages);
    turnEventLoop();
    if (screen && builtAgain) ++storeRuns;
    EXPECT_EQ(list->storeOnlyRuns, storeRuns) << i;
  }
  EXPECT_EQ(router->currentPageId(), first);
  // One ordinary load from the opening; all later ones took the store alone.
  EXPECT_EQ(list->readyRuns, 1 + list->storeOnlyRuns);
  EXPECT_FALSE(StoreOnlyReads::active());

  // A controller let go meanwhile is built again by the page's binding; its
  // first load reads the store, once.
  router->push("/employers");
  router->push("/profile");
  router->push("/employers");
  // By now the three pages above have pushed "/depenses" out of the built ones, so its screen no
  // longer needs the controller. Coming back must then run the binding again, not just build the
  // screen.
  locator.remove<DepenseController>();
  list.reset();
  router->back();
  router->back();
  router->back();
  auto fresh = controllerOnTop<DepenseController>();
  ASSERT_NE(fresh, nullptr);
  turnEventLoop();
  EXPECT_EQ(fresh->readyRuns, 1);
  EXPECT_EQ(fresh->storeOnlyRuns, 1);
}

TEST_F(RouterTest, OldestPagesAboveTheStartPageAreLetGoAndWhatTheyBuiltStaysForThePagesAbove) {
  QSignalSpy closed(router.get(), &Router::pageClosed);
  router->push("/devis");
  const Router::PageId start = router->currentPageId();
  // A valid value to start with, so that an invalid one later shows the waiter was completed with
  // nothing.
  QVariant result(7);
  bool done = false;
  waitForPage(router.get(), "/depenses", &result, &done);
  const Router::PageId oldest = router->currentPageId();
  auto list = controllerOnTop<DepenseController>();
  // Two pages plus kRememberedPages + 10 make 12 too many. "/depenses" and pushes 0 to 10 go, so
  // push 11, an odd one, is "/employers" and lies just above the start page.
  for (std::size_t i = 0; i < Router::kRememberedPages + 10; ++i) {
    router->push(i % 2 ? "/employers" : "/depenses/create");
  }
  EXPECT_EQ(router->depth(), Router::kRememberedPages);
  // The start page stays at the bottom; the oldest pages above it went.
  EXPECT_EQ(router->routes()[0], "/devis");
  EXPECT_EQ(router->routes()[1], "/employers");
  EXPECT_LE(host.count(), static_cast<int>(Router::kBuiltPages));
  ASSERT_EQ(closed.count(), 12);
  // The signal carries the page id, and the page opened first after the start page is closed
  // first.
  EXPECT_EQ(closed.front().front().toULongLong(), oldest);
  turnEventLoop();
  EXPECT_TRUE(done);
  EXPECT_FALSE(result.isValid());
  // The forms above still use the controller the page let go built.
  EXPECT_FALSE(list->isClosed());
  while (router->depth() > 3) router->back();
  EXPECT_EQ(router->currentRoute(), "/depenses/create");
  EXPECT_EQ(controllerOnTop<DepenseController>(), list);
  // Back reaches the start page.
  while (router->back()) {
  }
  EXPECT_EQ(router->currentPageId(), start);
  EXPECT_EQ(router->currentRoute(), "/devis");

  router->offAll("/login");
  // Closing the last pages that used the controller closes it, though the page whose binding made
  // it went long before.
  EXPECT_TRUE(list->isClosed());
  EXPECT_EQ(locator.size(), 0u);
}

TEST_F(RouterTest, AScreenHoldingTypedTextStaysBuiltWhileDeepUntilItHoldsNone) {
  registry.setScreen("GestionDepenseScreen", [](const PageContext& c) -> QWidget* {
    auto* screen = new ControllerScreen<DepenseController>(c);
    new QLineEdit(screen);
    unsaved_input::markForm(screen);
    return screen;
  });
  router->push("/devis");
  router->push("/depenses");
  auto list = controllerOnTop<DepenseController>();
  QPointer<QWidget> typed = router->currentScreen();
  QTest::keyClicks(typed->findChild<QLineEdit*>(), "Awa Bello");
  for (int i = 0; i < 5; ++i) router->push("/employers");
  turnEventLoop();
  ASSERT_FALSE(typed.isNull());
  // The screen with the draft is kept on top of the usual number, not in place of another page.
  EXPECT_EQ(host.count(), static_cast<int>(Router::kBuiltPages) + 1);

  // Back on top with its very widgets, not built again.
  for (int i = 0; i < 5; ++i) router->back();
  EXPECT_EQ(router->currentScreen(), typed.data());
  EXPECT_EQ(typed->findChild<QLineEdit*>()->text(), "Awa Bello");
  turnEventLoop();
  EXPECT_EQ(list->storeOnlyRuns, 0);

  // Saved, the form emptied: deep again, the screen goes.
  typed->findChild<QLineEdit*>()->setText("");
  // Three pushes are enough now, as the emptied form counts like any other screen.
  for (int i = 0; i < 3; ++i) router->push("/employers");
  turnEventLoop();
  EXPECT_TRUE(typed.isNull());
  EXPECT_LE(host.count(), static_cast<int>(Router::kBuiltPages));
}

TEST_F(RouterTest, APushOnTheRouteOfAScreenHoldingADraftShowsThatVeryScreen) {
  const ScreenFactory form = [](const PageContext& c) -> QWidget* {
    auto* screen = new ControllerScreen<DepenseController>(c);
    new QLineEdit(screen);
    unsaved_input::markForm(screen);
    return screen;
  };
  registry.setScreen("GestionDepenseScreen", form);
  registry.setScreen("AddDepenseScreen", form);
  const auto typeInto = [](QWidget* screen) {
    QTest::keyClicks(screen->findChild<QLineEdit*>(), "Awa Bello");
  };
  const auto shownEmpty = [this] {
    return router->currentScreen()->findChild<QLineEdit*>()->text().isEmpty();
  };
  router->push("/devis");
  // Opened with arguments, or a child page (opened on what its controller
  // was just given): such a draft stays where it is.
  router->push("/depenses", QVariant(3));
  typeInto(router->currentScreen());
  router->push("/employers");
  router->push("/depenses/create");
  typeInto(router->currentScreen());
  router->push("/depenses/create");
  EXPECT_TRUE(shownEmpty());
  router->push("/depenses");
  EXPECT_TRUE(shownEmpty());
  QPointer<QWidget> typed = router->currentScreen();
  typeInto(typed);
  // Pushed again from the page itself: the same screen, no second draft.
  router->push("/depenses");
  EXPECT_EQ(router->currentScreen(), typed.data());
  auto list = controllerOnTop<DepenseController>();
  turnEventLoop();
  const int ready = list->readyRuns;

  // Pushed five pages above it, whoever pushes it, it shows, nothing built
  // or read for it.
  for (int i = 0; i < 5; ++i) router->push(i % 2 ? "/profile" : "/employers");
  const std::size_t depth = router->depth();
  const int built = host.count();
  router->push("/depenses");
  EXPECT_EQ(router->depth(), depth + 1);
  // The widget moves to the new page, so the host holds no more than before.
  EXPECT_LE(host.count(), built);
  EXPECT_EQ(router->currentScreen(), typed.data());
  EXPECT_EQ(host.currentWidget(), typed.data());
  EXPECT_EQ(typed->findChild<QLineEdit*>()->text(), "Awa Bello");
  turnEventLoop();
  EXPECT_EQ(list->readyRuns, ready);

  // The pages it was typed on and shown on are built again, each once on
  // top, from the store.
  for (int i = 0; i < 5; ++i) router->back();
  turnEventLoop();
  for (int i = 0; i < 2; ++i) {
    const int storeRuns = list->storeOnlyRuns;
    router->back();
    EXPECT_EQ(router->currentRoute(), "/depenses");
    ASSERT_NE(router->currentScreen(), nullptr);
    EXPECT_TRUE(shownEmpty()) << i;
    turnEventLoop();
    EXPECT_EQ(list->storeOnlyRuns, storeRuns + 1) << i;
  }
}

TEST_F(RouterTest, APageThatFailsToBuildAgainShowsNotFoundAndKeepsItsPlace) {
  int builds = 0;
  registry.setScreen("GestionDepenseScreen", [&builds](const PageContext& c) -> QWidget* {
    // The first build succeeds and later ones throw, so the failure comes on the way back, not on
    // the push.
    if (++builds > 1) throw std::runtime_error("screen failed");
    return new ControllerScreen<DepenseController>(c);
  });
  router->push("/devis");
  router->push("/depenses");
  for (int i = 0; i < 3; ++i) router->push("/employers");
  testing::internal::CaptureStderr();
  for (int i = 0; i < 3; ++i) router->back();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(router->currentRoute(), "/depenses");
  EXPECT_NE(dynamic_cast<NotFound404Error*>(router->currentScreen()), nullptr);
  // The page stays open behind the not-found screen, so its controller remains until the next back
  // closes it.
  EXPECT_TRUE(locator.isRegistered<DepenseController>());
  EXPECT_TRUE(router->back());
  EXPECT_FALSE(locator.isRegistered<DepenseController>());
}

TEST_F(RouterTest, ClosingTheRouterReleasesEveryPage) {
  router->push("/depenses");
  // Held by the test so that it can still be asked once the router is gone.
  auto controller = controllerOnTop<DepenseController>();
  router.reset();
  EXPECT_TRUE(controller->isClosed());
  EXPECT_EQ(locator.size(), 0u);
}

TEST(PageRegistry, ReportsNamesThatNoPageUses) {
  PageRegistry registry;
  registry.setScreen("GestionDepenseScreen", [](const PageContext&) { return new QWidget; });
  registry.setScreen("GestionDepenceScreen", [](const PageContext&) { return new QWidget; });
  registry.setBinding("VenteControllerBinding", [](ServiceLocator&) {});
  registry.setBinding("VenteControlerBinding", [](ServiceLocator&) {});
  // Only the two misspelt names are reported, the binding before the screen although the screen
  // was set first.
  EXPECT_EQ(registry.unknownNames(),
            (std::vector<std::string>{"VenteControlerBinding", "GestionDepenceScreen"}));
}

}  // namespace
}  // namespace zelvora
