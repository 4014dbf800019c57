// The page stack over the application's own pages, opened from the side menu:
// the page under the top keeps what was typed in it, deeper pages come back
// built again with what the store holds now, and none of them pulls for it.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "app/feature_pages.h"
#include "infrastructure/dal/services/client_services.h"
#include "presentation/core/components/list_page.h"
#include "presentation/core/navigator.h"
#include "presentation/core/x_text_search.h"
#include "presentation/main/drawer_list_tile.h"
#include "presentation/main/menu_fixture.h"
#include "presentation/main/permanent_controllers.h"
#include "presentation/main/screen_frame.h"

namespace zelvora {
namespace {

class PageStackTest : public test::MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    registerFeaturePages(registry);
    registerPermanentControllers();
    window->resize(1366, 900);
    pages->setGeometry(window->rect());
  }

  ScreenFrame* frame() const { return dynamic_cast<ScreenFrame*>(router->currentScreen()); }

  // Taps the side menu's entry of the page on top.
  void tapMenu(const QString& title) {
    ScreenFrame* shown = frame();
    ASSERT_NE(shown, nullptr) << router->currentRoute();
    ASSERT_NE(shown->sideMenu(), nullptr);
    for (DrawerListTile* tile : shown->sideMenu()->tiles()) {
      if (tile->title() != title) continue;
      tile->click();
      idle();
      return;
    }
    FAIL() << "no entry " << title.toStdString();
  }

  QLineEdit* clientSearch() const {
    auto* search = router->currentScreen()->findChild<XTextSearch*>(QStringLiteral("search"));
    return search ? search->lineEdit() : nullptr;
  }
  int shownClients() const {
    auto* list = router->currentScreen()->findChild<ListPage*>();
    return list ? list->shownModel()->rowCount() : -1;
  }

  void seedClient(const char* name) {
    Client c{.structureId = kStructureId, .nomComplet = std::string(name)};
    ClientServices services;
    test::runTask(services.insertClient(c));
    idle();
  }
  // The exchanges with the backend's collections (a pull is one).
  std::size_t pulls() const {
    std::size_t n = 0;
    for (const test::RecordedRequest& r : backend.journal()) {
      if (r.path.starts_with("/api/sync/")) ++n;
    }
    return n;
  }
};

TEST_F(PageStackTest, ThePageUnderKeepsWhatWasTypedAndTheStoresChanges) {
  seedClient("Awa Diallo");
  seedClient("Koffi Mensah");
  router->offAll("/notes");
  idle();
  tapMenu(QStringLiteral("Clients"));
  ASSERT_EQ(router->currentRoute(), "/clients");
  ASSERT_NE(clientSearch(), nullptr);
  QTest::keyClicks(clientSearch(), QStringLiteral("Aw"));
  idle();
  ASSERT_EQ(shownClients(), 1);

  // Another page over it, where a client is saved meanwhile.
  tapMenu(QStringLiteral("Fournisseurs"));
  ASSERT_EQ(router->currentRoute(), "/fournisseur");
  seedClient("Awa Ndiaye");
  const std::size_t before = pulls();

  EXPECT_TRUE(Navigator::instance().backPage());
  idle();
  EXPECT_EQ(router->currentRoute(), "/clients");
  ASSERT_NE(clientSearch(), nullptr);
  EXPECT_EQ(clientSearch()->text(), "Aw");
  EXPECT_EQ(shownClients(), 2);
  EXPECT_EQ(pulls(), before);
}

TEST_F(PageStackTest, TwentyPagesDeepEachPageComesBackWithTheStoresData) {
  seedClient("Awa Diallo");
  const QString entries[] = {QStringLiteral("Clients"),
                             QStringLiteral("Fournisseurs"),
                             QStringLiteral("Pense bête"),
                             QStringLiteral("Collaborateurs"),
                             QStringLiteral("Commandes"),
                             QStringLiteral("Services/ Main oeuvre"),
                             QStringLiteral("Planning"),
                             QStringLiteral("Désignation/ produit"),
                             QStringLiteral("Profile"),
                             QStringLiteral("Vos structure/ reglages")};
  router->offAll("/comptabilite");
  idle();
  seedClient("Koffi Mensah");
  for (int i = 0; i < 20; ++i) {
    tapMenu(entries[i % 10]);
    ASSERT_LE(pages->count(), static_cast<int>(Router::kBuiltPages)) << i;
    // A search typed on the clients page, which goes deep.
    if (i == 0) QTest::keyClicks(clientSearch(), QStringLiteral("Aw"));
  }
  ASSERT_EQ(router->depth(), 21u);
  const std::vector<std::string> routes = router->routes();
  seedClient("Bintou Traore");
  const std::size_t before = pulls();

  for (std::size_t depth = 21; depth > 1; --depth) {
    ASSERT_TRUE(Navigator::instance().backPage());
    idle();
    const std::string& route = routes[depth - 2];
    ASSERT_NE(frame(), nullptr) << route;
    EXPECT_EQ(frame()->route(), route);
    EXPECT_EQ(pages->currentWidget(), router->currentScreen()) << route;
    EXPECT_LE(pages->count(), static_cast<int>(Router::kBuiltPages)) << route;
    if (route == "/clients") {
      // Built anew: its field is empty and so is the search of the list it shows.
      EXPECT_EQ(clientSearch()->text(), "") << depth;
      EXPECT_EQ(shownClients(), 3) << depth;
    }
  }
  EXPECT_EQ(router->currentRoute(), "/comptabilite");
  EXPECT_EQ(pulls(), before);
}

}  // namespace
}  // namespace zelvora
