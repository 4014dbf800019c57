// The record forms of the list pages edit a copy: "Modifier", a change, then
// the close button leaves the list row, the controller's edit holder and the
// store with the stored record (also once the page opens again); a save
// shows the change on the list and in the store. The side forms keep what is
// typed through whatever else the page lives through.
#include <gtest/gtest.h>

#include <QListView>
#include <functional>

#include "core/record/record_ops.h"
#include "domain/core/interfaces/synchronisation_smart_repository.h"
#include "infrastructure/dal/services/category_services.h"
#include "infrastructure/dal/services/client_services.h"
#include "infrastructure/dal/services/equipement_services.h"
#include "infrastructure/dal/services/fourniseur_services.h"
#include "infrastructure/dal/store_changes.h"
#include "presentation/core/components/client_card.h"
#include "presentation/core/components/client_card_add.h"
#include "presentation/core/components/depense_card.h"
#include "presentation/core/components/depense_card_add.h"
#include "presentation/core/components/equipement_card.h"
#include "presentation/core/components/fournisseur_card.h"
#include "presentation/core/components/fournisseur_card_add.h"
#include "presentation/core/components/user_account_card.h"
#include "presentation/core/components/user_account_card_add.h"
#include "presentation/core/popover.h"
#include "presentation/core/select_user_account.h"
#include "presentation/gestion_categories/controllers/category_controller.h"
#include "presentation/gestion_categories/gestion_category_screen.h"
#include "presentation/gestion_categories/widgets/category_card_add.h"
#include "presentation/gestion_client/contacts_fixture.h"
#include "presentation/gestion_client/controllers/client_controller.h"
#include "presentation/gestion_client/gestion_client_screen.h"
#include "presentation/gestion_collaborateurs/controllers/user_account_controller.h"
#include "presentation/gestion_collaborateurs/gestion_user_account_screen.h"
#include "presentation/gestion_depenses/controllers/gestion_depense_controller.h"
#include "presentation/gestion_depenses/gestion_depense_screen.h"
#include "presentation/gestion_equipements/controllers/equipement_controller.h"
#include "presentation/gestion_equipements/gestion_equipement_screen.h"
#include "presentation/gestion_equipements/widgets/equipement_card_add.h"
#include "presentation/gestion_fournisseur/controllers/fournisseur_controller.h"
#include "presentation/gestion_fournisseur/gestion_fournisseur_screen.h"

namespace zelvora {
namespace {

// Runs the same steps over several pages by means of a table of functions. The functions look up
// the screen, form and controller again at each call and keep no pointer, because the test closes
// pages and opens them again, and a widget kept from an earlier page would be gone.
class UnsavedFormsTest : public test::ContactsFixture {
 protected:
  // One page's form: how its record is stored and shown, and its name field.
  struct FormCase {
    // Goes into the trace of each check, so that a failure inside the shared loop tells which page
    // it came from.
    const char* name;
    std::string route;
    std::function<std::int64_t()> seed;  // a stored record named "Stored"
    std::function<void(std::int64_t id)> edit;  // "Modifier" on its card
    std::function<QWidget*()> form;             // the form of the open form page
    std::function<XTextFieldText*()> field;     // its name field
    std::function<QAbstractButton*()> save;
    // This and the next two read the same name from three places: the row in the controller's
    // list, the record in its edit holder, and the store. A form that wrote through to a shared
    // record would show up in one of them even if the others still looked right.
    std::function<std::string(std::int64_t id)> listed;  // in the controller's list
    std::function<std::string()> held;                   // in the edit holder
    std::function<std::string(std::int64_t id)> stored;
  };

  // The callers use the result without a null check, so the page has to be open by the time one of
  // the table's functions runs.
  template <class S>
  S* page() const {
    return screen<S>();
  }
  // Asks the locator on each call, so the result is the controller registered now and not one
  // remembered from a page that has since been closed.
  template <class C>
  static std::shared_ptr<C> find() {
    return ServiceLocator::instance().find<C>();
  }

  // The shown row of record `id` in `view`; -1 when none shows it.
  template <class R>
  static int rowOf(const QListView* view, std::int64_t id) {
    // Rows are counted in the model the view shows, because that is the row number trigger() is
    // given. It need not be the row of the controller's list, which listedIn() looks up by id for
    // itself.
    const QAbstractItemModel* shown = view->model();
    for (int r = 0; r < shown->rowCount(); ++r) {
      // Null when the row holds no record of this type; such a row is passed over.
      const R* record = RecordListModel::recordAt<R>(shown->index(r, 0));
      if (record && record->id == id) return r;
    }
    return -1;
  }
  // A field of record `id` in the list model `rows` ("-" when it has no row).
  template <class R, class F>
  static std::string listedIn(RecordListModel* rows, std::int64_t id, F field) {
    const int row = rows->rowOfId(id);
    // "-" keeps a missing row apart from a row whose name is empty, which the field functions give
    // as "".
    if (row < 0) return "-";
    return field(*RecordListModel::recordAt<R>(rows->index(row, 0)));
  }

  // Builds one entry per page. Four of the seeds go through the page's service and give back the
  // id it returns; the collaborator is written to the store with an id of its own. The entries
  // differ in types and field names only, so a new page can join the test by filling in the same
  // functions.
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
               // The service is a local of the lambda. runTask() drives the task to its end before
               // returning, so the service is still alive for as long as the task uses it.
               EquipementServices services;
               return test::runTask(services.saveProduit(e));
             },
         .edit =
             [this](std::int64_t id) {
               // The row is worked out at the moment of the click from the id, so it holds
               // whatever order the list is in. A record the view doesn't show would give row -1.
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
           // Goes straight through the result of get(), so the record has to be in the store. That
           // holds here because this test deletes nothing; the side form tests use storedName(),
           // which copes with a missing record.
           return db->collection<Equipement>().get(id)->name.value_or("");
         }});
    all.push_back(
        {.name = "client",
         .route = "/clients",
         .seed =
             [this] {
               // The name goes into nomComplet, the same member that the form field, the list, the
               // holder and the store are read by below.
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
               // For a supplier the name is `nom`. The other values stay as they are through the
               // whole test, since just that one field is typed into.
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
               // Stored as a PRODUIT category because listed() below reads listCategoryProduit,
               // the controller's list for that type.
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
               // Written to the store directly, so the record brings the id, the account, the
               // structure and the update time itself. Seeding it again would replace record 7 and
               // not add a second one.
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

  // Finds the button by its object name anywhere under the current screen. If it isn't there, the
  // failed ASSERT ends this helper but not the test; the check of the routes that follows the call
  // then stops the test, as the form page is still on top.
  void closeFormPage() {
    QWidget* close = router->currentScreen()->findChild<QWidget*>(QStringLiteral("close"));
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    idle();
  }
  static void flush() {
    // Hands on store changes that are still waiting, so a list can be read right after a write.
    // With no shared instance there is nothing to wait for.
    if (auto changes = StoreChanges::shared()) changes->flush();
  }
};

// Each page goes through two rounds on one record. The first types and closes, and must leave no
// trace in the list, the holder or the store. The second types and saves, and must reach the list
// and the store. The name tells the stages apart: "Stored" is the seed, "Typed" the dropped
// change, "Saved" the kept one.
TEST_F(UnsavedFormsTest, AFormClosedWithoutSavingLeavesTheStoredRecordAndASaveShowsAtOnce) {
  for (const FormCase& c : cases()) {
    SCOPED_TRACE(c.name);
    const std::int64_t id = c.seed();
    ASSERT_GT(id, 0);
    openPage(c.route);
    // Makes sure the list starts from the seeded record. Without it, finding "Stored" after the
    // form is closed would say little.
    ASSERT_EQ(c.listed(id), "Stored");

    c.edit(id);
    // Only the start of the route is compared, as a form's route extends that of its list. For
    // "/clients" that is the first 8 characters, so "/clients/create" would pass.
    ASSERT_EQ(router->currentRoute().substr(0, c.route.size()), c.route);
    ASSERT_NE(c.form(), nullptr);
    // The form has to open on the stored values, otherwise the typing below would not be a change
    // to this record.
    ASSERT_EQ(c.field()->text(), "Stored");
    type(c.field(), "Typed");
    closeFormPage();
    // Closing has to take the form's route off and leave the list page alone on the stack.
    ASSERT_EQ(router->routes(), std::vector<std::string>{c.route});
    EXPECT_EQ(c.listed(id), "Stored");
    // The holder is read after the form has closed. It would say "Typed" here if the form had
    // edited the held record and not a copy of it.
    EXPECT_EQ(c.held(), "Stored");
    EXPECT_EQ(c.stored(id), "Stored");

    // The list page opened again, and the form on it.
    openPage(c.route);
    EXPECT_EQ(c.listed(id), "Stored");
    c.edit(id);
    ASSERT_NE(c.form(), nullptr);
    // Opening the form anew must start from the store again; the text dropped in the first round
    // may not come back.
    EXPECT_EQ(c.field()->text(), "Stored");

    type(c.field(), "Saved");
    click(c.save());
    // Fatal, because the checks that follow read the outcome of the save.
    ASSERT_TRUE(saved());
    // Takes the first 7 characters, the length of "success", so the kind of toast is checked and
    // its wording is left free.
    EXPECT_EQ(toast().substr(0, 7), "success");
    // Has to come before the list is read, so that the change the save made in the store has been
    // passed on to it.
    flush();
    EXPECT_EQ(c.listed(id), "Saved");
    EXPECT_EQ(c.stored(id), "Saved");
    // Takes this toast away, so that the next page's toast() can't answer with the success of this
    // one.
    ToastQueue::instance().clear();
    idle();
  }
}


// A list page's side form, and what the page lives through beside it.
struct SideCase {
  // Names the page in failure messages. As in FormCase, the functions below look the widgets up
  // again at each call, so they also work on a page that was rebuilt in between.
  const char* name;
  std::string route;
  std::function<std::int64_t(const char* name)> seed;  // a stored record of that name
  std::function<void(std::int64_t id)> remove;         // its card's delete, confirmed
  std::function<void()> reload;                        // the page's list loaded again
  // A record of that name and id stored by a pull of the collection.
  std::function<void(std::int64_t id, const char* name)> synced;
  // The form beside the list, on the same page. It is not opened by a click, so it has to be there
  // as soon as the page is.
  std::function<QWidget*()> form;
  std::function<void()> fill;                  // types "Typed" and a second value
  std::function<std::string()> shown;          // the two fields' texts
  // Read from the record behind the form, while shown() reads the widgets. Both are compared after
  // each event, since a form could keep its text while its record was replaced, and the save would
  // then lose what was typed.
  std::function<std::string()> held;           // the same values in the form's record
  std::function<QAbstractButton*()> save;
  std::function<std::string(std::int64_t id)> listed;  // "-" when not in the list
  std::function<std::string(std::int64_t id)> stored;  // "-" when not stored
  // Searches by name because the id of a newly saved record is not known to the test.
  std::function<bool()> typedStored;                   // a stored record named "Typed"
  std::string typed;                                   // what shown() and held() give
};

class SideFormsTest : public UnsavedFormsTest {
 protected:
  void SetUp() override {
    UnsavedFormsTest::SetUp();
    // A manager put in the store before a page is opened, so there is at least one account besides
    // those that the cases seed.
    UserAccount awa{.id = kUserId, .apiObjetId = kAccount, .phone = "690000000",
                    .structureId = kStructureId, .firstName = "Awa", .lastName = "Ndiaye",
                    .role = UserRole::MANAGER, .updateAt = Clock::now(), .enabled = true};
    db->collection<UserAccount>().put(awa);
  }

  // Tries the current screen itself first, then looks inside it, for pages that sit within a
  // frame. Null when there is no current screen or it holds no S; the callers don't check for
  // that, so the page must be open.
  template <class S>
  S* shownScreen() const {
    if (S* s = screen<S>()) return s;
    return router->currentScreen() ? router->currentScreen()->findChild<S*>() : nullptr;
  }
  // Runs the controller's onReady() again and lets the page settle. The page is not opened again,
  // so the side form stays the same widget and any loss of its text comes from the loading.
  template <class C>
  void reload() {
    test::runTask(find<C>()->onReady());
    idle();
  }
  // A record that only the backend has, then the collection's sync step.
  template <class R>
  void pulled(const char* collection, const R& record) {
    // The order matters. The record is put on the backend alone, the sync step for the class
    // brings it into the store, flush() passes the store change on, and idle() lets the page
    // react. The backend collection has a name of its own, such as "clients", while the sync step
    // goes by the class name.
    backend.putRecord(collection, record::toJson(record));
    test::runTask(synchroniser->syncEveryStored(R::kClassName));
    flush();
    idle();
  }
  // "Supprimer" on the card of record `id`, then "Continuer".
  template <class R, class S>
  void removeCard(S* s, QListView* view, std::int64_t id) {
    // Works from the row the view shows now, so the page must already list the record. If no
    // confirmation opens, the ASSERT ends this helper alone, and the test then fails while it
    // waits for the record to go.
    s->trigger("delete", rowOf<R>(view, id));
    ASSERT_NE(popoverButton("continue"), nullptr);
    click(popoverButton("continue"));
  }
  // Gives "-" both when the record is gone and when it is still stored with deleteAt set, so a
  // delete that merely marks the record counts as a delete. A stored record without a name gives
  // "" instead.
  template <class R>
  std::string storedName(std::int64_t id, std::optional<std::string> R::*member) const {
    const std::optional<R> r = db->collection<R>().get(id);
    return r && !r->deleteAt ? ((*r).*member).value_or("") : "-";
  }
  // Records marked as deleted are passed over, as in storedName(), so a match is a record that is
  // still in use.
  template <class R>
  bool anyStored(std::optional<std::string> R::*member, const std::string& name) const {
    for (const R& r : db->collection<R>().getAll()) {
      if ((r.*member).value_or("") == name && !r.deleteAt) return true;
    }
    return false;
  }
  // Joins the two texts with a bar, for example "Typed|7". One comparison then covers both fields,
  // and a failure prints both values.
  static std::string texts(XTextFieldText* a, XTextFieldText* b) {
    return a->text().toStdString() + "|" + b->text().toStdString();
  }
  // Writes the record's values in the form that texts() uses, so both can be compared with the
  // same expected text. A missing first value counts as empty.
  static std::string pair(const std::optional<std::string>& a, const std::string& b) {
    return a.value_or("") + "|" + b;
  }

  // Builds one entry for each page that has a side form. The seeds are called twice per page, with
  // "Stored" for the record that must survive and "Gone" for the one to be deleted, so two calls
  // have to give two different ids.
  std::vector<SideCase> sideCases() {
    std::vector<SideCase> all;
    all.push_back(
        {.name = "product",
         .route = "/equipements",
         .seed =
             [this](const char* name) {
               // The name comes from the caller; the rest is the same for both records, so they
               // differ by name and by the id that saving gives them.
               Equipement e{.structureId = kStructureId, .name = name, .qteInitial = 5,
                            .qteRestante = 5, .prix = 100,
                            .equipementType = EquipementType::PRODUIT};
               EquipementServices services;
               return test::runTask(services.saveProduit(e));
             },
         .remove =
             [this](std::int64_t id) {
               // The screen is passed on with its list, because removeCard() triggers the action
               // on the screen but takes the row from the view.
               auto* s = shownScreen<GestionEquipementScreen>();
               removeCard<Equipement>(s, s->list(), id);
             },
         .reload = [this] { reload<EquipementController>(); },
         .synced =
             [this](std::int64_t id, const char* name) {
               // The quantities and the price differ from those of the seed and from what fill()
               // types, so a synced record that got into the form would be seen.
               pulled("equipements", Equipement{.id = id, .apiObjetId = kAccount,
                                                .structureId = kStructureId, .name = name,
                                                .qteInitial = 3, .qteRestante = 3, .prix = 50,
                                                .equipementType = EquipementType::PRODUIT,
                                                .updateAt = Clock::now()});
             },
         .form = [this]() -> QWidget* { return shownScreen<GestionEquipementScreen>()->sideForm(); },
         .fill =
             [this] {
               EquipementCardAdd* f = shownScreen<GestionEquipementScreen>()->sideForm();
               type(f->nameField(), "Typed");
               type(f->qteInitialField(), "7");
               // The price is filled in for the save; shown() and held() compare the name and the
               // quantity.
               type(f->prixField(), "250");
             },
         .shown =
             [this] {
               EquipementCardAdd* f = shownScreen<GestionEquipementScreen>()->sideForm();
               return texts(f->nameField(), f->qteInitialField());
             },
         .held =
             [this] {
               const Equipement& e = *shownScreen<GestionEquipementScreen>()->sideForm()->equipement();
               // The quantity is a number in the record and text in the field. A 7 becomes "7" and
               // gives "Typed|7", while a quantity that never reached the record would read
               // "Typed|0".
               return pair(e.name, std::to_string(e.qteInitial.value_or(0)));
             },
         .save = [this] { return shownScreen<GestionEquipementScreen>()->sideForm()->saveButton(); },
         .listed =
             [](std::int64_t id) {
               return listedIn<Equipement>(find<EquipementController>()->listEquipement, id,
                                           [](const Equipement& e) { return e.name.value_or(""); });
             },
         .stored = [this](std::int64_t id) { return storedName<Equipement>(id, &Equipement::name); },
         .typedStored = [this] { return anyStored<Equipement>(&Equipement::name, "Typed"); },
         .typed = "Typed|7"});
    all.push_back(
        {.name = "client",
         .route = "/clients",
         .seed =
             [this](const char* name) {
               // The telephone is the second value compared on this page. The seed's number, the
               // synced one and the typed one all differ, so a wrong record in the form can be
               // told by it.
               Client c{.structureId = kStructureId, .nomComplet = name, .telephone = "690000001"};
               ClientServices services;
               return test::runTask(services.insertClient(c));
             },
         .remove =
             [this](std::int64_t id) {
               auto* s = shownScreen<GestionClientScreen>();
               removeCard<Client>(s, s->list(), id);
             },
         .reload = [this] { reload<ClientController>(); },
         .synced =
             [this](std::int64_t id, const char* name) {
               pulled("clients", Client{.id = id, .apiObjetId = kAccount, .structureId = kStructureId,
                                        .nomComplet = name, .telephone = "690000002",
                                        .updateAt = Clock::now()});
             },
         .form = [this]() -> QWidget* { return shownScreen<GestionClientScreen>()->sideForm(); },
         .fill =
             [this] {
               ClientCardAdd* f = shownScreen<GestionClientScreen>()->sideForm();
               type(f->field("nomComplet"), "Typed");
               // Ends up in both shown() and held() as "Typed|699000111".
               type(f->field("telephone"), "699000111");
             },
         .shown =
             [this] {
               ClientCardAdd* f = shownScreen<GestionClientScreen>()->sideForm();
               return texts(f->field("nomComplet"), f->field("telephone"));
             },
         .held =
             [this] {
               const Client& c = *shownScreen<GestionClientScreen>()->sideForm()->client();
               // The telephone is text already and needs no conversion; a missing one counts as
               // empty and so fails the comparison.
               return pair(c.nomComplet, c.telephone.value_or(""));
             },
         .save = [this] { return shownScreen<GestionClientScreen>()->sideForm()->saveButton(); },
         .listed =
             [](std::int64_t id) {
               return listedIn<Client>(find<ClientController>()->listClient, id,
                                       [](const Client& c) { return c.nomComplet.value_or(""); });
             },
         .stored = [this](std::int64_t id) { return storedName<Client>(id, &Client::nomComplet); },
         .typedStored = [this] { return anyStored<Client>(&Client::nomComplet, "Typed"); },
         .typed = "Typed|699000111"});
    all.push_back(
        {.name = "category",
         .route = "/category",
         .seed =
             [this](const char* name) {
               // Of type PRODUIT, as listed() below looks in the list of product categories. The
               // record synced later has the same type for the same reason.
               Category c{.structureId = kStructureId, .titre = name,
                          .categoryType = CategoryType::PRODUIT};
               CategoryServices services;
               return test::runTask(services.insertCategory(c));
             },
         .remove =
             [this](std::int64_t id) {
               auto* s = shownScreen<GestionCategoryScreen>();
               removeCard<Category>(s, s->listView(), id);
             },
         .reload = [this] { reload<CategoryController>(); },
         .synced =
             [this](std::int64_t id, const char* name) {
               pulled("categories", Category{.id = id, .apiObjetId = kAccount,
                                             .structureId = kStructureId, .titre = name,
                                             .qteItem = 0, .maxItem = 5,
                                             .categoryType = CategoryType::PRODUIT,
                                             .updateAt = Clock::now()});
             },
         .form = [this]() -> QWidget* { return shownScreen<GestionCategoryScreen>()->sideForm(); },
         .fill =
             [this] {
               CategoryCardAdd* f = shownScreen<GestionCategoryScreen>()->sideForm();
               type(f->field("titre"), "Typed");
               // A limit of 20 stands apart from the 5 of the synced category, so the two can't be
               // taken for each other.
               type(f->field("maxItem"), "20");
             },
         .shown =
             [this] {
               CategoryCardAdd* f = shownScreen<GestionCategoryScreen>()->sideForm();
               return texts(f->field("titre"), f->field("maxItem"));
             },
         .held =
             [this] {
               const Category& c = *shownScreen<GestionCategoryScreen>()->sideForm()->category();
               // The limit is turned into text to match the field: 20 gives "Typed|20", and a
               // missing limit would give "Typed|0".
               return pair(c.titre, std::to_string(c.maxItem.value_or(0)));
             },
         .save = [this] { return shownScreen<GestionCategoryScreen>()->sideForm()->saveButton(); },
         .listed =
             [](std::int64_t id) {
               return listedIn<Category>(find<CategoryController>()->listCategoryProduit, id,
                                         [](const Category& c) { return c.titre.value_or(""); });
             },
         .stored = [this](std::int64_t id) { return storedName<Category>(id, &Category::titre); },
         .typedStored = [this] { return anyStored<Category>(&Category::titre, "Typed"); },
         .typed = "Typed|20"});
    all.push_back(
        {.name = "supplier",
         .route = "/fournisseur",
         .seed =
             [this](const char* name) {
               // Both seeds share one phone number, so the test tells them apart by id and name.
               Fourniseur f{.phone = "690000002", .structureId = kStructureId, .nom = name,
                            .adresse = "Akwa"};
               FourniseurServices services;
               return test::runTask(services.insertFourniseur(f));
             },
         .remove =
             [this](std::int64_t id) {
               auto* s = shownScreen<GestionFournisseurScreen>();
               removeCard<Fourniseur>(s, s->list(), id);
             },
         .reload = [this] { reload<FournisseurController>(); },
         .synced =
             [this](std::int64_t id, const char* name) {
               pulled("fourniseurs", Fourniseur{.id = id, .apiObjetId = kAccount,
                                                .phone = "690000003", .structureId = kStructureId,
                                                .nom = name, .updateAt = Clock::now()});
             },
         .form = [this]() -> QWidget* { return shownScreen<GestionFournisseurScreen>()->sideForm(); },
         .fill =
             [this] {
               FournisseurCardAdd* f = shownScreen<GestionFournisseurScreen>()->sideForm();
               type(f->field("nom"), "Typed");
               type(f->field("phone"), "699000222");
               // Typed for the save; the comparison covers the name and the phone.
               type(f->field("adresse"), "Bonapriso");
             },
         .shown =
             [this] {
               FournisseurCardAdd* f = shownScreen<GestionFournisseurScreen>()->sideForm();
               return texts(f->field("nom"), f->field("phone"));
             },
         .held =
             [this] {
               const Fourniseur& f = *shownScreen<GestionFournisseurScreen>()->sideForm()->fournisseur();
               // Compares the phone from the record with the typed one, which differs from both
               // the seed's and the synced supplier's.
               return pair(f.nom, f.phone.value_or(""));
             },
         .save = [this] { return shownScreen<GestionFournisseurScreen>()->sideForm()->saveButton(); },
         .listed =
             [](std::int64_t id) {
               return listedIn<Fourniseur>(find<FournisseurController>()->listFournisseur, id,
                                           [](const Fourniseur& f) { return f.nom.value_or(""); });
             },
         .stored = [this](std::int64_t id) { return storedName<Fourniseur>(id, &Fourniseur::nom); },
         .typedStored = [this] { return anyStored<Fourniseur>(&Fourniseur::nom, "Typed"); },
         .typed = "Typed|699000222"});
    all.push_back(
        {.name = "collaborator",
         .route = "/employers",
         .seed =
             [this](const char* name) {
               // The account is put in the store directly, so the id is chosen here: 8 for "Gone"
               // and 7 for any other name. With one id for both, the second seed would replace the
               // first. The phone is built from the id too, which gives 690000007 and 690000008.
               const std::int64_t id = std::string(name) == "Gone" ? 8 : 7;
               UserAccount a{.id = id, .apiObjetId = kAccount,
                             .phone = "69000000" + std::to_string(id), .structureId = kStructureId,
                             .firstName = name, .lastName = "Ndiaye", .role = UserRole::EMPLOYER,
                             .updateAt = Clock::now(), .enabled = true};
               db->collection<UserAccount>().put(a);
               return id;
             },
         .remove =
             [this](std::int64_t id) {
               auto* s = shownScreen<GestionUserAccountScreen>();
               removeCard<UserAccount>(s, s->list(), id);
             },
         .reload = [this] { reload<UserAccountController>(); },
         .synced =
             [this](std::int64_t id, const char* name) {
               // Comes with another last name than the seeds, so the second compared value would
               // also give it away if it reached the form.
               pulled("user_accounts",
                      UserAccount{.id = id, .apiObjetId = kAccount, .phone = "690000009",
                                  .structureId = kStructureId, .firstName = name,
                                  .lastName = "Ekane", .role = UserRole::EMPLOYER,
                                  .updateAt = Clock::now(), .enabled = true});
             },
         .form = [this]() -> QWidget* { return shownScreen<GestionUserAccountScreen>()->sideForm(); },
         .fill =
             [this] {
               UserAccountCardAdd* f = shownScreen<GestionUserAccountScreen>()->sideForm();
               type(f->field("firstName"), "Typed");
               type(f->field("lastName"), "Sow");
               // The phone and the password are filled in for the save. The comparison is made on
               // the first and last names.
               type(f->field("phone"), "699000333");
               type(f->field("password"), "s3cret#pa&ss");
             },
         .shown =
             [this] {
               UserAccountCardAdd* f = shownScreen<GestionUserAccountScreen>()->sideForm();
               return texts(f->field("firstName"), f->field("lastName"));
             },
         .held =
             [this] {
               const UserAccount& a = *shownScreen<GestionUserAccountScreen>()->sideForm()->account();
               return pair(a.firstName, a.lastName.value_or(""));
             },
         .save = [this] { return shownScreen<GestionUserAccountScreen>()->sideForm()->saveButton(); },
         .listed =
             [](std::int64_t id) {
               return listedIn<UserAccount>(
                   find<UserAccountController>()->listUserAccount, id,
                   [](const UserAccount& a) { return a.firstName.value_or(""); });
             },
         .stored = [this](std::int64_t id) { return storedName<UserAccount>(id, &UserAccount::firstName); },
         .typedStored = [this] { return anyStored<UserAccount>(&UserAccount::firstName, "Typed"); },
         .typed = "Typed|Sow"});
    all.push_back(
        {.name = "expense",
         .route = "/depenses",
         .seed =
             [this](const char* name) {
               // Fixed ids again, 22 for "Gone" and 21 otherwise, as the expense is put in the
               // store without a service that would number it.
               const std::int64_t id = std::string(name) == "Gone" ? 22 : 21;
               Depense d{.id = id, .apiObjetId = kAccount, .structureId = kStructureId,
                         .label = name, .depenseState = DemandeDepenseState::EN_ATTENTTE,
                         .sommeDepense = 1000.0, .createAt = Clock::now(),
                         .updateAt = Clock::now()};
               db->collection<Depense>().put(d);
               return id;
             },
         .remove =
             [this](std::int64_t id) {
               auto* s = shownScreen<GestionDepenseScreen>();
               // This page does not go through removeCard(): its action is called "remove", and
               // the confirmation is reached through the cards, whose open popover is searched for
               // the "continue" button.
               s->trigger("remove", rowOf<Depense>(s->listView(), id));
               Popover* confirm = s->cards()->openPopover();
               ASSERT_NE(confirm, nullptr);
               click(confirm->findChild<XButton*>(QStringLiteral("continue")));
             },
         .reload = [this] { reload<DepenseController>(); },
         .synced =
             [this](std::int64_t id, const char* name) {
               pulled("depenses", Depense{.id = id, .apiObjetId = kAccount,
                                          .structureId = kStructureId, .label = name,
                                          .depenseState = DemandeDepenseState::EN_ATTENTTE,
                                          .sommeDepense = 500.0,
                                          .createAt = Clock::now(), .updateAt = Clock::now()});
             },
         .form = [this]() -> QWidget* { return shownScreen<GestionDepenseScreen>()->sideForm(); },
         .fill =
             [this] {
               DepenseCardAdd* f = shownScreen<GestionDepenseScreen>()->sideForm();
               type(f->field("objectif"), "Typed");
               type(f->field("sommeDepense"), "15000");
               // The drop-down is checked before its first entry is chosen; that call would
               // otherwise go through a null pointer.
               ASSERT_NE(f->requesterPicker()->dropDown(), nullptr);
               f->requesterPicker()->dropDown()->choose(0);
             },
         .shown =
             [this] {
               DepenseCardAdd* f = shownScreen<GestionDepenseScreen>()->sideForm();
               return texts(f->field("objectif"), f->field("sommeDepense"));
             },
         .held =
             [this] {
               const Depense& d = *shownScreen<GestionDepenseScreen>()->sideForm()->depense();
               // The amount is cut to a whole number first. to_string() on the floating value
               // would give "15000.000000", which does not match the "15000" in the field.
               return pair(d.label, std::to_string(static_cast<int>(d.sommeDepense.value_or(0))));
             },
         .save = [this] { return shownScreen<GestionDepenseScreen>()->sideForm()->saveButton(); },
         .listed =
             [](std::int64_t id) {
               // This controller's list model is called rows.
               return listedIn<Depense>(find<DepenseController>()->rows, id,
                                        [](const Depense& d) { return d.label.value_or(""); });
             },
         .stored = [this](std::int64_t id) { return storedName<Depense>(id, &Depense::label); },
         .typedStored = [this] { return anyStored<Depense>(&Depense::label, "Typed"); },
         .typed = "Typed|15000"});
    return all;
  }
};

// Typed into a side form, then a card deleted, the list loaded again and a
// record stored by a sync: the form keeps what is typed, the list and the
// store keep what is stored, and "Enregistre" stores what was typed.
TEST_F(SideFormsTest, ASideFormKeepsWhatIsTypedUntilItIsSaved) {
  // The side form is shown beside the list, so the window is made wide before a page opens, and
  // the pages area is sized by hand to match.
  window->resize(1280, 800);
  pages->setGeometry(window->rect());
  // Counted up once per page, so the synced records get the ids 5001, 5002 and so on. They stay
  // clear of the fixed ids 7, 8, 21 and 22 used by the seeds.
  std::int64_t pulledId = 5000;
  for (const SideCase& c : sideCases()) {
    SCOPED_TRACE(c.name);
    // Two records with different parts: `kept` has to come through the whole run unchanged, and
    // `gone` is deleted while the form holds unsaved text.
    const std::int64_t kept = c.seed("Stored");
    const std::int64_t gone = c.seed("Gone");
    ASSERT_GT(kept, 0);
    ASSERT_GT(gone, 0);
    openPage(c.route);
    ASSERT_NE(c.form(), nullptr);
    // Shows that the record is listed before it is deleted, so that the "-" awaited below really
    // means it went away.
    ASSERT_EQ(c.listed(gone), "Gone");
    c.fill();
    // Fatal, because the checks below compare with this text and would mean nothing if the typing
    // had not worked.
    ASSERT_EQ(c.shown(), c.typed);

    c.remove(gone);
    // The delete does not have to be finished when the click returns, so both the list and the
    // store are waited for. "-" from the store covers a record marked as deleted as well as one
    // that is gone.
    ASSERT_TRUE(waitFor([&] { return c.listed(gone) == "-" && c.stored(gone) == "-"; }));
    // The loading overlay has to be down as well before the form is read and the next step starts.
    ASSERT_TRUE(waitFor([] { return !AppLoadingOverlay::instance()->isShowing(); }));
    idle();
    EXPECT_EQ(c.shown(), c.typed) << "after a card deleted";
    EXPECT_EQ(c.held(), c.typed) << "after a card deleted";

    // Loads the list again through the controller while the form is still unsaved.
    c.reload();
    EXPECT_EQ(c.shown(), c.typed) << "after the list loaded again";
    EXPECT_EQ(c.held(), c.typed) << "after the list loaded again";

    const std::int64_t other = ++pulledId;
    c.synced(other, "Synced");
    // Proves that the sync got as far as the page. If it had not, an untouched form would show
    // nothing about how the form stands up to a sync.
    EXPECT_EQ(c.listed(other), "Synced") << "the sync's record reached the list";
    EXPECT_EQ(c.shown(), c.typed) << "after a sync";
    EXPECT_EQ(c.held(), c.typed) << "after a sync";

    // Before the save, the typed values may exist in the form alone: the other record keeps its
    // name in the list and the store, and no stored record is called "Typed".
    EXPECT_EQ(c.listed(kept), "Stored");
    EXPECT_EQ(c.stored(kept), "Stored");
    EXPECT_FALSE(c.typedStored());

    click(c.save());
    ASSERT_TRUE(saved());
    EXPECT_EQ(toast().substr(0, 7), "success");
    EXPECT_TRUE(c.typedStored());
    // The save has to add a record of its own. If the form had been tied to the stored record,
    // "Stored" would have turned into "Typed" here.
    EXPECT_EQ(c.stored(kept), "Stored");
    // Cleared so that the toast read for the next page is that page's own.
    ToastQueue::instance().clear();
    idle();
  }
}

}  // namespace
}  // namespace zelvora
