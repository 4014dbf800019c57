// The clients, suppliers, expenses, orders and products pages open with rows
// built on demand:
// the shown rows, their order and a search's results are those of the whole
// records the pages loaded before, and the rows follow the store's reports.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/list/record_list_filter.h"
#include "core/clock.h"
#include "core/service_locator.h"
#include "infrastructure/dal/services/commande_services.h"
#include "infrastructure/dal/services/equipement_services.h"
#include "infrastructure/dal/services/client_services.h"
#include "infrastructure/dal/services/depense_services.h"
#include "infrastructure/dal/services/fourniseur_services.h"
#include "presentation/gestion_client/contacts_fixture.h"
#include "presentation/gestion_client/controllers/client_controller.h"
#include "presentation/gestion_client/gestion_client_screen.h"
#include "presentation/gestion_depenses/controllers/gestion_depense_controller.h"
#include "presentation/gestion_depenses/gestion_depense_screen.h"
#include "presentation/gestion_fournisseur/controllers/fournisseur_controller.h"
#include "presentation/core/components/equipement_card.h"
#include "presentation/gestion_commandes/controllers/gestion_commande_controller.h"
#include "presentation/gestion_commandes/gestion_commande_screen.h"
#include "presentation/gestion_commandes/widgets/commande_card.h"
#include "presentation/gestion_equipements/controllers/equipement_controller.h"
#include "presentation/gestion_equipements/gestion_equipement_screen.h"
#include "presentation/gestion_fournisseur/gestion_fournisseur_screen.h"

namespace zelvora {
namespace {

// What differs between the two pages.
struct ClientRowsPage {
  using Record = Client;
  using Screen = GestionClientScreen;
  static constexpr const char* kRoute = "/clients";
  static const QStringList& searched() {
    static const QStringList names{QStringLiteral("nomComplet"), QStringLiteral("email")};
    return names;
  }
  static Client make(std::optional<std::string> name, std::optional<std::string> second) {
    return Client{.nomComplet = std::move(name), .email = std::move(second)};
  }
  static std::string nameOf(const Client& c) { return c.nomComplet.value_or("-"); }
  static std::vector<Client> whole() { return test::runTask(ClientServices().findAllClients()); }
};

struct SupplierRowsPage {
  using Record = Fourniseur;
  using Screen = GestionFournisseurScreen;
  static constexpr const char* kRoute = "/fournisseur";
  static const QStringList& searched() {
    static const QStringList names{QStringLiteral("nom"), QStringLiteral("adresse")};
    return names;
  }
  static Fourniseur make(std::optional<std::string> name, std::optional<std::string> second) {
    return Fourniseur{.nom = std::move(name), .adresse = std::move(second)};
  }
  static std::string nameOf(const Fourniseur& f) { return f.nom.value_or("-"); }
  static std::vector<Fourniseur> whole() {
    return test::runTask(FourniseurServices().findAllFourniseurs());
  }
};

// The expenses of the period "Depuis le debut", the page's first.
struct ExpenseRowsPage {
  using Record = Depense;
  using Screen = GestionDepenseScreen;
  static constexpr const char* kRoute = "/depenses";
  static const QStringList& searched() {
    static const QStringList names{QStringLiteral("label"), QStringLiteral("commentaire")};
    return names;
  }
  static Depense make(std::optional<std::string> name, std::optional<std::string> second) {
    return Depense{.label = std::move(name), .commentaire = std::move(second)};
  }
  static std::string nameOf(const Depense& d) { return d.label.value_or("-"); }
  static std::vector<Depense> whole() {
    const DateTime now = Clock::now();
    return test::runTask(DepenseServices().findAllDepensesByCreateDateBetween(
        DepenseController::periodStart(4, now), now));
  }
};

// The products, searched in their name, codes and description; services
// are another kind of the same collection.
struct ProductRowsPage {
  using Record = Equipement;
  using Screen = GestionEquipementScreen;
  static constexpr const char* kRoute = "/equipements";
  static constexpr bool kKeepsPlace = true;  // a changed row stays where it is
  static const QStringList& searched() {
    static const QStringList names{QStringLiteral("name"), QStringLiteral("codeBar"),
                                   QStringLiteral("codeNPIU"), QStringLiteral("description")};
    return names;
  }
  static Equipement make(std::optional<std::string> name, std::optional<std::string> second) {
    return Equipement{.name = std::move(name),
                      .description = std::move(second),
                      .equipementType = EquipementType::PRODUIT};
  }
  static void otherKind(Equipement& e) { e.equipementType = EquipementType::SERVICE; }
  static std::string nameOf(const Equipement& e) { return e.name.value_or("-"); }
  static std::vector<Equipement> whole() {
    return test::runTask(EquipementServices().findAllEquipements());
  }
};

// The orders in progress, the page's first status; no search field.
struct OrderRowsPage {
  using Record = Commande;
  using Screen = GestionCommandeScreen;
  static constexpr const char* kRoute = "/commandes";
  static const QStringList& searched() {
    static const QStringList none;
    return none;
  }
  static Commande make(std::optional<std::string> name, std::optional<std::string> second) {
    Commande c;
    c.fourniseurAccount = std::make_shared<FourniseurEmbedded>();
    c.fourniseurAccount->nom = std::move(name);
    c.fourniseurAccount->adresse = std::move(second);
    c.commandeStatus = CommandeStatus::EN_COURS;
    return c;
  }
  static void otherKind(Commande& c) { c.commandeStatus = CommandeStatus::LIVRE; }
  static std::string nameOf(const Commande& c) {
    return c.fourniseurAccount ? c.fourniseurAccount->nom.value_or("-") : "-";
  }
  static std::vector<Commande> whole() {
    return test::runTask(CommandeServices().findAllCommandesByStatus(CommandeStatus::EN_COURS));
  }
};

class RowsOnDemandTest : public test::ContactsFixture {
 protected:
  template <class Page>
  using R = typename Page::Record;

  // Stores a record as a pull would: the fields as given, no stamps.
  template <class Page>
  void put(std::int64_t id, std::optional<std::string> name, std::optional<std::string> second,
           int updatedSecond, bool deleted = false, std::int64_t structure = kStructureId,
           bool otherKind = false) {
    R<Page> r = Page::make(std::move(name), std::move(second));
    r.id = id;
    r.structureId = structure;
    r.createAt = DateTime::utc(2026, 1, 1);
    r.updateAt = DateTime::utc(2026, 1, 1).addSeconds(updatedSecond);
    if (deleted) r.deleteAt = r.updateAt;
    if constexpr (requires { Page::otherKind(r); }) {
      if (otherKind) Page::otherKind(r);
    }
    db->write([&](objectdb::WriteTxn& txn) { db->collection<R<Page>>().put(txn, r); });
  }

  // Pages that keep a changed row in its place are compared by their rows.
  template <class Page>
  static std::vector<std::string> inPageOrder(std::vector<std::string> names) {
    if constexpr (requires { Page::kKeepsPlace; }) std::sort(names.begin(), names.end());
    return names;
  }

  template <class Page>
  std::vector<std::string> shown() {
    std::vector<std::string> names;
    QAbstractItemModel* model = screen<typename Page::Screen>()->page()->listView()->model();
    for (int row = 0; row < model->rowCount(); ++row) {
      names.push_back(Page::nameOf(*RecordListModel::recordAt<R<Page>>(model->index(row, 0))));
    }
    return names;
  }

  // What the page showed when it loaded whole records: the list query's
  // records in a model, newest change first, searched in the same columns.
  template <class Page>
  std::vector<std::string> wholeRecordsShow(const QString& search) {
    std::unique_ptr<RecordListModel> model{makeRecordListModel<R<Page>>(nullptr)};
    model->setRecords(Page::whole());
    RecordListFilter filter(model.get());
    filter.setSearchColumns(Page::searched());
    filter.sortBy(QStringLiteral("updateAt"), Qt::DescendingOrder);
    filter.setSearchText(search);
    std::vector<std::string> names;
    for (int row = 0; row < filter.rowCount(); ++row) {
      names.push_back(Page::nameOf(*RecordListModel::recordAt<R<Page>>(filter.index(row, 0))));
    }
    return names;
  }

  template <class Page>
  void search(const QString& text) {
    if (Page::searched().isEmpty()) return;  // no search field
    QLineEdit* field = screen<typename Page::Screen>()->page()->search()->lineEdit();
    field->clear();
    field->insert(text);  // as typed (keyClicks takes Latin-1 keys only)
  }

  template <class Page>
  void opensAsWholeRecordsDidAndFollowsTheStore() {
    put<Page>(1, "Awa Ndiaye", "awa@shop.cm", 10);
    put<Page>(2, "Binta", "BINTA@Shop.cm", 20);
    put<Page>(3, "Carine", "gone@shop.cm", 30, /*deleted=*/true);
    put<Page>(4, "Dany", "elsewhere@shop.cm", 40, false, kStructureId + 1);
    put<Page>(5, "Eto", "", 50);  // Eto and Fadi changed at the same time
    put<Page>(6, "Fadi", std::nullopt, 50);
    put<Page>(7, std::nullopt, "nameless@shop.cm", 5);
    put<Page>(8, "Ndi\xC3\xA9 \xC3\x89lise", "elise@shop.cm", 15);
    // Another kind of record where the page has one (deleted where not).
    constexpr bool kOtherKind = requires(R<Page> r) { Page::otherKind(r); };
    put<Page>(10, "Hawa", "hawa@shop.cm", 45, !kOtherKind, kStructureId, /*otherKind=*/true);
    openPage(Page::kRoute);
    ASSERT_NE(screen<typename Page::Screen>(), nullptr);

    const struct {
      const char* text;
      std::vector<std::string> names;
    } cases[] = {
        {"", {"Eto", "Fadi", "Binta", "Ndi\xC3\xA9 \xC3\x89lise", "Awa Ndiaye", "-"}},
        {"NDI", {"Ndi\xC3\xA9 \xC3\x89lise", "Awa Ndiaye"}},
        {"shop", {"Binta", "Ndi\xC3\xA9 \xC3\x89lise", "Awa Ndiaye", "-"}},
        {"\xC3\xA9lise", {"Ndi\xC3\xA9 \xC3\x89lise"}},
        {"dany", {}},    // another structure
        {"hawa", {}},    // another kind of record (when the page has one)
        {"carine", {}},  // deleted
        {"nameless", {"-"}},
    };
    for (const auto& c : cases) {
      if (Page::searched().isEmpty() && *c.text) continue;
      search<Page>(QString::fromUtf8(c.text));
      EXPECT_EQ(shown<Page>(), wholeRecordsShow<Page>(QString::fromUtf8(c.text))) << c.text;
      EXPECT_EQ(shown<Page>(), c.names) << c.text;
    }

    // The store's reports: a put joins (or changes its row), a deletion or a
    // move to another structure leaves, with the search in force.
    search<Page>(QStringLiteral("shop"));
    const struct {
      const char* step;
      std::function<void()> change;
      std::vector<std::string> names;
    } steps[] = {
        {"new", [&] { put<Page>(9, "Gael", "gael@shop.cm", 60); },
         {"Gael", "Binta", "Ndi\xC3\xA9 \xC3\x89lise", "Awa Ndiaye", "-"}},
        {"changed", [&] { put<Page>(1, "Awa Sow", "awa@shop.cm", 70); },
         {"Awa Sow", "Gael", "Binta", "Ndi\xC3\xA9 \xC3\x89lise", "-"}},
        {"no longer found", [&] { put<Page>(2, "Binta", "binta@mail.cm", 80); },
         {"Awa Sow", "Gael", "Ndi\xC3\xA9 \xC3\x89lise", "-"}},
        {"deleted", [&] { put<Page>(9, "Gael", "gael@shop.cm", 90, true); },
         {"Awa Sow", "Ndi\xC3\xA9 \xC3\x89lise", "-"}},
        {"moved away", [&] { put<Page>(8, "Elise", "elise@shop.cm", 95, false, 99); },
         {"Awa Sow", "-"}},
    };
    const QString searchedText =
        Page::searched().isEmpty() ? QString() : QStringLiteral("shop");
    for (const auto& s : steps) {
      s.change();
      idle();
      if (!searchedText.isEmpty()) {
        EXPECT_EQ(inPageOrder<Page>(shown<Page>()), inPageOrder<Page>(s.names)) << s.step;
      }
      EXPECT_EQ(inPageOrder<Page>(shown<Page>()),
                inPageOrder<Page>(wholeRecordsShow<Page>(searchedText)))
          << s.step;
    }
    if constexpr (kOtherKind) {
      // Turned into another kind: it leaves.
      put<Page>(1, "Awa Sow", "awa@shop.cm", 97, false, kStructureId, true);
      idle();
      EXPECT_EQ(inPageOrder<Page>(shown<Page>()),
                inPageOrder<Page>(wholeRecordsShow<Page>(searchedText)));
      put<Page>(1, "Awa Sow", "awa@shop.cm", 70);  // back as it was
      idle();
    }
    search<Page>(QString());
    EXPECT_EQ(inPageOrder<Page>(shown<Page>()),
              inPageOrder<Page>({"Binta", "Awa Sow", "Eto", "Fadi", "-"}));
    EXPECT_EQ(inPageOrder<Page>(shown<Page>()), inPageOrder<Page>(wholeRecordsShow<Page>(QString())));
  }
};

TEST_F(RowsOnDemandTest, ClientsOpenAsWholeRecordsDidAndFollowTheStore) {
  opensAsWholeRecordsDidAndFollowsTheStore<ClientRowsPage>();
}

TEST_F(RowsOnDemandTest, SuppliersOpenAsWholeRecordsDidAndFollowTheStore) {
  opensAsWholeRecordsDidAndFollowsTheStore<SupplierRowsPage>();
}

TEST_F(RowsOnDemandTest, ExpensesOpenAsWholeRecordsDidAndFollowTheStore) {
  opensAsWholeRecordsDidAndFollowsTheStore<ExpenseRowsPage>();
}

}  // namespace
}  // namespace zelvora

namespace zelvora {
namespace {

TEST_F(RowsOnDemandTest, ProductsOpenAsWholeRecordsDidAndFollowTheStore) {
  opensAsWholeRecordsDidAndFollowsTheStore<ProductRowsPage>();
}

TEST_F(RowsOnDemandTest, OrdersOpenAsWholeRecordsDidAndFollowTheStore) {
  opensAsWholeRecordsDidAndFollowsTheStore<OrderRowsPage>();
}

// A long list builds the records of the cards drawn only, and the category
// filter reads the category each row holds: it shows what a filter over the
// whole records shows, a product moved to another category through the store
// included.
TEST_F(RowsOnDemandTest, LongProductListBuildsOnlyTheCardsDrawnAndFiltersByCategory) {
  // A category's rows too are more than cards measured from their records.
  constexpr int kCount = 3 * (EquipementCard::kExactHeightsUpTo + 50);
  db->write([&](objectdb::WriteTxn& txn) {
    for (int i = 1; i <= kCount; ++i) {
      Equipement e = ProductRowsPage::make("P" + std::to_string(i), std::nullopt);
      e.id = i;
      e.structureId = kStructureId;
      e.categoryId = i % 3 == 0 ? std::optional<std::int64_t>(7) : std::nullopt;
      e.updateAt = DateTime::utc(2026, 1, 1).addSeconds(i);
      db->collection<Equipement>().put(txn, e);
    }
  });
  openPage(ProductRowsPage::kRoute);
  auto* page = screen<GestionEquipementScreen>();
  ASSERT_NE(page, nullptr);
  auto controller = ServiceLocator::instance().find<EquipementController>();
  ASSERT_NE(controller, nullptr);
  RecordListModel* all = controller->listEquipement;
  const auto atHand = [all] {
    int n = 0;
    for (int row = 0; row < all->rowCount(); ++row) {
      if (RecordListModel::peekAt<Equipement>(all->index(row, 0))) ++n;
    }
    return n;
  };
  ASSERT_EQ(all->rowCount(), kCount);
  test::settle();
  EXPECT_GT(atHand(), 0);
  EXPECT_LT(atHand(), 60) << "only the cards drawn";

  const auto inCategory = [&](std::int64_t category) {
    std::vector<std::string> names;
    for (const Equipement& e : ProductRowsPage::whole()) {
      if (e.categoryId == category) names.push_back(e.name.value_or("-"));
    }
    std::sort(names.begin(), names.end());
    return names;
  };
  const auto shownSorted = [&] {
    std::vector<std::string> names = shown<ProductRowsPage>();
    std::sort(names.begin(), names.end());
    return names;
  };
  controller->chooseCategory(Category{.id = 7, .titre = "Tissus"});
  test::settle();
  EXPECT_LT(atHand(), 60) << "the filter builds no record";
  EXPECT_EQ(page->page()->listView()->model()->rowCount(), kCount / 3);
  EXPECT_EQ(shownSorted(), inCategory(7));

  // Moved into and out of the category through the store.
  db->write([&](objectdb::WriteTxn& txn) {
    auto items = db->collection<Equipement>();
    Equipement in = *items.get(txn, 1);
    in.categoryId = 7;
    in.updateAt = DateTime::utc(2026, 2, 1);
    items.put(txn, in);
    Equipement out = *items.get(txn, 3);
    out.categoryId = 8;
    out.updateAt = DateTime::utc(2026, 2, 1);
    items.put(txn, out);
  });
  idle();
  controller->searchEquipement(QString());
  EXPECT_EQ(shownSorted(), inCategory(7));
}

// A long orders list lays its rows out without building their records.
TEST_F(RowsOnDemandTest, LongOrderListBuildsOnlyTheCardsDrawn) {
  constexpr int kCount = CommandeCard::kExactHeightsUpTo + 100;
  db->write([&](objectdb::WriteTxn& txn) {
    for (int i = 1; i <= kCount; ++i) {
      Commande c = OrderRowsPage::make("F" + std::to_string(i), std::nullopt);
      c.id = i;
      c.structureId = kStructureId;
      c.updateAt = DateTime::utc(2026, 1, 1).addSeconds(i);
      db->collection<Commande>().put(txn, c);
    }
  });
  openPage(OrderRowsPage::kRoute);
  ASSERT_NE(screen<GestionCommandeScreen>(), nullptr);
  auto controller = ServiceLocator::instance().find<GestionCommandeController>();
  ASSERT_NE(controller, nullptr);
  RecordListModel* all = controller->commandes;
  ASSERT_EQ(all->rowCount(), kCount);
  test::settle();
  int atHand = 0;
  for (int row = 0; row < all->rowCount(); ++row) {
    if (RecordListModel::peekAt<Commande>(all->index(row, 0))) ++atHand;
  }
  EXPECT_GT(atHand, 0);
  EXPECT_LT(atHand, 60) << "only the cards drawn";
}

}  // namespace
}  // namespace zelvora
