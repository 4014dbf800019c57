// The record forms of the list pages edit a copy: "Modifier", a change, then
// the close button leaves the list row, the controller's edit holder and the
// store with the stored record (also once the page opens again); a save
// shows the change on the list and in the store.
#include <gtest/gtest.h>

#include <QListView>
#include <functional>

#include "infrastructure/dal/services/category_services.h"
#include "infrastructure/dal/services/client_services.h"
#include "infrastructure/dal/services/equipement_services.h"
#include "infrastructure/dal/services/fourniseur_services.h"
#include "infrastructure/dal/store_changes.h"
#include "presentation/core/components/client_card.h"
#include "presentation/core/components/client_card_add.h"
#include "presentation/core/components/equipement_card.h"
#include "presentation/core/components/fournisseur_card.h"
#include "presentation/core/components/fournisseur_card_add.h"
#include "presentation/core/components/user_account_card.h"
#include "presentation/core/components/user_account_card_add.h"
#include "presentation/gestion_categories/controllers/category_controller.h"
#include "presentation/gestion_categories/gestion_category_screen.h"
#include "presentation/gestion_categories/widgets/category_card_add.h"
#include "presentation/gestion_client/contacts_fixture.h"
#include "presentation/gestion_client/controllers/client_controller.h"
#include "presentation/gestion_client/gestion_client_screen.h"
#include "presentation/gestion_collaborateurs/controllers/user_account_controller.h"
#include "presentation/gestion_collaborateurs/gestion_user_account_screen.h"
#include "presentation/gestion_equipements/controllers/equipement_controller.h"
#include "presentation/gestion_equipements/gestion_equipement_screen.h"
#include "presentation/gestion_equipements/widgets/equipement_card_add.h"
#include "presentation/gestion_fournisseur/controllers/fournisseur_controller.h"
#include "presentation/gestion_fournisseur/gestion_fournisseur_screen.h"

namespace zelvora {
namespace {

class UnsavedFormsTest : public test::ContactsFixture {
 protected:
  // One page's form: how its record is stored and shown, and its name field.
  struct FormCase {
    const char* name;
    std::string route;
    std::function<std::int64_t()> seed;  // a stored record named "Stored"
    std::function<void(std::int64_t id)> edit;  // "Modifier" on its card
    std::function<QWidget*()> form;             // the form of the open form page
    std::function<XTextFieldText*()> field;     // its name field
    std::function<QAbstractButton*()> save;
    std::function<std::string(std::int64_t id)> listed;  // in the controller's list
    std::function<std::string()> held;                   // in the edit holder
    std::function<std::string(std::int64_t id)> stored;
  };

  template <class S>
  S* page() const {
    return screen<S>();
  }
  template <class C>
  static std::shared_ptr<C> find() {
    return ServiceLocator::instance().find<C>();
  }

  // The shown row of record `id` in `view`; -1 when none shows it.
  template <class R>
  static int rowOf(const QListView* view, std::int64_t id) {
    const QAbstractItemModel* shown = view->model();
    for (int r = 0; r < shown->rowCount(); ++r) {
      const R* record = RecordListModel::recordAt<R>(shown->index(r, 0));
      if (record && record->id == id) return r;
    }
    return -1;
  }
  // A field of record `id` in the list model `rows` ("-" when it has no row).
  template <class R, class F>
  static std::string listedIn(RecordListModel* rows, std::int64_t id, F field) {
    const int row = rows->rowOfId(id);
    if (row < 0) return "-";
    return field(*RecordListModel::recordAt<R>(rows->index(row, 0)));
  }

  std::vector<FormCase> cases() {
    std::vector<FormCase> all;
    all.push_back(
        {.name = "product",
         .route = "/equipements",
         .seed =
             [this] {
               Equipement e{.structureId = kStructureId, .name = "Stored", .qteInitial = 5,
                            .qteRestante = 5, .prix = 100,
                            .equipementType = EquipementType::PRODUIT};
               EquipementServices services;
               return test::runTask(services.saveProduit(e));
             },
         .edit =
             [this](std::int64_t id) {
               auto* s = page<GestionEquipementScreen>();
               s->trigger("edit", rowOf<Equipement>(s->list(), id));
             },
         .form = [this]() -> QWidget* { return page<AddEquipementScreen>()->form(); },
         .field = [this] { return page<AddEquipementScreen>()->form()->nameField(); },
         .save = [this] { return page<AddEquipementScreen>()->form()->saveButton(); },
         .listed =
             [](std::int64_t id) {
               return listedIn<Equipement>(find<EquipementController>()->listEquipement, id,
                                           [](const Equipement& e) { return e.name.value_or(""); });
             },
         .held = [] { return find<EquipementController>()->equipementEdit->value()->name.value_or(""); },
         .stored = [this](std::int64_t id) {
           return db->collection<Equipement>().get(id)->name.value_or("");
         }});
    all.push_back(
        {.name = "client",
         .route = "/clients",
         .seed =
             [this] {
               Client c{.structureId = kStructureId, .nomComplet = "Stored",
                        .telephone = "690000001"};
               ClientServices services;
               return test::runTask(services.insertClient(c));
             },
         .edit =
             [this](std::int64_t id) {
               auto* s = page<GestionClientScreen>();
               s->trigger("edit", rowOf<Client>(s->list(), id));
             },
         .form = [this]() -> QWidget* { return page<AddClientScreen>()->form(); },
         .field = [this] { return page<AddClientScreen>()->form()->field("nomComplet"); },
         .save = [this] { return page<AddClientScreen>()->form()->saveButton(); },
         .listed =
             [](std::int64_t id) {
               return listedIn<Client>(find<ClientController>()->listClient, id,
                                       [](const Client& c) { return c.nomComplet.value_or(""); });
             },
         .held = [] { return find<ClientController>()->clientEdit->value()->nomComplet.value_or(""); },
         .stored = [this](std::int64_t id) {
           return db->collection<Client>().get(id)->nomComplet.value_or("");
         }});
    all.push_back(
        {.name = "supplier",
         .route = "/fournisseur",
         .seed =
             [this] {
               Fourniseur f{.phone = "690000002", .structureId = kStructureId, .nom = "Stored",
                            .adresse = "Akwa"};
               FourniseurServices services;
               return test::runTask(services.insertFourniseur(f));
             },
         .edit =
             [this](std::int64_t id) {
               auto* s = page<GestionFournisseurScreen>();
               s->trigger("edit", rowOf<Fourniseur>(s->list(), id));
             },
         .form = [this]() -> QWidget* { return page<AddFournisseurScreen>()->form(); },
         .field = [this] { return page<AddFournisseurScreen>()->form()->field("nom"); },
         .save = [this] { return page<AddFournisseurScreen>()->form()->saveButton(); },
         .listed =
             [](std::int64_t id) {
               return listedIn<Fourniseur>(find<FournisseurController>()->listFournisseur, id,
                                           [](const Fourniseur& f) { return f.nom.value_or(""); });
             },
         .held = [] { return find<FournisseurController>()->fournisseurEdit->value()->nom.value_or(""); },
         .stored = [this](std::int64_t id) {
           return db->collection<Fourniseur>().get(id)->nom.value_or("");
         }});
    all.push_back(
        {.name = "category",
         .route = "/category",
         .seed =
             [this] {
               Category c{.structureId = kStructureId, .titre = "Stored",
                          .categoryType = CategoryType::PRODUIT};
               CategoryServices services;
               return test::runTask(services.insertCategory(c));
             },
         .edit =
             [this](std::int64_t id) {
               auto* s = page<GestionCategoryScreen>();
               s->trigger("edit", rowOf<Category>(s->listView(), id));
             },
         .form = [this]() -> QWidget* { return page<AddCategoryProduitScreen>()->form(); },
         .field = [this] { return page<AddCategoryProduitScreen>()->form()->field("titre"); },
         .save = [this] { return page<AddCategoryProduitScreen>()->form()->saveButton(); },
         .listed =
             [](std::int64_t id) {
               return listedIn<Category>(find<CategoryController>()->listCategoryProduit, id,
                                         [](const Category& c) { return c.titre.value_or(""); });
             },
         .held = [] { return find<CategoryController>()->categoryEdit->value()->titre.value_or(""); },
         .stored = [this](std::int64_t id) {
           return db->collection<Category>().get(id)->titre.value_or("");
         }});
    all.push_back(
        {.name = "collaborator",
         .route = "/employers",
         .seed =
             [this] {
               UserAccount a{.id = 7, .apiObjetId = kAccount, .phone = "690000003",
                                   .structureId = kStructureId, .firstName = "Stored",
                                   .lastName = "Ndiaye", .role = UserRole::EMPLOYER,
                                   .updateAt = Clock::now(), .enabled = true};
               db->collection<UserAccount>().put(a);
               return std::int64_t{7};
             },
         .edit =
             [this](std::int64_t id) {
               auto* s = page<GestionUserAccountScreen>();
               s->trigger("edit", rowOf<UserAccount>(s->list(), id));
             },
         .form = [this]() -> QWidget* { return page<AddUserAccountScreen>()->form(); },
         .field = [this] { return page<AddUserAccountScreen>()->form()->field("firstName"); },
         .save = [this] { return page<AddUserAccountScreen>()->form()->saveButton(); },
         .listed =
             [](std::int64_t id) {
               return listedIn<UserAccount>(find<UserAccountController>()->listUserAccount, id,
                                            [](const UserAccount& a) { return a.firstName.value_or(""); });
             },
         .held = [] { return find<UserAccountController>()->userAccountEdit->value()->firstName.value_or(""); },
         .stored = [this](std::int64_t id) {
           return db->collection<UserAccount>().get(id)->firstName.value_or("");
         }});
    return all;
  }

  void closeFormPage() {
    QWidget* close = router->currentScreen()->findChild<QWidget*>(QStringLiteral("close"));
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    idle();
  }
  static void flush() {
    if (auto changes = StoreChanges::shared()) changes->flush();
  }
};

TEST_F(UnsavedFormsTest, AFormClosedWithoutSavingLeavesTheStoredRecordAndASaveShowsAtOnce) {
  for (const FormCase& c : cases()) {
    SCOPED_TRACE(c.name);
    const std::int64_t id = c.seed();
    ASSERT_GT(id, 0);
    openPage(c.route);
    ASSERT_EQ(c.listed(id), "Stored");

    c.edit(id);
    ASSERT_EQ(router->currentRoute().substr(0, c.route.size()), c.route);
    ASSERT_NE(c.form(), nullptr);
    ASSERT_EQ(c.field()->text(), "Stored");
    type(c.field(), "Typed");
    closeFormPage();
    ASSERT_EQ(router->routes(), std::vector<std::string>{c.route});
    EXPECT_EQ(c.listed(id), "Stored");
    EXPECT_EQ(c.held(), "Stored");
    EXPECT_EQ(c.stored(id), "Stored");

    // The list page opened again, and the form on it.
    openPage(c.route);
    EXPECT_EQ(c.listed(id), "Stored");
    c.edit(id);
    ASSERT_NE(c.form(), nullptr);
    EXPECT_EQ(c.field()->text(), "Stored");

    type(c.field(), "Saved");
    click(c.save());
    ASSERT_TRUE(saved());
    EXPECT_EQ(toast().substr(0, 7), "success");
    flush();
    EXPECT_EQ(c.listed(id), "Saved");
    EXPECT_EQ(c.stored(id), "Saved");
    ToastQueue::instance().clear();
    idle();
  }
}

}  // namespace
}  // namespace zelvora
