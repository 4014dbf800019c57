// Categories and units: the forms' rules, and a manager creating, finding,
// editing and deleting product categories, service categories and units on
// the pages, against the real database and the loopback backend.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QListView>

#include "core/platform.h"
#include "infrastructure/dal/services/category_services.h"
#include "infrastructure/dal/services/equipement_services.h"
#include "presentation/core/broken_link.h"
#include "presentation/gestion_categories/controllers/category_controller.h"
#include "presentation/gestion_categories/gestion_category_screen.h"
#include "presentation/gestion_categories/widgets/category_card.h"
#include "presentation/gestion_categories/widgets/category_card_add.h"
#include "presentation/gestion_client/contacts_fixture.h"

namespace zelvora {
namespace {

// wholeOf accepts plain whole numbers only: "12.5" gives no value rather than 12, and an empty
// text gives none either, just as "abc" does. The caller therefore has to decide what an empty
// field means, and the edit test below shows that it is stored as 0.
TEST(CategoryRulesTest, CapacityTypedAndCountLine) {
  const struct {
    const char* text;
    std::optional<std::int64_t> capacity;
  } cases[] = {{"20", 20}, {"0", 0}, {"", std::nullopt}, {"12.5", std::nullopt},
               {"1.2.3", std::nullopt}, {"abc", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(CategoryCardAdd::wholeOf(c.text), c.capacity) << c.text;

  // A category with neither number set still prints a full line, "0 / 0 Produits". Units have no
  // count line at all, so hasCountLine() is what a caller can ask first.
  EXPECT_EQ(CategoryProduitCard().countLine({.qteItem = 0, .maxItem = 20}), "0 / 20 Produits");
  EXPECT_EQ(CategoryServiceCard().countLine({.qteItem = 3, .maxItem = 5}), "3 / 5 Services");
  EXPECT_EQ(CategoryProduitCard().countLine({}), "0 / 0 Produits");
  EXPECT_FALSE(UniteCard().hasCountLine());
  EXPECT_EQ(GestionCategoryScreen::newTitle(CategoryType::PRODUIT), "Nouvelle category produit");
  EXPECT_EQ(GestionCategoryScreen::newTitle(CategoryType::UNITE), "Nouvelle category service");
}

// The helpers look at a category from two sides: stored() reads the database, while shownTitles()
// reads the rows the page has for the open tab. Comparing both tells a record that was not saved
// from one that is only filtered out or not yet refreshed.
class CategoryPagesTest : public test::ContactsFixture {
 protected:
  void TearDown() override {
    // Screenshots overrides the platform kind through a static setter, which outlives the fixture.
    // Without this reset the tests that run after it would get the phone layout.
    Platform::setKind(std::nullopt);
    ContactsFixture::TearDown();
  }
  GestionCategoryScreen* page() const { return screen<GestionCategoryScreen>(); }
  std::shared_ptr<CategoryController> controller() const {
    return ServiceLocator::instance().find<CategoryController>();
  }
  // Deleting marks a category with deleteAt and keeps the record, so getAll() still returns it.
  // Filtering here lets a test read "deleted" as an empty result.
  std::vector<Category> stored(CategoryType type) const {
    std::vector<Category> found;
    for (const Category& c : db->collection<Category>().getAll()) {
      if (c.categoryType == type && !c.deleteAt) found.push_back(c);
    }
    return found;
  }
  // The insert fills in the id on the local copy, which is why the copy is returned: callers
  // dereference its id to find the record again. Creation times are read back from the database
  // instead.
  Category seed(Category c) {
    c.structureId = kStructureId;
    CategoryServices services;
    test::runTask(services.insertCategory(c));
    idle();
    return c;
  }
  // Titles come in display order, one for each row. A category without a title gives "" rather
  // than being skipped, so the size always equals the row count.
  std::vector<std::string> shownTitles() const {
    std::vector<std::string> titles;
    QAbstractItemModel* shown = page()->listView()->model();
    for (int r = 0; r < shown->rowCount(); ++r) {
      titles.push_back(RecordListModel::recordAt<Category>(shown->index(r, 0))->titre.value_or(""));
    }
    return titles;
  }
};

TEST_F(CategoryPagesTest, SideFormCreatesEachKindUnderItsTab) {
  openPage("/category");
  ASSERT_NE(page(), nullptr);
  EXPECT_FALSE(page()->showsList());
  ASSERT_NE(page()->sideForm(), nullptr);
  EXPECT_EQ(page()->sideTitle()->text(), "Nouvelle category produit");

  // A product category with its capacity.
  CategoryCardAdd* form = page()->sideForm();
  ASSERT_NE(form->field("maxItem"), nullptr);
  // Saving an untouched form must stop at the name and show the message of this kind of category;
  // the unit form further down has its own wording.
  click(form->saveButton());
  EXPECT_EQ(form->field("titre")->errorText(), "Le nom est requis");
  type(form->field("titre"), "Quincaillerie");
  type(form->field("description"), "Vis, clous, outils");
  type(form->field("maxItem"), "20");
  click(form->saveButton());
  ASSERT_TRUE(saved());
  EXPECT_EQ(toast().substr(0, 7), "success");
  EXPECT_EQ(router->routes(), std::vector<std::string>{"/category"});
  // Has to be an ASSERT: front() on an empty vector, just below, would be undefined behaviour.
  ASSERT_EQ(stored(CategoryType::PRODUIT).size(), 1u);
  const Category produit = stored(CategoryType::PRODUIT).front();
  EXPECT_EQ(produit.titre, "Quincaillerie");
  EXPECT_EQ(produit.maxItem, 20);
  // The form has no input for the count, so a new category must start at 0 by itself.
  EXPECT_EQ(produit.qteItem, 0);
  EXPECT_EQ(produit.structureId, kStructureId);
  EXPECT_EQ(shownTitles(), std::vector<std::string>{"Quincaillerie"});
  EXPECT_EQ(controller()->categoryEdit, controller()->categorySideForm);
  // The side form is fetched again instead of reusing the earlier pointer, because a save puts a
  // fresh form in its place. Its empty name shows that the next save starts a new category and
  // does not rewrite the one just stored.
  EXPECT_TRUE(page()->sideForm()->field("titre")->text().isEmpty());

  // A unit: no capacity field, stored with 0 and 0; the side title stays the service one.
  click(static_cast<QAbstractButton*>(page()->tab(CategoryType::UNITE)));
  EXPECT_EQ(page()->sideTitle()->text(), "Nouvelle category service");
  EXPECT_FALSE(page()->showsList());
  // Changing the tab changes the form's fields too, so the form is asked for again after the
  // click.
  CategoryCardAdd* unit = page()->sideForm();
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->field("maxItem"), nullptr);
  click(unit->saveButton());
  EXPECT_EQ(unit->field("titre")->errorText(), "Le symbol de l'unité est requis");
  type(unit->field("titre"), "kg");
  type(unit->field("description"), "Kilogramme");
  click(unit->saveButton());
  ASSERT_TRUE(saved());
  ASSERT_EQ(stored(CategoryType::UNITE).size(), 1u);
  EXPECT_EQ(stored(CategoryType::UNITE).front().qteItem, 0);
  EXPECT_EQ(stored(CategoryType::UNITE).front().maxItem, 0);
  // "Quincaillerie" is still stored at this point; it is absent because the list shows only the
  // kind of the open tab.
  EXPECT_EQ(shownTitles(), std::vector<std::string>{"kg"});
}

// Right after a save the success toast floats over the side form's fields: a
// click on one, sent to the window as a person's, goes to the field under it
// (the toast steps aside), and what is typed next lands in it.
TEST_F(CategoryPagesTest, AFieldUnderTheSaveToastTakesTheClickAndTheTyping) {
  // Qt gives keyboard focus only inside the active window. If the window were not active,
  // hasFocus() would be false and the typed keys would not reach the field, whatever the toast
  // did.
  window->activateWindow();
  QApplication::setActiveWindow(window.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  // Whether the toast covers a field depends on the layout, so the size is fixed before the page
  // opens. A layout change that moves the toast off all three fields stops the test at the ASSERT
  // on covered.
  window->resize(851, 650);
  pages->setGeometry(QRect(QPoint(0, 0), window->size()));
  openPage("/category");
  ASSERT_NE(page(), nullptr);
  ASSERT_NE(page()->sideForm(), nullptr);
  type(page()->sideForm()->field("titre"), "Quincaillerie");
  click(page()->sideForm()->saveButton());
  ASSERT_TRUE(saved());
  ToastBar* bar = ToastQueue::instance().current();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(toast().substr(0, 7), "success");
  test::settle();  // the fresh form laid out

  // A field of the fresh form that the toast covers.
  QLineEdit* covered = nullptr;
  QPoint at;
  for (const char* name : {"titre", "description", "maxItem"}) {
    XTextFieldText* field = page()->sideForm()->field(name);
    if (field == nullptr || field->lineEdit() == nullptr) continue;
    // The point lies 24 pixels in from the left edge at half the field's height, translated to
    // window coordinates because both childAt() and the later click expect those.
    const QPoint middle =
        field->lineEdit()->mapTo(window.get(), QPoint(24, field->lineEdit()->height() / 2));
    QWidget* under = window->childAt(middle);
    // childAt() returns the deepest widget at the point, which may be a label inside the toast, so
    // descendants of the bar count as the bar. A null result is no match, as isAncestorOf()
    // returns false for it.
    if (under == bar || bar->isAncestorOf(under)) {
      covered = field->lineEdit();
      at = middle;
      break;
    }
  }
  ASSERT_NE(covered, nullptr) << "the toast covers a field: " << bar->y() << "+" << bar->height();
  ASSERT_TRUE(covered->text().isEmpty());
  // The click goes to the window handle, so Qt itself works out which widget receives it. Sent to
  // the line edit directly, it would arrive even with the toast on top and the test would prove
  // nothing. The keys below take the same way, through the focus.
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
  EXPECT_TRUE(covered->hasFocus());
  for (const char c : std::string("Electricite")) QTest::keyClick(window->windowHandle(), c);
  EXPECT_EQ(covered->text(), "Electricite");
  EXPECT_TRUE(waitFor([] { return !ToastQueue::instance().isBusy(); })) << "the toast stepped aside";
  // Typing into the fresh form saves nothing: the only product category is still the one saved at
  // the start.
  EXPECT_EQ(stored(CategoryType::PRODUIT).size(), 1u);
}

TEST_F(CategoryPagesTest, FullPageFormsEditAndDelete) {
  const Category outils = seed({.titre = "Outils", .description = "Main", .qteItem = 2,
                                .maxItem = 20, .categoryType = CategoryType::PRODUIT});
  seed({.titre = "Pose", .categoryType = CategoryType::SERVICE});
  openPage("/category");
  ASSERT_EQ(shownTitles(), std::vector<std::string>{"Outils"});
  // Taken from the database before the edit, to be compared with the value stored after it.
  const std::optional<DateTime> created = db->collection<Category>().get(*outils.id)->createAt;

  // "Modifer" opens the full-page form of its kind, on desktops too.
  page()->trigger("edit", 0);
  ASSERT_EQ(router->currentRoute(), "/category/create-category-produit");
  auto* add = screen<AddCategoryScreen>();
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add->form()->field("maxItem")->text(), "20");
  // The capacity goes from 20 to 5 to empty before the save. The final state has to win: neither
  // the 20 it was opened with nor the 5 typed in between may be stored.
  type(add->form()->field("maxItem"), "5");
  type(add->form()->field("maxItem"), "");
  type(add->form()->field("titre"), "Outillage");
  click(add->form()->saveButton());
  ASSERT_TRUE(saved());
  EXPECT_EQ(router->routes(), std::vector<std::string>{"/category"});
  const Category edited = *db->collection<Category>().get(*outils.id);
  EXPECT_EQ(edited.titre, "Outillage");
  EXPECT_EQ(edited.maxItem, 0);  // cleared capacity is stored as 0
  EXPECT_EQ(edited.qteItem, 2);  // the count is not the form's
  EXPECT_EQ(edited.createAt, created);
  // Still one product category, so the save changed the record in place and did not add a second
  // one.
  EXPECT_EQ(stored(CategoryType::PRODUIT).size(), 1u);

  // A service category from its full page lands under Services.
  click(static_cast<QAbstractButton*>(page()->tab(CategoryType::SERVICE)));
  EXPECT_EQ(shownTitles(), std::vector<std::string>{"Pose"});
  // The full-page form works on the category in the edit holder. Putting an empty one there before
  // the push makes this a creation and not an edit of whatever was held before.
  controller()->categoryEdit->set(std::make_shared<Category>());
  router->push("/category/create-category-service");
  add = screen<AddCategoryScreen>();
  ASSERT_NE(add, nullptr);
  type(add->form()->field("titre"), "Installation");
  click(add->form()->saveButton());
  ASSERT_TRUE(saved());
  ASSERT_EQ(stored(CategoryType::SERVICE).size(), 2u);
  EXPECT_EQ(shownTitles(), (std::vector<std::string>{"Installation", "Pose"}));

  // Search on this tab only, in title and description, ignoring case.
  controller()->search("INSTALL");
  EXPECT_EQ(shownTitles(), std::vector<std::string>{"Installation"});
  // "Outillage" does not contain "install", so seeing it here means the search made under Services
  // does not narrow the product tab.
  click(static_cast<QAbstractButton*>(page()->tab(CategoryType::PRODUIT)));
  EXPECT_EQ(shownTitles(), std::vector<std::string>{"Outillage"});
  // The title has no "main" in it; the match comes from the description "Main", which also shows
  // that the edit of title and capacity left the description alone.
  controller()->search("main");
  EXPECT_EQ(shownTitles(), std::vector<std::string>{"Outillage"});

  // Delete: gone at once, "Effectuer", stored as deleted.
  page()->trigger("delete", 0);
  XButton* confirm = popoverButton("continue");
  ASSERT_NE(confirm, nullptr);
  QTest::mouseClick(confirm, Qt::LeftButton);
  // Checked straight after the click, without waiting: the row leaves the list first and the
  // database follows, which is what waitFor() is for.
  EXPECT_EQ(shownTitles(), std::vector<std::string>{});
  ASSERT_TRUE(waitFor([&] { return stored(CategoryType::PRODUIT).empty(); }));
  idle();
  // With no product category left the tab falls back to its empty view, although two service
  // categories are still stored.
  EXPECT_FALSE(page()->showsList());
}

// A form opened before products joined the category: its save keeps the count
// the products made (and the creation date), so the category stays full.
TEST_F(CategoryPagesTest, AnEditFromAnOpenFormKeepsTheCount) {
  const Category tissus = seed({.titre = "Tissus", .qteItem = 0, .maxItem = 2,
                                .categoryType = CategoryType::PRODUIT});
  const std::optional<DateTime> created = db->collection<Category>().get(*tissus.id)->createAt;
  openPage("/category");
  page()->trigger("edit", 0);
  auto* add = screen<AddCategoryScreen>();
  ASSERT_NE(add, nullptr);

  // The products are saved through the service while the form stays open, so the form's own copy
  // still says 0 when the stored count reaches 2.
  EquipementServices products;
  for (const char* name : {"Tissu wax", "Bazin"}) {
    Equipement e{.structureId = kStructureId, .categoryId = tissus.id, .name = name,
                 .equipementType = EquipementType::PRODUIT};
    test::runTask(products.saveProduit(e));
  }
  ASSERT_EQ(db->collection<Category>().get(*tissus.id)->qteItem, 2);

  type(add->form()->field("description"), "Pagnes et basins");
  // Writing the form's whole copy back would reset the count from 2 to 0 here, and the category
  // would then take two more products than its capacity of 2.
  click(add->form()->saveButton());
  ASSERT_TRUE(saved());
  const Category edited = *db->collection<Category>().get(*tissus.id);
  EXPECT_EQ(edited.description, "Pagnes et basins");
  EXPECT_EQ(edited.qteItem, 2);
  EXPECT_EQ(edited.createAt, created);
  Equipement third{.structureId = kStructureId, .categoryId = tissus.id, .name = "Lin",
                   .equipementType = EquipementType::PRODUIT};
  // The count seen from the outside: at 2 of 2 a third product is refused, which would not happen
  // if the save had lost the count.
  EXPECT_THROW(test::runTask(products.saveProduit(third)), CategoryFull);
  idle();
}

// The form is built directly, without the router, so it is the form's own check of the signed-in
// role that puts the broken-link view in place of the fields. The sign-in has to come first.
TEST_F(CategoryPagesTest, RolesWithoutTheRouteSeeNoForm) {
  signIn(UserRole::COMPTABLE);
  CategoryProduitCardAdd form(std::make_shared<Category>(), {});
  EXPECT_FALSE(form.allowed());
  EXPECT_NE(form.findChild<BrokenLink*>(), nullptr);
}

TEST_F(CategoryPagesTest, Screenshots) {
  seed({.titre = "Quincaillerie", .description = "Vis, clous et outils", .qteItem = 3,
        .maxItem = 20, .categoryType = CategoryType::PRODUIT});
  seed({.titre = "Électricité", .qteItem = 0, .maxItem = 0, .categoryType = CategoryType::PRODUIT});
  seed({.titre = "kg", .description = "Kilogramme", .categoryType = CategoryType::UNITE});
  for (const PlatformKind kind : {PlatformKind::desktop, PlatformKind::phone}) {
    // Set before the page opens, since the layout is built for the kind in force at that moment.
    Platform::setKind(kind);
    const bool phone = kind == PlatformKind::phone;
    const QSize size = phone ? QSize(390, 844) : QSize(851, 650);
    const QString suffix = phone ? "_phone" : "_desktop";
    openPage("/category");
    ASSERT_NE(page(), nullptr);
    shoot("categories_page" + suffix, size);
    // Three categories are seeded but only two cards are expected, because "kg" is a unit and
    // belongs to another tab.
    expectCardsInView(page()->listView(), 2);  // the product categories
    controller()->categoryEdit->set(std::make_shared<Category>());
    router->push("/category/create-category-unite");
    shoot("categories_unit_form" + suffix, size);
    EXPECT_NE(router->currentScreen()->findChild<XTextFieldText*>("titre"), nullptr);
    // Leaves the form page before the next kind is set, so the second pass starts from the
    // category page again.
    router->back();
    idle();
  }
}

}  // namespace
}  // namespace zelvora
