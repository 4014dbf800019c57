// A search typed on a list page, then the page opened again from the side
// menu over its live controller: the field shows the search the list is
// narrowed by, and a field emptied shows the whole list again. A new search
// shows its first hits at the top; a reload keeps the search in the field.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <string>

#include "core/clock.h"
#include "infrastructure/dal/services/client_services.h"
#include "presentation/core/components/list_page.h"
#include "presentation/core/navigator.h"
#include "presentation/core/x_drop_down_simple.h"
#include "presentation/core/x_text_search.h"
#include "presentation/main/side_menu_fixture.h"
#include "presentation/vente/controllers/vente_controller.h"

namespace zelvora {
namespace {

class ListSearchShownTest : public test::SideMenuFixture {
 protected:
  ListPage* listPage() const { return router->currentScreen()->findChild<ListPage*>(); }
  QLineEdit* searchField() const {
    ListPage* page = listPage();
    return page && page->search() ? page->search()->lineEdit() : nullptr;
  }
  int shownRows() const {
    ListPage* page = listPage();
    return page && page->shownModel() ? page->shownModel()->rowCount() : -1;
  }

  // Types as a person does: the field's own edits.
  void typeSearch(QLineEdit* field, const QString& text) {
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
    idle();
  }

  static std::string name(const char* base, int i) { return base + std::to_string(i); }

  void seedClient(std::int64_t id, std::string name) {
    Client c{.id = id, .structureId = kStructureId, .nomComplet = std::move(name),
             .createAt = Clock::now(), .updateAt = Clock::now()};
    db->collection<Client>().put(c);
  }
  void seedItem(std::int64_t id, std::string name, EquipementType type) {
    Equipement e{.id = id, .apiObjetId = kAccount, .structureId = kStructureId,
                 .name = std::move(name), .qteSelectionne = 0, .qteRestante = 10, .prix = 500.0,
                 .equipementType = type, .createAt = Clock::now(), .updateAt = Clock::now()};
    db->collection<Equipement>().put(e);
  }
  void seedSupplier(std::int64_t id, std::string name) {
    Fourniseur f;
    f.id = id;
    f.structureId = kStructureId;
    f.nom = std::move(name);
    f.createAt = Clock::now();
    f.updateAt = Clock::now();
    db->collection<Fourniseur>().put(f);
  }
  void seedAccount(std::int64_t id, std::string first) {
    UserAccount a{.id = id, .structureId = kStructureId, .firstName = std::move(first),
                  .lastName = "Mbarga"};
    db->collection<UserAccount>().put(a);
  }
  void seedNote(std::int64_t id, const std::string& text) {
    Notes n;
    n.id = id;
    n.structureId = kStructureId;
    n.note = R"([{"insert":")" + text + R"(\n"}])";
    n.userAccountId = kUserId;
    n.userAccountIdsList = std::make_shared<std::vector<std::int64_t>>();
    n.createAt = Clock::now();
    n.updateAt = Clock::now();
    db->collection<Notes>().put(n);
  }
  void seedExpense(std::int64_t id, std::string label) {
    Depense d;
    d.id = id;
    d.structureId = kStructureId;
    d.label = std::move(label);
    d.createAt = Clock::now().addSeconds(-60);
    d.updateAt = Clock::now();
    d.sommeDepense = 1000.0;
    d.depenseState = DemandeDepenseState::EN_ATTENTTE;
    db->collection<Depense>().put(d);
  }
};

// "Zorro" searched on each list page, COMPTABILITE, then the page again: its
// field shows "Zorro" over the list it narrows; emptied, the field and the
// list show everything, on the next visit too.
TEST_F(ListSearchShownTest, APageOpenedAgainShowsTheSearchItsListIsNarrowedBy) {
  struct PageCase {
    const char* route;
    std::function<void()> seed;
    std::function<void()> open;
  };
  const auto fromMenu = [this](const char* title) {
    return [this, title] { tapMenu(QString::fromUtf8(title)); };
  };
  const PageCase cases[] = {
      {"/clients",
       [this] {
         seedClient(11, "Zorro Diallo");
         seedClient(12, "Awa Bello");
         seedClient(13, "Koffi Mensah");
       },
       fromMenu("Clients")},
      {"/equipements",
       [this] {
         seedItem(21, "Zorro lampe", EquipementType::PRODUIT);
         seedItem(22, "Sel fin", EquipementType::PRODUIT);
         seedItem(23, "Savon", EquipementType::PRODUIT);
       },
       fromMenu("Désignation/ produit")},
      {"/services",
       [this] {
         seedItem(31, "Zorro coupe", EquipementType::SERVICE);
         seedItem(32, "Livraison", EquipementType::SERVICE);
       },
       fromMenu("Services/ Main oeuvre")},
      {"/fournisseur",
       [this] {
         seedSupplier(41, "Zorro Import");
         seedSupplier(42, "Grossiste Bafoussam");
       },
       fromMenu("Fournisseurs")},
      {"/employers",
       [this] {
         seedAccount(51, "Zorro");
         seedAccount(52, "Binta");
       },
       fromMenu("Collaborateurs")},
      {"/notes",
       [this] {
         seedNote(61, "Zorro rappeler");
         seedNote(62, "Commander du tissu");
       },
       fromMenu("Pense bête")},
      {"/depenses",
       [this] {
         seedExpense(71, "Zorro transport");
         seedExpense(72, "Loyer");
       },
       [this] { openExpensesFromComptabilite(); }},
  };
  for (const PageCase& page : cases) {
    SCOPED_TRACE(page.route);
    page.seed();
    router->offAll("/comptabilite");
    idle();
    page.open();
    ASSERT_EQ(router->currentRoute(), page.route);
    ASSERT_NE(searchField(), nullptr);
    const int whole = shownRows();
    ASSERT_GE(whole, 2);
    typeSearch(searchField(), QStringLiteral("Zorro"));
    const int narrowed = shownRows();
    ASSERT_GE(narrowed, 1);
    ASSERT_LT(narrowed, whole);

    tapMenu(QStringLiteral("Comptabilite"));
    page.open();
    ASSERT_EQ(router->currentRoute(), page.route);
    EXPECT_EQ(searchField()->text(), QStringLiteral("Zorro"));
    EXPECT_EQ(shownRows(), narrowed);
    EXPECT_TRUE(listPage()->showsList());

    // Emptied, then a round trip: the whole list under an empty field.
    typeSearch(searchField(), QString());
    EXPECT_EQ(shownRows(), whole);
    tapMenu(QStringLiteral("Comptabilite"));
    page.open();
    EXPECT_EQ(searchField()->text(), QString());
    EXPECT_EQ(shownRows(), whole);
  }
}

// The pages without a search field: the filter chosen (an invoice period,
// an order status) shows on the page opened again, as its controller keeps it.
TEST_F(ListSearchShownTest, APageOpenedAgainShowsTheFilterItsControllerKeeps) {
  const auto fromComptabilite = [this](const char* button) {
    return [this, button] {
      auto* open = router->currentScreen()->findChild<QAbstractButton*>(QString::fromUtf8(button));
      ASSERT_NE(open, nullptr);
      open->click();
      idle();
    };
  };
  struct FilterCase {
    const char* route;
    const char* dropDown;
    std::function<void()> open;
  };
  const FilterCase cases[] = {
      {"/factures", "period", fromComptabilite("facturesDevis")},
      {"/commandes", "status", [this] { tapMenu(QStringLiteral("Commandes")); }},
  };
  for (const FilterCase& page : cases) {
    SCOPED_TRACE(page.route);
    router->offAll("/comptabilite");
    idle();
    page.open();
    ASSERT_EQ(router->currentRoute(), page.route);
    auto* filter = router->currentScreen()->findChild<XDropDownBase*>(page.dropDown);
    ASSERT_NE(filter, nullptr);
    const int chosen = filter->currentIndex() == 1 ? 2 : 1;
    filter->choose(chosen);
    idle();
    tapMenu(QStringLiteral("Comptabilite"));
    page.open();
    ASSERT_EQ(router->currentRoute(), page.route);
    filter = router->currentScreen()->findChild<XDropDownBase*>(page.dropDown);
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->currentIndex(), chosen);
  }
}

// Deep under other pages, a page comes back built again and reloads from the
// store: the search stays in its field and in force over the list.
TEST_F(ListSearchShownTest, APageBuiltAgainFromTheStackKeepsItsSearchOverTheReload) {
  seedClient(11, "Zorro Diallo");
  seedClient(12, "Awa Bello");
  router->offAll("/comptabilite");
  idle();
  tapMenu(QStringLiteral("Clients"));
  typeSearch(searchField(), QStringLiteral("Zorro"));
  ASSERT_EQ(shownRows(), 1);
  for (const char* entry : {"Fournisseurs", "Pense bête", "Commandes", "Planning"}) {
    tapMenu(QString::fromUtf8(entry));
  }
  seedClient(13, "Zorro Mbappe");
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(Navigator::instance().backPage());
    idle();
  }
  ASSERT_EQ(router->currentRoute(), "/clients");
  EXPECT_EQ(searchField()->text(), QStringLiteral("Zorro"));
  EXPECT_EQ(shownRows(), 2);
}

// Scrolled to the end of the clients, a new search: its first hit shows at
// the top of the list.
TEST_F(ListSearchShownTest, ANewSearchShowsItsFirstHitsAtTheTop) {
  for (int i = 0; i < 60; ++i) seedClient(100 + i, name("Client ", 10 + i));
  router->offAll("/comptabilite");
  idle();
  tapMenu(QStringLiteral("Clients"));
  QListView* list = listPage()->listView();
  ASSERT_EQ(shownRows(), 60);
  QScrollBar* bar = list->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  bar->setValue(bar->maximum());
  idle();
  typeSearch(searchField(), QStringLiteral("Client 2"));
  ASSERT_EQ(shownRows(), 10);
  EXPECT_EQ(bar->value(), 0);
  const QRect first = list->visualRect(list->model()->index(0, 0));
  EXPECT_GE(first.top(), 0);
  EXPECT_LT(first.top(), list->viewport()->height());
}

// The sales page: "Sel fin" searched, the page's reload: the list is still
// what the field says. A new search shows its first hits at the top.
TEST_F(ListSearchShownTest, TheSalesPageKeepsItsSearchOverAReload) {
  seedItem(21, "Sel fin", EquipementType::PRODUIT);
  for (int i = 0; i < 40; ++i) seedItem(200 + i, name("Produit ", 10 + i), EquipementType::PRODUIT);
  router->offAll("/comptabilite");
  idle();
  tapMenu(QStringLiteral("Ventes"));
  auto* search = router->currentScreen()->findChild<XTextSearch*>(QStringLiteral("venteSearch"));
  ASSERT_NE(search, nullptr);
  auto* products = router->currentScreen()->findChild<QListView*>(QStringLiteral("venteProducts"));
  ASSERT_NE(products, nullptr);
  ASSERT_EQ(products->model()->rowCount(), 41);

  QScrollBar* bar = products->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  bar->setValue(bar->maximum());
  idle();
  typeSearch(search->lineEdit(), QStringLiteral("Produit 1"));
  ASSERT_EQ(products->model()->rowCount(), 10);
  EXPECT_EQ(bar->value(), 0);

  typeSearch(search->lineEdit(), QStringLiteral("Sel fin"));
  ASSERT_EQ(products->model()->rowCount(), 1);
  auto vente = ServiceLocator::instance().find<VenteController>();
  ASSERT_NE(vente, nullptr);
  test::runTask(vente->onReady());
  idle();
  EXPECT_EQ(search->lineEdit()->text(), QStringLiteral("Sel fin"));
  EXPECT_EQ(products->model()->rowCount(), 1);

  // The page opened again shows the same.
  tapMenu(QStringLiteral("Comptabilite"));
  tapMenu(QStringLiteral("Ventes"));
  search = router->currentScreen()->findChild<XTextSearch*>(QStringLiteral("venteSearch"));
  products = router->currentScreen()->findChild<QListView*>(QStringLiteral("venteProducts"));
  ASSERT_NE(products, nullptr);
  EXPECT_EQ(search->lineEdit()->text(), QStringLiteral("Sel fin"));
  EXPECT_EQ(products->model()->rowCount(), 1);
}

}  // namespace
}  // namespace zelvora
