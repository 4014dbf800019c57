// The clients, suppliers and expenses pages open with rows built on demand:
// the shown rows, their order and a search's results are those of the whole
// records the pages loaded before, and the rows follow the store's reports.
#include <gtest/gtest.h>

#include "core/list/record_list_filter.h"
#include "core/clock.h"
#include "infrastructure/dal/services/client_services.h"
#include "infrastructure/dal/services/depense_services.h"
#include "infrastructure/dal/services/fourniseur_services.h"
#include "presentation/gestion_client/contacts_fixture.h"
#include "presentation/gestion_client/controllers/client_controller.h"
#include "presentation/gestion_client/gestion_client_screen.h"
#include "presentation/gestion_depenses/controllers/gestion_depense_controller.h"
#include "presentation/gestion_depenses/gestion_depense_screen.h"
#include "presentation/gestion_fournisseur/controllers/fournisseur_controller.h"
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

class RowsOnDemandTest : public test::ContactsFixture {
 protected:
  template <class Page>
  using R = typename Page::Record;

  // Stores a record as a pull would: the fields as given, no stamps.
  template <class Page>
  void put(std::int64_t id, std::optional<std::string> name, std::optional<std::string> second,
           int updatedSecond, bool deleted = false, std::int64_t structure = kStructureId) {
    R<Page> r = Page::make(std::move(name), std::move(second));
    r.id = id;
    r.structureId = structure;
    r.createAt = DateTime::utc(2026, 1, 1);
    r.updateAt = DateTime::utc(2026, 1, 1).addSeconds(updatedSecond);
    if (deleted) r.deleteAt = r.updateAt;
    db->write([&](objectdb::WriteTxn& txn) { db->collection<R<Page>>().put(txn, r); });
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
        {"carine", {}},  // deleted
        {"nameless", {"-"}},
    };
    for (const auto& c : cases) {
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
    for (const auto& s : steps) {
      s.change();
      idle();
      EXPECT_EQ(shown<Page>(), s.names) << s.step;
      EXPECT_EQ(shown<Page>(), wholeRecordsShow<Page>(QStringLiteral("shop"))) << s.step;
    }
    search<Page>(QString());
    EXPECT_EQ(shown<Page>(), (std::vector<std::string>{"Binta", "Awa Sow", "Eto", "Fadi", "-"}));
    EXPECT_EQ(shown<Page>(), wholeRecordsShow<Page>(QString()));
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
