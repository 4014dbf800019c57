// The menu controller, the screen frames, the side menu, the notifications
// and the logout.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QStringListModel>
#include <QTest>
#include <QWheelEvent>

#include "core/clock.h"
#include "core/detached_task.h"
#include "domain/models/client.h"
#include "domain/models/contact_us_config.h"
#include "domain/models/equipement.h"
#include "domain/models/notification_message.h"
#include "domain/providers/pending_changes.h"
#include "domain/providers/user_account_repository_impl.h"
#include "infrastructure/dal/services/equipement_services.h"
#include "infrastructure/navigation/nav.h"
#include "infrastructure/navigation/routes.h"
#include "presentation/core/app_identity.h"
#include "presentation/core/broken_link.h"
#include "presentation/core/components/list_page.h"
#include "presentation/core/confirm_dialog.h"
#include "presentation/core/no_data_widget.h"
#include "presentation/core/not_found404_error.h"
#include "presentation/core/short_toast.h"
#include "presentation/core/side_sheet.h"
#include "presentation/core/x_auto_complete_base.h"
#include "presentation/core/x_button.h"
#include "presentation/core/x_text_search.h"
#include "presentation/main/app_startup.h"
#include "presentation/main/drawer_list_tile.h"
#include "presentation/main/frame_slots.h"
#include "presentation/main/menu_screen.h"
#include "presentation/main/menu_screen_simple.h"
#include "presentation/main/notification_card.h"
#include "presentation/main/side_menu.h"
#include "presentation/main/menu_fixture.h"

namespace zelvora {
namespace {

using test::MenuFixture;

// The side menu's entries and separators in order ("|" for a separator).
std::vector<std::string> menuLine(const SideMenu& menu) {
  // Entries are read from the layout that holds the tiles, so the result follows the order on
  // screen and not just the order of tiles(). A menu without tiles gives an empty list, which is
  // what the row without a role in EntriesFollowTheRole expects.
  std::vector<std::string> out;
  const auto tiles = menu.tiles();
  if (tiles.empty()) return out;
  // The first tile only serves to reach the shared container. Tiles and separators must sit side
  // by side in this one layout: an entry nested in another container would not be collected.
  QLayout* layout = tiles.front()->parentWidget()->layout();
  for (int i = 0; i < layout->count(); ++i) {
    QWidget* w = layout->itemAt(i)->widget();
    // A layout item that is a spacer or a nested layout has no widget and is skipped. A widget
    // that is neither a separator nor a tile adds nothing either.
    if (!w) continue;
    if (w->objectName() == "separator") out.emplace_back("|");
    if (auto* tile = qobject_cast<DrawerListTile*>(w)) out.push_back(tile->title().toStdString());
  }
  return out;
}

// One row of the role table: the role to sign in with, or nullopt for an account without one, and
// the exact output expected from menuLine.
struct RoleCase {
  std::optional<UserRole> role;
  std::vector<std::string> line;
};

class SideMenuTest : public MenuFixture {};

TEST_F(SideMenuTest, EntriesFollowTheRole) {
  // Shared by the MANAGER and GERANT rows. Titles are compared as whole strings, so accents and
  // spacing must match the text the tiles carry.
  const std::vector<std::string> managers{"Comptabilite",
                                          "Ventes",
                                          "Planning",
                                          "Désignation/ produit",
                                          "Services/ Main oeuvre",
                                          "Commandes",
                                          "|",
                                          "Clients",
                                          "Collaborateurs",
                                          "Fournisseurs",
                                          "Pense bête",
                                          "|",
                                          "Profile",
                                          "Vos structure/ reglages"};
  // COMPTABLE loses "Clients", "Fournisseurs" and "Vos structure/ reglages" but keeps both
  // separators. EMPLOYER is the one row with "Caisse" and has a single separator, with none left
  // dangling after its last entry.
  const std::vector<RoleCase> cases{
      {UserRole::MANAGER, managers},
      {UserRole::GERANT, managers},
      {UserRole::COMPTABLE,
       {"Comptabilite", "Ventes", "Planning", "Désignation/ produit", "Services/ Main oeuvre",
        "Commandes", "|", "Collaborateurs", "Pense bête", "|", "Profile"}},
      {UserRole::EMPLOYER, {"Caisse", "Ventes", "Planning", "|", "Pense bête"}},
      {std::nullopt, {}},
  };
  for (const RoleCase& c : cases) {
    // The role is set before the menu is built, and each row builds a new menu, so the test does
    // not depend on an existing menu reacting to a change of role.
    signIn(c.role);
    SideMenu menu(QStringLiteral("1.2.3"), [] {}, [] {}, [](const QVariant&) {}, false);
    EXPECT_EQ(menuLine(menu), c.line) << (c.role ? std::string(enumName(*c.role)) : std::string("no role"));
    const auto* user = menu.findChild<QLabel*>(QStringLiteral("user"));
    ASSERT_NE(user, nullptr);
    // Without a role the name line still shows a label: the expected text falls back to "Awa
    // Ndiaye-Manager", although the same menu has no entries at all.
    const std::string label = c.role ? std::string(enumLabel(*c.role)) : "Manager";
    EXPECT_EQ(user->text().toStdString(), "Awa Ndiaye-" + label);
  }
}

TEST_F(SideMenuTest, HeaderFooterSelectionAndCollapsedForm) {
  state->updateSessionStructureInfo(Structure{.id = kStructureId, .societeType = "SA"});
  // The route is set before the menus are built because the highlighted entry depends on it. The
  // route is a sub-page, "/employers/create", and it must still highlight its section's entry,
  // "Collaborateurs".
  router->offAll("/employers/create");
  SideMenu open(QStringLiteral("0.1.0"), [] {}, [] {}, [](const QVariant&) {}, false);
  EXPECT_EQ(open.width(), 300);
  EXPECT_EQ(open.findChild<QLabel*>(QStringLiteral("structure"))->text(),
            QStringLiteral("Votre boutique,SA"));
  EXPECT_EQ(open.findChild<QLabel*>(QStringLiteral("version"))->text(),
            QStringLiteral("Zelvora manager \n Verion:0.1.0"));
  ASSERT_NE(open.logoutButton(), nullptr);
  EXPECT_EQ(open.logoutButton()->label(), QStringLiteral("DECONNEXION"));
  // All highlighted titles are collected instead of looking at the expected tile alone, so a
  // second highlighted entry would fail the comparison too.
  std::vector<QString> selected;
  for (DrawerListTile* t : open.tiles()) {
    if (t->isSelected()) selected.push_back(t->title());
  }
  EXPECT_EQ(selected, std::vector<QString>{QStringLiteral("Collaborateurs")});

  // The first callback of the constructor belongs to the toggle, and the last argument selects the
  // collapsed form. The counter proves that one click runs the callback once.
  int toggles = 0;
  SideMenu collapsed(QStringLiteral("0.1.0"), [&] { ++toggles; }, [] {}, [](const QVariant&) {},
                     true);
  EXPECT_EQ(collapsed.width(), 70);
  EXPECT_EQ(collapsed.logoutButton(), nullptr);
  EXPECT_EQ(collapsed.findChild<QLabel*>(QStringLiteral("version")), nullptr);
  EXPECT_EQ(collapsed.findChild<QLabel*>(QStringLiteral("structure")), nullptr);
  // The collapsed form has no room for titles, so a tile has no title label there. The title must
  // remain readable as the tooltip, in upper case.
  for (DrawerListTile* t : collapsed.tiles()) {
    EXPECT_EQ(t->titleLabel(), nullptr);
    EXPECT_EQ(t->toolTip(), t->title().toUpper());
  }
  // The menu gets a size and is shown before the click, because QTest::mouseClick aims at the
  // centre of the widget and the toggle needs its laid-out geometry for that.
  collapsed.resize(70, 900);
  collapsed.show();
  QTest::mouseClick(collapsed.findChild<QWidget*>(QStringLiteral("toggle")), Qt::LeftButton);
  EXPECT_EQ(toggles, 1);
}

TEST_F(SideMenuTest, TappingAnEntryOpensItsPageOnceAndRunsTheActions) {
  router->offAll("/clients");
  // Counts the third constructor argument, the action run on a tap. It must reach 2 after two taps
  // even though only the second tap changes the page.
  int before = 0;
  SideMenu menu(QStringLiteral(""), [] {}, [&] { ++before; }, [](const QVariant&) {}, false);
  const auto tile = [&](const QString& title) {
    for (DrawerListTile* t : menu.tiles()) {
      if (t->title() == title) return t;
    }
    // The cast gives both returns of the lambda the same type; a bare nullptr would make the
    // deduced return types conflict.
    return static_cast<DrawerListTile*>(nullptr);
  };
  // "/clients" is already the current route, so the tap must not push it a second time: the stack
  // stays at one route.
  tile(QStringLiteral("Clients"))->click();
  EXPECT_EQ(router->routes(), std::vector<std::string>{"/clients"});
  tile(QStringLiteral("Pense bête"))->click();
  idle();
  EXPECT_EQ(router->routes(), (std::vector<std::string>{"/clients", "/notes"}));
  EXPECT_EQ(before, 2);
}

class FrameTest : public MenuFixture {};

TEST_F(FrameTest, BadgeText) {
  // The rows cover each side of the limits: zero and below give no text, 1 to 9 are shown as they
  // are, and from 10 on the text stays "+9", so 250 reads the same as 10.
  const std::vector<std::pair<int, QString>> cases{
      {-1, ""}, {0, ""}, {1, "1"}, {9, "9"}, {10, "+9"}, {250, "+9"}};
  for (const auto& [count, text] : cases) {
    EXPECT_EQ(ScreenFrame::badgeText(count), text) << count;
  }
  router->offAll("/clients");
  auto* frame = dynamic_cast<MenuScreen*>(router->currentScreen());
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->badge()->isHidden());
  // Assigning the observable count is enough to update the frame already on screen, with no call
  // on the frame itself. 12 is above 9, so the hidden badge appears with "+9".
  menu->notificationCount = 12;
  EXPECT_FALSE(frame->badge()->isHidden());
  EXPECT_EQ(frame->badge()->text(), QStringLiteral("+9"));
}

TEST_F(FrameTest, RouterPutsPagesWithoutScreenInTheirFrame) {
  router->offAll("/clients");
  auto* list = dynamic_cast<MenuScreen*>(router->currentScreen());
  ASSERT_NE(list, nullptr);
  // The route has no page of its own in this set-up, so the not-found widget takes the place of
  // the body. The frame around it is complete, with the title, the side menu and the search.
  EXPECT_NE(qobject_cast<NotFound404Error*>(list->body()), nullptr);
  EXPECT_EQ(list->titleLabel()->text(), QStringLiteral("Gestion des client"));
  EXPECT_NE(list->sideMenu(), nullptr);
  EXPECT_NE(list->featureSearch(), nullptr);

  router->push("/clients/create");
  // The form route gets the simple frame, which has no feature search. Its close button removes
  // only the form and leaves "/clients" as the single route.
  auto* form = dynamic_cast<MenuScreenSimple*>(router->currentScreen());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->featureSearch(), nullptr);
  QTest::mouseClick(form->findChild<QWidget*>(QStringLiteral("close")), Qt::LeftButton);
  idle();
  EXPECT_EQ(router->routes(), std::vector<std::string>{"/clients"});

  // The login route is the contrast: the not-found widget is the screen itself here, with no frame
  // around it.
  router->offAll("/login");
  EXPECT_NE(qobject_cast<NotFound404Error*>(router->currentScreen()), nullptr);
}

TEST_F(FrameTest, RoleGateShowsBrokenLinkInsideTheFrame) {
  // The role has to be signed in before the route is opened, since the gate of the new frame is
  // judged for the current user.
  signIn(UserRole::EMPLOYER);
  router->offAll("/comptabilite");
  auto* refused = dynamic_cast<ScreenFrame*>(router->currentScreen());
  ASSERT_NE(refused, nullptr);
  EXPECT_FALSE(refused->gateOpen());
  EXPECT_NE(qobject_cast<BrokenLink*>(refused->gatedContent()), nullptr);
  // A refused page replaces only the content. The top bar and the side menu must stay, so that the
  // user can still move to a page the role allows.
  EXPECT_NE(refused->findChild<QWidget*>(QStringLiteral("topBar")), nullptr);
  EXPECT_NE(refused->sideMenu(), nullptr);

  router->offAll("/devis");
  auto* allowed = dynamic_cast<ScreenFrame*>(router->currentScreen());
  ASSERT_NE(allowed, nullptr);
  EXPECT_TRUE(allowed->gateOpen());
  // With the gate open, gatedContent() returns the page's body itself and not a wrapper or a copy,
  // hence the comparison of pointers.
  EXPECT_EQ(allowed->gatedContent(), allowed->body());
}

TEST_F(FrameTest, FeatureSearchIgnoresCase) {
  menu->provideSeachList();
  const std::size_t all = menu->searchPages.size();
  // The list needs several pages for the later check that "CLIENT" leaves fewer than all of them;
  // with one or two entries that check would prove little.
  ASSERT_GT(all, 3u);
  router->offAll("/devis");
  auto* frame = dynamic_cast<MenuScreen*>(router->currentScreen());
  ASSERT_NE(frame, nullptr);
  QLineEdit* edit = frame->featureSearch()->lineEdit();
  edit->setFocus();
  // The search is typed in upper case while the titles are lowered before the check, so a filter
  // that respects case would leave the list empty and stop the test at the next line.
  QTest::keyClicks(edit, "CLIENT");
  ASSERT_FALSE(menu->displayedSearchPages.empty());
  for (const NamedPage& p : menu->displayedSearchPages) {
    EXPECT_TRUE(QString::fromStdString(p.title).toLower().contains("client")) << p.title;
  }
  EXPECT_LT(menu->displayedSearchPages.size(), all);
  // The path is copied before the pick, because picking clears the text and restores the full
  // list. Read afterwards, entry 0 could be another page.
  const std::string chosen = menu->displayedSearchPages[0].path;
  frame->featureSearch()->openSuggestions();
  frame->featureSearch()->pick(0);
  EXPECT_TRUE(menu->searchTextController.text().isEmpty());
  EXPECT_EQ(menu->displayedSearchPages.size(), all);
  EXPECT_EQ(router->currentRoute(), chosen);

  // A text that matches nothing gives an empty list, and an empty text means no filter, not no
  // match: all pages come back.
  menu->filterSearchPages("zzz");
  EXPECT_TRUE(menu->displayedSearchPages.empty());
  menu->filterSearchPages("");
  EXPECT_EQ(menu->displayedSearchPages.size(), all);
}

TEST_F(FrameTest, BackPress) {
  // The start page lies underneath and "/clients" on top, which gives a depth of 2. One stack thus
  // serves both cases: an ordinary page that closes, and the start page that asks first.
  router->offAll(Routes::initialRoute());
  router->push("/clients");
  auto* frame = dynamic_cast<ScreenFrame*>(router->currentScreen());
  ASSERT_NE(frame, nullptr);

  // Ignored while the loading overlay blocks input.
  AppLoadingOverlay::instance()->show("");
  EXPECT_FALSE(test::runTask(frame->backPress()));
  EXPECT_EQ(router->depth(), 2u);
  // The overlay has to go before the next press, otherwise that press would be refused for the
  // same reason as the one above.
  AppLoadingOverlay::instance()->dismiss();

  // Any other page closes at once.
  EXPECT_TRUE(test::runTask(frame->backPress()));
  idle();
  EXPECT_EQ(router->depth(), 1u);

  // The start page asks the menu controller.
  auto* start = dynamic_cast<ScreenFrame*>(router->currentScreen());
  ASSERT_NE(start, nullptr);
  // The first press on the start page is refused and shows the hint; the second, made right after
  // it, is granted. The depth stays 1 in both cases: the start page is not popped, and only the
  // result tells that the application may close.
  EXPECT_FALSE(test::runTask(start->backPress()));
  ASSERT_NE(ShortToast::current(), nullptr);
  EXPECT_EQ(ShortToast::current()->text(), QStringLiteral("Cliquez a nouveau pour fermer"));
  EXPECT_TRUE(test::runTask(start->backPress()));
  EXPECT_EQ(router->depth(), 1u);
}

TEST_F(FrameTest, RefreshAndSyncButtons) {
  // A controller that does nothing but count its onReady() runs. The count shows whether a refresh
  // reached the page or only the menu controller.
  class Page final : public PageController {
   public:
    QCoro::Task<> onReady() override {
      ++readies;
      co_return;
    }
    int readies = 0;
  } page;
  router->offAll("/devis");
  backend.clearJournal();
  {
    // The desktop frame lives in its own block, so it is destroyed before the platform changes to
    // a phone. On the desktop a pull leaves the count at 0, and the sync button brings it to 1.
    MenuScreen frame(new QWidget(), &page, "/devis");
    frame.pullToRefresh();  // desktop: the menu controller's users and clients
    idle();
    EXPECT_EQ(page.readies, 0);
    QTest::mouseClick(frame.syncButton(), Qt::LeftButton);
    idle();
    EXPECT_EQ(page.readies, 1);
  }
  // The platform is switched before the second frame is built, so that frame gets the phone
  // layout. The same page object is used again, which is why its pull moves the count from 1 to 2.
  ScopedPlatformKind phone(PlatformKind::phone);
  MenuScreen frame(new QWidget(), &page, "/devis");
  EXPECT_TRUE(frame.isPhoneLayout());
  frame.pullToRefresh();
  idle();
  EXPECT_EQ(page.readies, 2);
}

TEST_F(FrameTest, APullAtTheTopOfAListPageRunsThePagesRefreshWithItsIndicator) {
  class Page final : public PageController {
   public:
    QCoro::Task<> onReady() override {
      ++readies;
      co_return;
    }
    int readies = 0;
  } page;
  ScopedPlatformKind phone(PlatformKind::phone);
  router->offAll("/devis");
  // The new list starts at its top and nothing scrolls it, which is the position from which an
  // upward wheel movement counts as a pull.
  QStringListModel rows(QStringList{QStringLiteral("Un"), QStringLiteral("Deux")});
  auto* search = new XTextSearch([](const QString&) {}, [] {}, QStringLiteral("Rechercher"));
  auto* body = new ListPage(&page, &rows, search, {}, QStringLiteral("Liste"));
  MenuScreen frame(body, &page, "/devis");
  frame.resize(420, 800);
  frame.show();
  idle();
  QWidget* viewport = body->listView()->viewport();
  // A positive vertical angle of 120 is one wheel notch away from the user, that is, an attempt to
  // scroll up. The event goes to the viewport because that is where a Qt scroll area receives its
  // wheel events.
  QWheelEvent pull(QPointF(20, 20), viewport->mapToGlobal(QPointF(20, 20)), QPoint(),
                   QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(viewport, &pull);
  idle();
  EXPECT_EQ(page.readies, 1);
  auto* indicator = frame.findChild<QWidget*>(QStringLiteral("pullIndicator"));
  ASSERT_NE(indicator, nullptr);
  EXPECT_TRUE(indicator->isVisible());
}

TEST_F(FrameTest, PhoneDrawerClosesBeforeNavigating) {
  ScopedPlatformKind phone(PlatformKind::phone);
  router->offAll("/devis");
  auto* frame = dynamic_cast<MenuScreen*>(router->currentScreen());
  ASSERT_NE(frame, nullptr);
  // On a phone the side menu does not exist until the drawer is opened, so sideMenu() is null here
  // and may be used only after openDrawer().
  EXPECT_EQ(frame->sideMenu(), nullptr);
  frame->openDrawer();
  ASSERT_TRUE(frame->isDrawerOpen());
  for (DrawerListTile* t : frame->sideMenu()->tiles()) {
    if (t->title() == "Ventes") t->click();  // the page already open
  }
  idle();
  // Tapping the entry of the page already shown causes no navigation, yet the drawer must still
  // close. Closing therefore cannot depend on a change of route.
  EXPECT_FALSE(frame->isDrawerOpen());
  EXPECT_EQ(router->routes(), std::vector<std::string>{"/devis"});
}

// A narrow desktop window folds the menu to its icons; its toggle opens the
// whole menu over the page, which a tap on an entry closes.
TEST_F(FrameTest, NarrowWindowFoldsTheMenuAndOpensItOverThePage) {
  router->offAll("/devis");
  auto* frame = dynamic_cast<MenuScreen*>(router->currentScreen());
  ASSERT_NE(frame, nullptr);
  // The window and the page container are both resized by hand, then idle() lets the frame lay
  // itself out again before its menu is inspected.
  const auto resize = [&](int w, int h) {
    window->resize(w, h);
    pages->setGeometry(QRect(0, 0, w, h));
    idle();
  };
  resize(1366, 900);
  ASSERT_NE(frame->sideMenu(), nullptr);
  EXPECT_FALSE(frame->sideMenu()->isMin());
  // sideMenu() is asked again after each resize instead of keeping an earlier pointer, so the test
  // does not rely on the menu widget surviving the change of form. 1366 pixels give the whole
  // menu, 851 give icons in a column 70 wide.
  resize(851, 650);
  ASSERT_NE(frame->sideMenu(), nullptr);
  EXPECT_TRUE(frame->sideMenu()->isMin());
  EXPECT_EQ(frame->sideMenu()->width(), 70);
  QTest::mouseClick(frame->sideMenu()->findChild<QWidget*>(QStringLiteral("toggle")), Qt::LeftButton);
  ASSERT_TRUE(frame->isDrawerOpen());
  // The menu opened over the page is a second SideMenu with its own object name, while sideMenu()
  // goes on returning the folded column. The two must not be confused when looking for the logout
  // button.
  auto* whole = frame->findChild<SideMenu*>(QStringLiteral("drawerMenu"));
  ASSERT_NE(whole, nullptr);
  EXPECT_FALSE(whole->isMin());
  EXPECT_NE(whole->logoutButton(), nullptr);  // logout stays within reach
  EXPECT_TRUE(frame->sideMenu()->isMin());  // the column keeps its icons
  for (DrawerListTile* t : whole->tiles()) {
    if (t->title() == "Clients") t->click();
  }
  idle();
  EXPECT_EQ(router->currentRoute(), "/clients");
  // The tap opened another screen with a frame of its own, so the old pointer is left behind. The
  // new frame must fold and unfold by its own width, and it must not start with an open drawer.
  auto* next = dynamic_cast<MenuScreen*>(router->currentScreen());
  ASSERT_NE(next, nullptr);
  resize(851, 650);
  EXPECT_TRUE(next->sideMenu()->isMin());
  resize(1366, 900);
  EXPECT_FALSE(next->sideMenu()->isMin());
  EXPECT_FALSE(next->isDrawerOpen());
}

TEST_F(FrameTest, LaterFeaturesWrapTheExportAndAttendanceIcons) {
  router->offAll("/devis");
  auto* plain = dynamic_cast<ScreenFrame*>(router->currentScreen());
  ASSERT_NE(plain, nullptr);
  EXPECT_NE(plain->findChild<QWidget*>("export"), nullptr);
  // The factory receives the finished icon and returns the widget to place instead. Reparenting
  // the icon puts it below the wrapper, so that it is still found by name inside it.
  FrameSlots::instance().setExportDataWidget([](QWidget* icon) {
    auto* wrapper = new QWidget();
    wrapper->setObjectName("ExportDataWidget");
    icon->setParent(wrapper);
    return wrapper;
  });
  router->push("/clients");
  auto* wrapped = dynamic_cast<ScreenFrame*>(router->currentScreen());
  // The slots are a single shared instance, so the factory is removed as soon as the frame is
  // built and before any assertion can leave the test early. Otherwise later tests would get
  // wrapped icons as well.
  FrameSlots::instance().setExportDataWidget(nullptr);
  ASSERT_NE(wrapped, nullptr);
  auto* wrapper = wrapped->findChild<QWidget*>("ExportDataWidget");
  ASSERT_NE(wrapper, nullptr);
  EXPECT_NE(wrapper->findChild<QWidget*>("export"), nullptr);
}

// ---- onWillPop with an injected clock

TEST_F(FrameTest, BackTwiceWithinTwoSecondsLeaves) {
  struct Case {
    std::int64_t gapMs;
    bool leaves;
  };
  // The limit of two seconds is inclusive: a gap of 2000 ms still leaves, 2100 ms does not.
  for (const Case c : {Case{1900, true}, Case{2000, true}, Case{2100, false}}) {
    DateTime now = DateTime::local(2024, 5, 1, 8, 0);
    // The clock reads the variable by reference on each call, so assigning `now` moves time
    // forward without any waiting.
    ScopedClock clock([&] { return now; });
    // Forgets the press of the previous round; otherwise the first press here could count as a
    // second one and be granted.
    menu->lastBackPress.reset();
    EXPECT_FALSE(test::runTask(menu->onWillPop()));
    now = now.addMicroseconds(c.gapMs * 1000);
    EXPECT_EQ(test::runTask(menu->onWillPop()), c.leaves) << c.gapMs;
    // A late press is not lost. It becomes the new first press, so with a gap of 2100 ms a third
    // press one second later is within the limit and leaves.
    if (!c.leaves) {
      EXPECT_EQ(menu->lastBackPress, now);  // the new reference
      now = now.addMicroseconds(1'000'000);
      EXPECT_TRUE(test::runTask(menu->onWillPop()));
    }
  }
}

// ---- Users and clients

TEST_F(FrameTest, EmptyAnswersKeepUsersAndEmptyClients) {
  menu->users().assignAll({*state->currentUser});
  menu->clients.add(Client{.id = 77});
  int told = 0;
  // Counts the change signals of the users list from here on, after it was filled. An empty answer
  // must not even assign the same content again, so the count has to stay 0.
  QObject::connect(&menu->users(), &ObservableBase::changed, [&] { ++told; });
  test::runTask(menu->getAllUser());
  test::runTask(menu->getAllClient());
  EXPECT_EQ(menu->users().size(), 1u);
  EXPECT_EQ(told, 0);
  // The two lists treat an empty answer differently: the users stay as they were, whereas the
  // clients are emptied.
  EXPECT_TRUE(menu->clients.empty());
  EXPECT_FALSE(AppLoadingOverlay::instance()->isShowing());
}

TEST_F(FrameTest, ReadyLoadsTheStructuresUsersAndClients) {
  // Both records carry kStructureId, the structure whose data is loaded. A single onReady() then
  // has to fill the users, the clients and the search pages.
  UserAccount other{.id = 2, .structureId = kStructureId, .firstName = "Jean"};
  db->collection<UserAccount>().put(other);
  Client client{.id = 77, .structureId = kStructureId};
  db->collection<Client>().put(client);
  test::runTask(menu->onReady());
  EXPECT_EQ(menu->users().size(), 1u);
  EXPECT_EQ(menu->clients.size(), 1u);
  EXPECT_FALSE(menu->searchPages.empty());
}

// ---- Start when the contact record cannot be read

// The backend answers the contact record's request with an error (or closes the connection):
// the controller goes on with the stored user and the version, and keeps the record start-up
// registered.
class MenuStartTest : public MenuFixture, public testing::WithParamInterface<bool> {
 protected:
  void putRepositories() override {
    ServiceLocator::instance().put<UserAccountRepository>(
        std::make_shared<UserAccountRepositoryImpl>(client, prefs, client));
    // The parameter picks the failure: true answers with status 500 and a body, false drops the
    // connection without any answer. The controller has to go on the same way after both.
    backend.script("/api/contactUs/", GetParam() ? test::Answer::reply(500, R"({"error":"down"})")
                                                 : test::Answer::drop());
    UserAccount stored = *state->currentUser;
    // The stored copy gets another first name than the user in memory, so the test can tell
    // whether the controller really read the stored user.
    stored.firstName = "Mariama";
    db->collection<UserAccount>().put(stored);
    ServiceLocator::instance().put(
        std::make_shared<ContactUsConfig>(ContactUsConfig{.adresseEmail = "aide@zelvora.test"}));
  }
};

TEST_P(MenuStartTest, GoesOnWithWhatCanBeShown) {
  // The start runs by itself, so the test waits for its visible result, the version, with a
  // ceiling of one minute. The wait ends as soon as the version is set.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !menu->version().empty(); }, 60000));
  EXPECT_EQ(menu->version(), appIdentity().version);
  EXPECT_EQ(state->currentUser->firstName, "Mariama");
  EXPECT_EQ(ServiceLocator::instance().find<ContactUsConfig>()->adresseEmail, "aide@zelvora.test");
  // Proves that the record was really requested. Without this the test would also pass if the
  // controller never asked for it and so never met the failure.
  EXPECT_FALSE(backend.requestsTo("/api/contactUs/").empty());
}

INSTANTIATE_TEST_SUITE_P(ErrorOrDrop, MenuStartTest, testing::Bool());

// ---- Logout

class LogoutTest : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    // The same data is put in the database and in the controller's lists, because a logout has to
    // clear both and the tests check them separately.
    UserAccount me = *state->currentUser;
    db->collection<UserAccount>().put(me);
    Client client{.id = 77, .structureId = kStructureId};
    db->collection<Client>().put(client);
    menu->users().assignAll({*state->currentUser});
    menu->clients.add(Client{.id = 77});
    menu->notifications.add(NotificationMessage{.id = 5});
    menu->notificationCount = 1;
    menu->provideSeachList();
    router->offAll("/devis");
    // Two routes are stacked, so a test can tell a logout that replaces the whole stack from one
    // that only changes the page on top.
    router->push("/clients");
  }

  // Counts what is in the database and not the controller's list, so a logout that empties only
  // the memory would be noticed.
  std::size_t storedClients() { return db->collection<Client>().count(); }
};

TEST_F(LogoutTest, OnlineClearsEverythingAndOpensLoginAlone) {
  test::runTask(menu->disconnect());
  idle();
  // The fixture records each question about losing data. With the backend reachable and nothing
  // left unsent, none may be asked.
  EXPECT_TRUE(askedLoss.empty());
  EXPECT_EQ(storedClients(), 0u);
  EXPECT_EQ(db->collection<UserAccount>().count(), 0u);
  EXPECT_TRUE(prefs->allKeys().isEmpty());
  // After the logout the current user and structure are still objects that can be dereferenced,
  // but without their ids. Code that reads them must look at the id, not at the pointer.
  EXPECT_FALSE(state->currentUser->id.has_value());
  EXPECT_FALSE(state->currentUser->apiObjetId.has_value());
  EXPECT_FALSE(state->currentStructure->id.has_value());
  EXPECT_TRUE(menu->users().empty());
  EXPECT_TRUE(menu->clients.empty());
  EXPECT_TRUE(menu->notifications.empty());
  EXPECT_EQ(menu->notificationCount(), 0);
  EXPECT_TRUE(menu->searchPages.empty());
  EXPECT_EQ(router->routes(), std::vector<std::string>{"/login"});
  EXPECT_FALSE(AppLoadingOverlay::instance()->isShowing());
  // The registration stays for the next login.
  EXPECT_EQ(ServiceLocator::instance().find<MenuController>(), menu);
}

// A sale left unfinished gives its units back before the logout's
// synchronisation: the backend keeps the real stock once the device is cleared.
TEST_F(LogoutTest, AnUnfinishedSaleGivesItsUnitsBackBeforeTheSynchronisation) {
  // Builds one article with nothing selected. The stock is optional because a service has none,
  // which differs from a stock of zero.
  const auto item = [](std::int64_t id, EquipementType type, std::optional<std::int64_t> stock) {
    return Equipement{.id = id, .apiObjetId = kAccount, .structureId = kStructureId,
                      .name = "Article " + std::to_string(id), .qteSelectionne = 0,
                      .qteRestante = stock, .prix = 1000.0, .equipementType = type};
  };
  for (Equipement e : {item(501, EquipementType::PRODUIT, 94),
                       item(502, EquipementType::SERVICE, std::nullopt),
                       item(503, EquipementType::PRODUIT, 5)}) {
    db->collection<Equipement>().put(e);
  }
  EquipementServices services;
  // "AJOUTER" twice on the first product, once on the service; the third stays out.
  ASSERT_TRUE(test::runTask(services.addToSelection(501, 2)));
  ASSERT_TRUE(test::runTask(services.addToSelection(502, 1)));
  idle();
  // Gives three distinct answers: the stock the backend holds, a null Json when the record arrived
  // without a stock, and the text "not sent" when no record with this id arrived.
  const auto sentStock = [&](const char* collection, std::int64_t id) -> Json {
    for (const Json& r : backend.records(collection)) {
      if (r["id"] == id) return r.contains("qteRestante") ? r["qteRestante"] : Json();
    }
    return "not sent";
  };
  // The sale first has to reach the backend: 94 minus the 2 selected units is 92. Without this
  // check, a final 94 would not prove that units were given back.
  ASSERT_EQ(sentStock("equipements", 501), 92);

  test::runTask(menu->disconnect());
  idle();
  EXPECT_EQ(sentStock("equipements", 501), 94);
  // Comparing with nullptr matches a null Json: the service was sent, but without any stock, so
  // giving units back must not invent a number for it.
  EXPECT_EQ(sentStock("services", 502), nullptr);
  EXPECT_EQ(sentStock("equipements", 503), "not sent") << "never changed here: not pushed back";
  EXPECT_EQ(db->collection<Equipement>().count(), 0u);
  EXPECT_EQ(router->routes(), std::vector<std::string>{"/login"});
}

// The settings a person wrote in the preferences' file outlive the logout;
// the next sign-in reaches the backend they name.
TEST_F(LogoutTest, TheSettingsInTheFileOutliveTheLogoutAndServeTheNextSignIn) {
  // This table is used three times: to write the settings, to compare their values after the
  // logout, and as the complete list of keys that may remain.
  const std::pair<const char*, QString> settings[] = {
      {"backend/url", QString::fromStdString(backend.baseUrl())},
      {"backend/connectTimeoutMs", QStringLiteral("2000")},
      {"backend/receiveTimeoutMs", QStringLiteral("3000")},
      {"backend/sendTimeoutMs", QStringLiteral("2000")},
      {"scanLink/enabled", QStringLiteral("off")},
      {"scanLink/port", QStringLiteral("5003")},
      {"export/directory", QStringLiteral("/srv/exports")},
  };
  for (const auto& [key, value] : settings) prefs->setValue(key, value);
  // The four entries from here on are the counterpart: account, printer, reminder date and
  // password hash are not in the table, so the logout has to remove them.
  prefs->setValue("apiObjetId", QString::fromLatin1(kAccount));
  prefs->setValue("PrinterURL", QStringLiteral("ipp://127.0.0.1:631/printers/ticket"));
  prefs->setValue("lastScheduledPeriodiqueDepenseDate", qint64{1700000000000});
  prefs->setValue("passwordHashes/1", QStringLiteral("$argon2id$..."));
  prefs->sync();

  test::runTask(menu->disconnect());
  idle();
  ASSERT_EQ(router->routes(), std::vector<std::string>{"/login"});
  // As the next start reads the file.
  QSettings file(prefs->fileName(), QSettings::IniFormat);
  QStringList kept;
  for (const auto& [key, value] : settings) {
    kept.push_back(QString::fromLatin1(key));
    EXPECT_EQ(file.value(key).toString(), value) << key;
  }
  // Both key lists are sorted because allKeys() does not follow the order of the table. Comparing
  // whole lists catches a setting that was lost as well as a preference that was left behind.
  kept.sort();
  QStringList left = file.allKeys();
  left.sort();
  EXPECT_EQ(left, kept) << "every preference is cleared";

  // The variable is taken out of the environment while the options are read, so that the URL
  // checked below comes from the file. It is put back afterwards, since the environment is shared
  // by the whole test process.
  const QByteArray urlFromEnvironment = qgetenv("ZELVORA_BACKEND_URL");
  qunsetenv("ZELVORA_BACKEND_URL");
  const HttpOptions options = HttpOptions::fromSettings(file);
  if (!urlFromEnvironment.isEmpty()) qputenv("ZELVORA_BACKEND_URL", urlFromEnvironment);
  EXPECT_EQ(options.baseUrl, QUrl(QString::fromStdString(backend.baseUrl())));
  backend.addAccount(Json{{"id", kUserId}, {"apiObjetId", kAccount}, {"phone", "690000001"},
                          {"structureId", kStructureId}, {"role", "MANAGER"}, {"enabled", true}},
                     "s3cret#pass");
  // The client is built from the options just read, so a sign-in that reaches this backend shows
  // that the kept settings are usable and not merely present.
  auto accounts = std::make_shared<UserAccountRepositoryImpl>(std::make_shared<HttpClient>(options),
                                                              prefs);
  const std::optional<UserAccount> signedIn = test::runTask(accounts->loginUser(
      "690000001", "s3cret#pass", [](const std::string&, int, const std::optional<UserAccount>&) {}));
  ASSERT_TRUE(signedIn);
  EXPECT_EQ(signedIn->id, kUserId);
  EXPECT_EQ(backend.requestsTo("/api/auth/login").size(), 1u);
  EXPECT_EQ(prefs->value("backend/url").toString().toStdString(), backend.baseUrl());
}

TEST_F(LogoutTest, OfflineClearsNothingWithoutConfirmation) {
  backend.stop();  // the backend cannot be reached
  // One change is marked as not yet sent. With the backend stopped it cannot be delivered, so the
  // logout has to ask, and the number handed to the question is 1.
  db->write([](objectdb::WriteTxn& txn) { PendingChanges::mark(txn, Client::kClassName, 77); });
  test::runTask(menu->disconnect());
  ASSERT_EQ(askedLoss, std::vector<std::size_t>{1});
  EXPECT_EQ(storedClients(), 1u);
  EXPECT_FALSE(prefs->allKeys().isEmpty());
  EXPECT_EQ(state->currentUser->id, kUserId);
  EXPECT_EQ(menu->clients.size(), 1u);
  EXPECT_EQ(router->routes(), (std::vector<std::string>{"/devis", "/clients"}));
  EXPECT_FALSE(AppLoadingOverlay::instance()->isShowing());

  // The first answer was no and left the data, the session and the routes alone. Now the answer is
  // yes: the question is asked a second time, and the logout goes through although the backend is
  // still down.
  confirmLoss = true;
  test::runTask(menu->disconnect());
  EXPECT_EQ(askedLoss.size(), 2u);
  EXPECT_EQ(storedClients(), 0u);
  EXPECT_EQ(router->routes(), std::vector<std::string>{"/login"});
}

TEST_F(LogoutTest, DefaultQuestionNamesTheCountAndDecliningKeepsEverything) {
  backend.stop();
  db->write([](objectdb::WriteTxn& txn) {
    // Two marks are written in one transaction, and the dialog's text must start with 2. Record 78
    // is only marked and never stored, which is why the client count at the end is 1.
    PendingChanges::mark(txn, Client::kClassName, 77);
    PendingChanges::mark(txn, Client::kClassName, 78);
  });
  // Replaces the fixture's prepared answer with the controller's own question, so that a real
  // dialog opens in the window.
  menu->setDataLossConfirmation(&MenuController::askDataLoss);
  bool done = false;
  // The logout stays suspended until the dialog is answered, so it is started detached; waiting
  // for it here would never reach the click. The controller and the flag are parameters and not
  // captures, because a coroutine keeps its parameters, while the captures would vanish with the
  // temporary lambda.
  startDetached(
      [](std::shared_ptr<MenuController> m, bool* finished) -> QCoro::Task<> {
        co_await m->disconnect();
        *finished = true;
      }(menu, &done),
      "test disconnect");
  ConfirmDialog* question = nullptr;
  const auto limit = std::chrono::steady_clock::now() + test::kEventCeiling;
  // The dialog appears only after the attempt to synchronise, so the loop keeps handling events
  // until it is found. The time limit turns a missing dialog into a failed assertion instead of a
  // hang.
  while (!question && std::chrono::steady_clock::now() < limit) {
    idle();
    question = window->findChild<ConfirmDialog*>();
  }
  ASSERT_NE(question, nullptr);
  EXPECT_TRUE(question->findChild<QLabel*>("content")->text().startsWith("2 enregistrement(s)"));
  QTest::mouseClick(question->cancelButton(), Qt::LeftButton);
  idle();
  // Declining must let disconnect() run to its end. A task left suspended would keep the pointer
  // to this local flag beyond the test.
  EXPECT_TRUE(done);
  EXPECT_EQ(storedClients(), 1u);
  EXPECT_FALSE(prefs->allKeys().isEmpty());
  EXPECT_EQ(router->routes(), (std::vector<std::string>{"/devis", "/clients"}));
}

TEST_F(LogoutTest, ConfirmationDialogOfTheSideMenu) {
  auto* frame = dynamic_cast<ScreenFrame*>(router->currentScreen());
  ASSERT_NE(frame, nullptr);
  QTest::mouseClick(frame->sideMenu()->logoutButton(), Qt::LeftButton);
  auto* dialog = window->findChild<ConfirmDialog*>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->findChild<QLabel*>("title")->text(), QStringLiteral("Deconnexion"));
  EXPECT_EQ(dialog->findChild<QLabel*>("content")->text(),
            QStringLiteral("Vous allez etre deconnecte"));
  EXPECT_EQ(dialog->cancelButton()->label(), QStringLiteral("ANNULER"));
  EXPECT_EQ(dialog->confirmButton()->label(), QStringLiteral("CONTINUER ?"));
  QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
  idle();
  // After a cancel the dialog must be gone from the window, not just hidden. The next click opens
  // a new one, so `dialog` is looked up again before it is used.
  EXPECT_EQ(window->findChild<ConfirmDialog*>(), nullptr);
  EXPECT_EQ(storedClients(), 1u);

  QTest::mouseClick(frame->sideMenu()->logoutButton(), Qt::LeftButton);
  dialog = window->findChild<ConfirmDialog*>();
  ASSERT_NE(dialog, nullptr);
  QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
  // The click only starts the logout and returns nothing to wait on, so the test handles events
  // until the login route appears or the time runs out.
  const auto limit = std::chrono::steady_clock::now() + test::kEventCeiling;
  while (router->currentRoute() != "/login" && std::chrono::steady_clock::now() < limit) idle();
  EXPECT_EQ(router->routes(), std::vector<std::string>{"/login"});
  EXPECT_EQ(window->findChild<ConfirmDialog*>(), nullptr);
}

// ---- Notifications

class NotificationTest : public MenuFixture {
 protected:
  void storeNotification(std::int64_t id, std::int64_t userId, bool seen, std::string route) {
    // The time grows with the id, one second for each, so the record with the higher id counts as
    // the newer one. The test of the panel's order relies on this.
    const DateTime at = DateTime::local(2024, 5, 1, 8, 0).addSeconds(id);
    NotificationMessage m{.id = id,
                                                                  .apiObjetId = kAccount,
                                                                  .label = "Pense bête",
                                                                  .subtitle = "Commande de tissu",
                                                                  .title = "Note partagee",
                                                                  .structureId = kStructureId,
                                                                  .type = "USER_TO_USER",
                                                                  .userId = userId,
                                                                  .senderId = 2,
                                                                  .see = seen,
                                                                  .opened = false,
                                                                  .route = std::move(route),
                                                                  .createAt = at,
                                                                  .updateAt = at};
    db->collection<NotificationMessage>().put(m);
  }
  std::vector<NotificationMessage> storedFor(std::int64_t userId) {
    std::vector<NotificationMessage> out;
    for (const NotificationMessage& m : db->collection<NotificationMessage>().getAll()) {
      if (m.userId == userId) out.push_back(m);
    }
    return out;
  }
};

TEST_F(NotificationTest, CreateBuildsTheRecord) {
  menu->createNotification("/notes", "Commande de tissu", "Note partagee", 2);
  menu->createNotification("/notes", "Commande de tissu", "Note partagee", 3);
  idle();
  // Two calls that differ only in the recipient must give one record for each of them, neither
  // merged nor overwritten.
  for (std::int64_t recipient : {2, 3}) {
    const auto stored = storedFor(recipient);
    ASSERT_EQ(stored.size(), 1u) << recipient;
    const NotificationMessage& m = stored[0];
    EXPECT_TRUE(m.id.has_value());
    EXPECT_EQ(m.apiObjetId, kAccount);
    EXPECT_EQ(m.label, Nav::getPageNameWithRoute("/notes"));
    EXPECT_EQ(m.title, "Note partagee");
    EXPECT_EQ(m.subtitle, "Commande de tissu");
    EXPECT_EQ(m.structureId, kStructureId);
    EXPECT_EQ(m.type, "USER_TO_USER");
    EXPECT_EQ(m.senderId, kUserId);
    EXPECT_EQ(m.see, false);
    EXPECT_EQ(m.opened, false);
    EXPECT_EQ(m.route, "/notes");
    EXPECT_FALSE(m.deleteAt.has_value());
  }
  // Desktop: nothing goes to the phone's notifications.
  menu->createScheduleNotification(DateTime::local(2030, 1, 2, 9, 0), "Livraison", "Le 2 janvier",
                                   3);
  idle();
  EXPECT_TRUE(phoneNotifications->scheduled.empty());
  EXPECT_TRUE(phoneNotifications->shown.empty());
}

TEST_F(NotificationTest, PanelLoadsUnseenAndTapOpensTheRoute) {
  // The id 2 matches the senderId that storeNotification writes; the card finds the name and role
  // it shows through this account.
  UserAccount sender{.id = 2,
                     .structureId = kStructureId,
                     .firstName = "Jean",
                     .lastName = "Ekwalla",
                     .role = UserRole::COMPTABLE};
  db->collection<UserAccount>().put(sender);
  // Four records, of which two count: 13 has been seen and 14 belongs to another user. The badge
  // must therefore show 2, and 12 comes before 11 because its time is later.
  storeNotification(11, kUserId, false, "/notes");
  storeNotification(12, kUserId, false, "/clients");
  storeNotification(13, kUserId, true, "/notes");
  storeNotification(14, 2, false, "/notes");
  router->offAll("/devis");
  test::runTask(menu->openNotification(QSize(900, 700), window.get()));
  EXPECT_EQ(menu->notificationCount(), 2);
  auto* sheet = window->findChild<SideSheet*>();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->panel()->width(), 300);
  auto cards = sheet->findChildren<NotificationCard*>();
  ASSERT_EQ(cards.size(), 2);
  EXPECT_EQ(cards[0]->notification().id, 12);  // newest change first
  ASSERT_TRUE(cards[0]->sender().has_value());
  EXPECT_EQ(cards[0]->findChild<QLabel*>("senderName")->text(), QStringLiteral("Jean Ekwalla "));
  EXPECT_EQ(cards[0]->findChild<QLabel*>("senderRole")->text(), QStringLiteral("Comptable"));
  EXPECT_TRUE(phoneNotifications->shown.empty());

  // One press has four effects that are checked below: the stored record is marked seen and
  // opened, the panel closes, the route of the notification opens, and the entry leaves the list.
  cards[0]->press();
  idle();
  const auto tapped = db->collection<NotificationMessage>().get(12);
  ASSERT_TRUE(tapped);
  EXPECT_EQ(tapped->see, true);
  EXPECT_EQ(tapped->opened, true);
  EXPECT_EQ(window->findChild<SideSheet*>(), nullptr);
  EXPECT_EQ(router->currentRoute(), "/clients");
  // Seen: it leaves the list and the badge at once.
  EXPECT_EQ(menu->notificationCount(), 1);
  ASSERT_EQ(menu->notifications.size(), 1u);
  EXPECT_EQ(menu->notifications[0].id, 11);
  auto* frame = dynamic_cast<ScreenFrame*>(router->currentScreen());
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->badge()->text(), QStringLiteral("1"));

  // Loading again must give the same count. A press that had changed only the list in memory would
  // bring the entry back here.
  test::runTask(menu->getAllNotification());
  EXPECT_EQ(menu->notificationCount(), 1);
}

TEST_F(NotificationTest, EmptyPanelAndDeletedCard) {
  test::runTask(menu->openNotification(QSize(900, 700), window.get()));
  EXPECT_EQ(menu->notificationCount(), 0);
  auto* sheet = window->findChild<SideSheet*>();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->findChild<QLabel*>("heading")->text(), QStringLiteral("Notifications"));
  EXPECT_NE(sheet->findChild<NoDataWidget*>(), nullptr);

  // A notification with a deletion date is drawn as nothing: it has no details button and takes up
  // no height. Either an empty size hint or a maximum height of 0 is accepted for the latter.
  NotificationCard deleted(NotificationMessage{.id = 1, .title = "x", .deleteAt = DateTime::local(2024, 1, 1)},
                           nullptr);
  EXPECT_EQ(deleted.detailsButton(), nullptr);
  EXPECT_EQ(deleted.sizeHint().height() <= 0 || deleted.maximumHeight() == 0, true);
}

TEST_F(NotificationTest, PhonePostsThroughTheLocalNotifications) {
  ScopedPlatformKind phone(PlatformKind::phone);
  storeNotification(11, kUserId, false, "/notes");
  storeNotification(12, kUserId, false, "/notes");
  test::runTask(menu->getAllNotification());
  ASSERT_EQ(phoneNotifications->shown.size(), 2u);
  // The phone shows the record's label as its title and the record's title as its body. The ids
  // stay between 1 and 99, which keeps them apart from id 0, used by the expense reminder below.
  for (const LocalNotification& n : phoneNotifications->shown) {
    EXPECT_EQ(n.channelKey, "basic_channel_6663");
    EXPECT_EQ(n.title, "Pense bête");
    EXPECT_EQ(n.body, "Note partagee");
    EXPECT_GE(n.id, 1);
    EXPECT_LE(n.id, 99);
  }

  // 30 seconds before nine, that is 08:59:30. The odd seconds show that the time is handed on
  // exactly and not rounded to a minute.
  const DateTime start = DateTime::local(2030, 1, 2, 9, 0).addSeconds(-30);
  menu->createScheduleNotification(start, "Livraison", "Le 2 janvier", 2);
  idle();
  ASSERT_EQ(phoneNotifications->scheduled.size(), 1u);
  const auto& [reminder, schedule] = phoneNotifications->scheduled[0];
  EXPECT_EQ(reminder.title, Nav::getPageNameWithRoute("/plannings"));
  EXPECT_EQ(reminder.body, "Le 2 janvier");
  EXPECT_FALSE(reminder.autoDismissible);
  EXPECT_EQ(schedule.at, start);
  EXPECT_FALSE(schedule.repeatEvery.has_value());
  // Scheduling also stores a record for the recipient, but already marked as seen, so it does not
  // count among the unseen notifications.
  const auto task = storedFor(2);
  ASSERT_EQ(task.size(), 1u);
  EXPECT_EQ(task[0].see, true);
  EXPECT_EQ(task[0].route, "/plannings");

  // onReady on a phone schedules the expense reminder, id 0, every 20 hours.
  test::runTask(menu->onReady());
  // The list still holds the reminder scheduled above, so the expense reminder is the second
  // entry. 20 hours are 20 times 3600, or 72000 seconds.
  ASSERT_EQ(phoneNotifications->scheduled.size(), 2u);
  const auto& [expense, every] = phoneNotifications->scheduled[1];
  EXPECT_EQ(expense.id, 0);
  EXPECT_EQ(expense.title, "Vos depenses");
  EXPECT_EQ(expense.body, "N'oubliez pas de noter vos depenses");
  EXPECT_EQ(every.repeatEvery, std::chrono::seconds(72000));
}

TEST_F(NotificationTest, StartUpChannelOnPhonesOnly) {
  // Three runs in order: on the desktop nothing is asked or created; on a phone without permission
  // it is asked for once and no channel is created; with permission the channel appears.
  AppStartup::initLocalNotifications();
  EXPECT_TRUE(phoneNotifications->channels.empty());
  EXPECT_EQ(phoneNotifications->permissionRequests, 0);

  ScopedPlatformKind phone(PlatformKind::phone);
  phoneNotifications->allowed = false;
  AppStartup::initLocalNotifications();
  EXPECT_TRUE(phoneNotifications->channels.empty());
  EXPECT_EQ(phoneNotifications->permissionRequests, 1);

  phoneNotifications->allowed = true;
  AppStartup::initLocalNotifications();
  ASSERT_EQ(phoneNotifications->channels.size(), 1u);
  EXPECT_EQ(phoneNotifications->channels[0].key, "basic_channel_6663");
  EXPECT_EQ(phoneNotifications->channels[0].groupKey, "basic_channel_6663_group");
  EXPECT_EQ(phoneNotifications->channels[0].description, "Notification liee a la structure");
}

TEST_F(NotificationTest, ScanHookNeverCallsAClosedPage) {
  std::vector<std::string> codes;
  auto owner = std::make_unique<QObject>();
  // The callback is tied to the life of the owner object. Once the owner is destroyed, call()
  // returns false and the callback does not run, so "456" never reaches the list and the handler
  // of a closed page is not touched.
  menu->scanHook.set(owner.get(), [&](const std::string& code) { codes.push_back(code); });
  EXPECT_TRUE(menu->scanHook.call("123"));
  owner.reset();
  EXPECT_FALSE(menu->scanHook.call("456"));
  EXPECT_EQ(codes, std::vector<std::string>{"123"});
}

}  // namespace
}  // namespace zelvora
