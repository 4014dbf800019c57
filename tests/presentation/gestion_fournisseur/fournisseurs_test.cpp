// Suppliers: a manager creating one with a photo, finding, editing and
// deleting suppliers, and ordering from one, on the pages against the real
// database and the loopback backend.
#include <gtest/gtest.h>

#include "core/platform.h"
#include "infrastructure/dal/services/equipement_services.h"
#include "infrastructure/dal/services/fourniseur_services.h"
#include "presentation/core/components/fournisseur_card.h"
#include "presentation/core/components/fournisseur_card_add.h"
#include "presentation/core/components/supplier_order_hook.h"
#include "presentation/gestion_client/contacts_fixture.h"
#include "presentation/gestion_fournisseur/controllers/fournisseur_controller.h"
#include "presentation/gestion_fournisseur/gestion_fournisseur_screen.h"

namespace zelvora {
namespace {

// Shared base for the tests that open supplier pages: helpers to reach the list screen, seed
// records, read the visible rows and fill the form. The database, backend, picker and router come
// from ContactsFixture.
class SupplierPagesTest : public test::ContactsFixture {
 protected:
  void TearDown() override {
    // The hook is shared state outside the fixture, and a test may leave a lambda in it that
    // captures its own locals by reference. Emptying it here keeps a later test from calling into
    // a dead stack frame.
    supplierOrderDialog() = {};
    ContactsFixture::TearDown();
  }

  GestionFournisseurScreen* list() const { return screen<GestionFournisseurScreen>(); }

  // Inserts through the service rather than the form, then lets pending work finish so a page
  // opened next finds the record. The returned copy carries the id, which callers read as *f.id.
  Fourniseur seed(Fourniseur f) {
    f.structureId = kStructureId;
    FourniseurServices services;
    test::runTask(services.insertFourniseur(f));
    idle();
    return f;
  }

  // Reads the model attached to the list view, not the database, so the result reflects the
  // current search and row order. A supplier without a name shows up as an empty string.
  std::vector<std::string> shownNames() const {
    std::vector<std::string> names;
    QAbstractItemModel* shown = list()->page()->listView()->model();
    for (int r = 0; r < shown->rowCount(); ++r) {
      names.push_back(RecordListModel::recordAt<Fourniseur>(shown->index(r, 0))->nom.value_or(""));
    }
    return names;
  }

  // Fills the form with a valid supplier.
  static void fill(FournisseurCardAdd* form, const char* nom) {
    type(form->field("nom"), nom);
    type(form->field("phone"), "690000001");
    type(form->field("adresse"), "Rue 12, Akwa");
  }
};

TEST_F(SupplierPagesTest, FormPageSavesWithItsPhotoAndForgetsIt) {
  openPage("/fournisseur");
  ASSERT_NE(list(), nullptr);
  // Pushed on top of the list rather than opened alone, so that a successful save has a page to
  // return to; the route check below expects only "/fournisseur" to remain.
  router->push("/fournisseur/create");
  AddFournisseurScreen* page = screen<AddFournisseurScreen>();
  ASSERT_NE(page, nullptr);
  FournisseurCardAdd* form = page->form();
  // Each click on the photo takes its result from these answers instead of opening a real file
  // dialog.
  picker->answers = {picture("first.png")};
  QTest::mouseClick(form->photo(), Qt::LeftButton);
  ASSERT_TRUE(form->photo()->picked());
  fill(form, "Grossiste Sahel");
  click(form->saveButton());
  ASSERT_TRUE(saved());
  // Only the first seven characters, the length of "success", are compared, so the wording of the
  // message can change freely.
  EXPECT_EQ(toast().substr(0, 7), "success");
  EXPECT_EQ(router->routes(), std::vector<std::string>{"/fournisseur"});

  ASSERT_EQ(backend.uploads().size(), 1u);
  EXPECT_NE(backend.uploads().front().path.find("profil"), std::string::npos);
  const std::vector<Fourniseur> all = db->collection<Fourniseur>().getAll();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all.front().nom, "Grossiste Sahel");
  ASSERT_TRUE(all.front().profileImage);
  // The stored value must point at the uploaded file, not at the local picture that was picked.
  EXPECT_NE(all.front().profileImage->find("/files"), std::string::npos);
  EXPECT_EQ(shownNames(), std::vector<std::string>{"Grossiste Sahel"});
}

TEST_F(SupplierPagesTest, PickedPhotoGoesWithOneRecordOnly) {
  std::vector<Fourniseur> saves;
  // The form stands alone here, with no page around it: saving ends in this callback. It stores a
  // copy of the record, so resetting the photo on the form's own record later does not alter
  // saves[0].
  FournisseurCardAdd form(std::make_shared<Fourniseur>(),
                          [&](std::shared_ptr<Fourniseur> f) { saves.push_back(*f); });
  form.show();
  picker->answers = {picture("first.png")};
  QTest::mouseClick(form.photo(), Qt::LeftButton);
  fill(&form, "Sahel");
  click(form.saveButton());
  // The upload has to finish before the callback runs, so the test waits before indexing into
  // saves.
  ASSERT_TRUE(waitFor([&] { return saves.size() == 1; }));
  ASSERT_TRUE(saves[0].profileImage);
  EXPECT_FALSE(form.photo()->picked());
  // The same form saved again (the next record) uploads nothing more.
  form.fournisseur()->profileImage.reset();
  click(form.saveButton());
  ASSERT_TRUE(waitFor([&] { return saves.size() == 2; }));
  EXPECT_FALSE(saves[1].profileImage.has_value());
  EXPECT_EQ(backend.uploads().size(), 1u);
}

TEST_F(SupplierPagesTest, EditKeepsIdCreationAndPhoto) {
  const Fourniseur f = seed({.phone = "690000001", .nom = "Sahel", .adresse = "Akwa",
                             .profileImage = "http://127.0.0.1:1/files/a.png"});
  openPage("/fournisseur");
  // Read from the database before the edit, as the reference for the creation date afterwards.
  const std::optional<DateTime> created = db->collection<Fourniseur>().get(*f.id)->createAt;
  list()->trigger("edit", 0);
  // Editing reuses the creation route; the prefilled name checked next shows that the form holds
  // the existing record.
  ASSERT_EQ(router->currentRoute(), "/fournisseur/create");
  FournisseurCardAdd* form = screen<AddFournisseurScreen>()->form();
  EXPECT_EQ(form->field("nom")->text(), "Sahel");
  type(form->field("adresse"), "Bonaberi");
  click(form->saveButton());
  ASSERT_TRUE(saved());
  EXPECT_EQ(router->routes(), std::vector<std::string>{"/fournisseur"});
  const std::optional<Fourniseur> after = db->collection<Fourniseur>().get(*f.id);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->adresse, "Bonaberi");
  EXPECT_EQ(after->createAt, created);
  EXPECT_EQ(after->profileImage, "http://127.0.0.1:1/files/a.png");
  // The photo was not picked again, so its address is kept as it was and nothing is sent.
  EXPECT_TRUE(backend.uploads().empty());
}

TEST_F(SupplierPagesTest, FailedUploadSavesNothing) {
  backend.script("/api/file/upload/image", test::Answer::json(500, Json{{"message", "Plein"}}));
  openPage("/fournisseur");
  FournisseurCardAdd* form = list()->sideForm();
  ASSERT_NE(form, nullptr);
  picker->answers = {picture("photo.png")};
  QTest::mouseClick(form->photo(), Qt::LeftButton);
  fill(form, "Sahel");
  click(form->saveButton());
  ASSERT_TRUE(waitFor([] { return CustomToast::errorToastOpen(); }));
  // Lets any remaining work run, so that a save wrongly started after the failed upload would be
  // visible to the next check.
  idle();
  EXPECT_TRUE(db->collection<Fourniseur>().getAll().empty());
  EXPECT_TRUE(form->photo()->picked());  // still there to try again

  // Cancelling the picker drops the earlier pick.
  QTest::mouseClick(form->photo(), Qt::LeftButton);
  EXPECT_FALSE(form->photo()->picked());
}

TEST_F(SupplierPagesTest, SideFormSearchAndDelete) {
  seed({.phone = "690000009", .nom = "Sahel", .adresse = "Akwa"});
  openPage("/fournisseur");
  FournisseurCardAdd* form = list()->sideForm();
  // Three characters is one short of the minimum of four, and the error appears while typing,
  // before any save.
  type(form->field("phone"), "abc");
  EXPECT_EQ(form->field("phone")->errorText(), "il faut au moins 04 carractere");
  click(form->saveButton());
  // Fields never touched are only reported once a save is attempted.
  EXPECT_EQ(form->field("nom")->errorText(), "Le nom du fournisseur est requis");
  EXPECT_EQ(form->field("adresse")->errorText(), "L'adresse du fournisseur est requis");
  fill(form, "Atlantique");
  click(form->saveButton());
  ASSERT_TRUE(saved());
  EXPECT_EQ(router->routes(), std::vector<std::string>{"/fournisseur"});
  EXPECT_EQ(shownNames(), (std::vector<std::string>{"Atlantique", "Sahel"}));
  EXPECT_NE(list()->sideForm(), form);  // a new form on a new supplier
  EXPECT_TRUE(list()->sideForm()->field("nom")->text().isEmpty());

  QLineEdit* search = list()->page()->search()->lineEdit();
  const struct {
    const char* text;
    std::vector<std::string> names;
  } cases[] = {{"akw", {"Atlantique", "Sahel"}}, {"SAH", {"Sahel"}}, {"690000009", {}}};
  for (const auto& c : cases) {
    search->clear();
    QTest::keyClicks(search, c.text);
    EXPECT_EQ(shownNames(), c.names) << c.text;
  }
  search->selectAll();
  QTest::keyClick(search, Qt::Key_Backspace);
  EXPECT_EQ(shownNames().size(), 2u);

  // With the search emptied, row 1 is Sahel again, as in the order checked above.
  list()->trigger("delete", 1);
  ASSERT_NE(popoverButton("continue"), nullptr);
  click(popoverButton("continue"));
  EXPECT_EQ(shownNames(), std::vector<std::string>{"Atlantique"});
  ASSERT_TRUE(waitFor([] { return !AppLoadingOverlay::instance()->isShowing(); }));
  idle();
  // Deleting keeps the record on the backend and fills its deleteAt, so marked records are counted
  // rather than missing ones: one of the two here.
  int deleted = 0;
  for (const Json& r : backend.records("fourniseurs")) deleted += r.at("deleteAt").is_null() ? 0 : 1;
  EXPECT_EQ(deleted, 1);
}

TEST_F(SupplierPagesTest, CommanderHandsTheSupplierAndItsProductsToTheOrderDialog) {
  const Fourniseur f = seed({.phone = "690000001", .nom = "Sahel", .adresse = "Akwa"});
  Equipement mine{.structureId = kStructureId, .fourniseurId = *f.id, .name = "Tissu",
                  .equipementType = EquipementType::PRODUIT};
  // Belongs to the next id, so "Fil" must be filtered out before the dialog is called.
  Equipement other{.structureId = kStructureId, .fourniseurId = *f.id + 1, .name = "Fil",
                   .equipementType = EquipementType::PRODUIT};
  EquipementServices products;
  test::runTask(products.insertEquipement(mine));
  test::runTask(products.insertEquipement(other));
  idle();
  std::vector<std::string> asked;
  // Stands in for the order dialog and writes down the supplier's name followed by its products,
  // giving {"Sahel", "Tissu"}.
  supplierOrderDialog() = [&](const Fourniseur& s, std::vector<Equipement> list, QWidget*) {
    asked.push_back(s.nom.value_or(""));
    for (const Equipement& e : list) asked.push_back(e.name.value_or(""));
  };
  openPage("/fournisseur");
  list()->trigger("contact", 0);
  ASSERT_NE(popoverButton("order"), nullptr);
  click(popoverButton("order"));
  ASSERT_TRUE(waitFor([&] { return !asked.empty(); }));
  EXPECT_EQ(asked, (std::vector<std::string>{"Sahel", "Tissu"}));
  // The contact popover must have closed by the time the order dialog is asked for.
  EXPECT_EQ(Navigator::instance().topOverlay(), nullptr);
}

// Checks the card's action areas directly, without pages, database or backend. The lists are
// compared in order, and without access only the photo remains.
TEST(SupplierCardTest, ActionsFollowTheRoleAccess) {
  auto* model = makeRecordListModel<Fourniseur>(nullptr);
  model->setRecords(std::vector<Fourniseur>{{.id = 1, .nom = "Sahel"}});
  const QRect row(0, 0, 500, 120);
  const QModelIndex index = model->index(0, 0);
  auto names = [&](bool access) {
    FournisseurCard card(access);
    std::vector<QString> out;
    for (const auto& a : card.actionAreas(ActionCardDelegate::contentRect(row), index))
      out.push_back(a.action);
    return out;
  };
  EXPECT_EQ(names(true), (std::vector<QString>{"photo", "contact", "edit", "delete"}));
  EXPECT_EQ(names(false), std::vector<QString>{"photo"});
  // Created without a parent, so nothing else frees it. The EXPECT checks above do not return
  // early, so this line is reached even when they fail.
  delete model;
}

TEST_F(SupplierPagesTest, Screenshots) {
  seed({.phone = "690000001", .nom = "Grossiste Sahel", .adresse = "Rue 12, Akwa, Douala"});
  seed({.phone = "sahel@shop.cm", .nom = "Atlantique & Fils", .adresse = "Bonaberi"});
  for (PlatformKind kind : {PlatformKind::desktop, PlatformKind::phone}) {
    // Set before the page is opened, so that the page is built for this platform.
    Platform::setKind(kind);
    const bool phone = kind == PlatformKind::phone;
    const QSize size = phone ? QSize(400, 800) : QSize(851, 650);
    window->resize(size);
    pages->setGeometry(QRect(QPoint(0, 0), size));
    openPage("/fournisseur");
    shoot(QString("fournisseurs_list") + (phone ? "_phone" : "_desktop"), size);
    expectCardsInView(list()->page()->listView(), 2);
    // The plus button exists on the phone only.
    EXPECT_EQ(list()->page()->plusButton() != nullptr, phone);
  }
}

}  // namespace
}  // namespace zelvora
