// Products: the form's rules (alert level, margin, numbers), the card's
// figures, and a shop owner creating categories, a unit and products with a
// picture, a code and stock, seeing the alert tint, editing, scanning codes
// into the form and deleting, on the pages, against the real database and
// the loopback backend.
#include <gtest/gtest.h>

#include "infrastructure/dal/store_changes.h"

#include <QAbstractButton>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QWheelEvent>
#include <fstream>

#include "core/platform.h"
#include "infrastructure/dal/services/category_services.h"
#include "infrastructure/dal/services/equipement_services.h"
#include "presentation/core/components/equipement_card.h"
#include "presentation/core/components/pull_refresh.h"
#include "presentation/core/custom_toast.h"
#include "presentation/core/popover.h"
#include "presentation/core/x_auto_complete_base.h"
#include "presentation/core/toast_queue.h"
#include "presentation/core/x_button.h"
#include "presentation/core/x_text_search.h"
#include "presentation/gestion_categories/gestion_category_screen.h"
#include "presentation/gestion_client/contacts_fixture.h"
#include "presentation/gestion_equipements/controllers/equipement_controller.h"
#include "presentation/gestion_equipements/gestion_equipement_screen.h"
#include "presentation/gestion_equipements/product_code_scanner.h"
#include "presentation/gestion_equipements/widgets/code_bar_scan_mode_widget.h"
#include "presentation/gestion_equipements/widgets/equipement_card_add.h"
#include "presentation/vente/controllers/vente_controller.h"

namespace zelvora {
namespace {

TEST(ProductRulesTest, AlertLevelIsTheFractionOfTheInitialQuantity) {
  const struct {
    std::optional<std::int64_t> initial;
    std::optional<std::int64_t> alert;
    std::int64_t level;
  } cases[] = {
      {100, 29, 28},  // 100 × 0.29 lies just below 29
      {100, 10, 10},
      {7, 10, 0},
      {7, std::nullopt, 0},    // no alert level set: 10 %
      {100, std::nullopt, 10},
      {55, std::nullopt, 5},
      {std::nullopt, std::nullopt, 0},
      {std::nullopt, 29, 0},
      {0, 50, 0},
      {3, 100, 3},
  };
  for (const auto& c : cases) {
    // A missing figure prints as -1, which no row uses, so a failure message tells "not set" apart
    // from a real 0.
    EXPECT_EQ(EquipementCardAdd::qteAlertStockOf(c.initial, c.alert), c.level)
        << c.initial.value_or(-1) << " at " << c.alert.value_or(-1);
  }
}

// "No number" and zero must stay apart: "0" reads as 0, while an empty text or a lone dot reads as
// nothing. A quantity is not rounded either, so "12.5" is a decimal but has no whole value. The
// form relies on this to refuse a save instead of storing a 0 nobody typed.
TEST(ProductRulesTest, NumbersReadByTheForm) {
  const struct {
    const char* text;
    std::optional<double> decimal;
    std::optional<std::int64_t> whole;
  } cases[] = {
      {"12", 12, 12}, {"12.5", 12.5, std::nullopt}, {"1.2.3", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt}, {".", std::nullopt, std::nullopt}, {"0", 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EquipementCardAdd::decimalOf(c.text), c.decimal) << c.text;
    EXPECT_EQ(EquipementCardAdd::wholeOf(c.text), c.whole) << c.text;
  }
}

// A card is tinted when the stock is at or below its alert level, so 3 of 3 is tinted and 4 of 3
// is not. Missing figures behave as 0 here: nothing against nothing is tinted like 0 against 0,
// and a stock of 1 with no level set is not.
TEST(ProductRulesTest, CardFigures) {
  const struct {
    std::optional<std::int64_t> stock;
    std::optional<std::int64_t> alert;
    bool tinted;
  } stocks[] = {
      {3, 3, true}, {4, 3, false}, {2, 3, true}, {std::nullopt, std::nullopt, true},
      {1, std::nullopt, false}, {0, 0, true},
  };
  for (const auto& s : stocks) {
    const Equipement e{.qteRestante = s.stock, .qteAlertStock = s.alert};
    EXPECT_EQ(EquipementCard::atAlert(e), s.tinted)
        << s.stock.value_or(-1) << " / " << s.alert.value_or(-1);
  }
  // Twenty-five characters give 250, ten for each. By that measure "1234" would get 40, but it
  // gets 100, so short codes have a minimum width.
  EXPECT_EQ(EquipementCard::barcodeWidth(std::string(25, '1')), 250);
  EXPECT_EQ(EquipementCard::barcodeWidth("1234"), 100);
  // A product without a code shows its id in place of one, and codeFromId tells the two cases
  // apart, since the text alone could be either.
  const Equipement noCode{.id = 1712345};
  EXPECT_EQ(EquipementCard::codeOf(noCode), "1712345");
  EXPECT_TRUE(EquipementCard::codeFromId(noCode));
  const Equipement coded{.id = 1712345, .codeBar = "6001234"};
  EXPECT_EQ(EquipementCard::codeOf(coded), "6001234");
  EXPECT_FALSE(EquipementCard::codeFromId(coded));
  // Two decimals, with the unit joined on without a space; a missing quantity reads as 0.00 and a
  // missing unit adds nothing.
  EXPECT_EQ(EquipementCard::quantityText(12, std::string("kg")), "12.00kg");
  EXPECT_EQ(EquipementCard::quantityText(std::nullopt, std::nullopt), "0.00");
}

// Adds a structure with known percentages and product helpers to the contacts fixture. The helpers
// read from two sides on purpose: products() and storedCategory() ask the store, shownNames() asks
// the list on the page, so a test can tell a wrong save from a page that did not follow.
class ProductPagesTest : public test::ContactsFixture {
 protected:
  void SetUp() override {
    ContactsFixture::SetUp();
    // These percentages are behind the figures the tests expect: an initial quantity of 100 gives
    // an alert level of 28, and a purchase price of 1000 gives a sale price of 1200, so the tax of
    // 10 does not enter that price. They must come after the base SetUp, which provides the
    // structure being changed.
    state->currentStructure->alertStock = 29;
    state->currentStructure->margeProduit = 20;
    state->currentStructure->tva = 10;
  }
  void TearDown() override {
    // The scanner slot and the platform kind outlive a single test. A scanner set by a test may
    // hold references to that test's local variables, so it has to be emptied here, and a phone
    // kind left behind would change the pages of the next test.
    productCodeScanner() = {};
    Platform::setKind(std::nullopt);
    ContactsFixture::TearDown();
  }

  GestionEquipementScreen* list() const { return screen<GestionEquipementScreen>(); }
  std::shared_ptr<EquipementController> controller() const {
    return ServiceLocator::instance().find<EquipementController>();
  }
  // A deleted product can remain in the collection with deleteAt set, so the mark is filtered out
  // here; without that, the check after a deletion would still find it. The order is the
  // collection's own, not that of the page.
  std::vector<Equipement> products() const {
    std::vector<Equipement> all;
    for (const Equipement& e : db->collection<Equipement>().getAll()) {
      if (!e.deleteAt) all.push_back(e);
    }
    return all;
  }
  // The result is dereferenced unchecked, so the id must be that of a category that is in the
  // store.
  Category storedCategory(std::int64_t id) const { return *db->collection<Category>().get(id); }

  // The category is taken by value and returned after the insert, because the service fills in its
  // id and the tests dereference that id later. The structure is set here so that the pages of the
  // current structure list it.
  Category seedCategory(Category c) {
    c.structureId = kStructureId;
    CategoryServices services;
    test::runTask(services.insertCategory(c));
    idle();
    return c;
  }
  // This goes straight to the service, so what the form works out or demands does not apply: a
  // product can be stored without a name, a margin or an alert level. Tests that need such a
  // figure must pass it themselves.
  Equipement seedProduct(Equipement e) {
    e.structureId = kStructureId;
    e.equipementType = EquipementType::PRODUIT;
    EquipementServices services;
    test::runTask(services.saveProduit(e));
    idle();
    return e;
  }

  // Names come in row order from the model behind the view, so comparisons check the sorting and
  // the filter as well as the content. A product without a name counts as an empty string and
  // keeps its place.
  std::vector<std::string> shownNames() const {
    std::vector<std::string> names;
    QAbstractItemModel* shown = list()->listView()->model();
    for (int r = 0; r < shown->rowCount(); ++r) {
      names.push_back(RecordListModel::recordAt<Equipement>(shown->index(r, 0))->name.value_or(""));
    }
    return names;
  }

  // Waits until the form's pickers have their lists.
  bool pickersLoaded(EquipementCardAdd* form, std::size_t categories) {
    // The wait is for an exact count of product categories; units are not counted, so a test that
    // needs them checks unites() itself. A wrong expected number makes this return false instead
    // of letting the test go on with a partly loaded form.
    return waitFor([&] { return form->categories().size() == categories; });
  }

  // The sale price is left alone, so after this it is the one the form derived from the purchase
  // price and the margin. A test that wants another must type it afterwards, because typing a
  // purchase price writes the sale price again.
  static void fill(EquipementCardAdd* form, const char* name, const char* initial,
                   const char* prix) {
    type(form->nameField(), name);
    type(form->qteInitialField(), initial);
    type(form->prixField(), prix);
  }
};

// The product form is open; a category and a unit are created on their pages:
// the form's pickers offer them at once, and lose a deleted one.
TEST_F(ProductPagesTest, PickersSeeCategoriesAndUnitsCreatedElsewhere) {
  openPage("/equipements");
  EquipementCardAdd* form = list()->sideForm();
  ASSERT_NE(form, nullptr);
  idle();
  // Both lists must be empty before anything is seeded, otherwise the entries found below could
  // come from the form's first load and not from the change notices.
  ASSERT_TRUE(form->categories().empty());
  ASSERT_TRUE(form->unites().empty());

  Category tissus = seedCategory({.titre = "Tissus", .categoryType = CategoryType::PRODUIT});
  seedCategory({.titre = "m", .description = "Metre", .categoryType = CategoryType::UNITE});
  seedCategory({.titre = "Couture", .categoryType = CategoryType::SERVICE});
  // Flushing hands out the waiting change notices now, so the checks below can look at the form
  // straight away without polling. The shared object may be absent, hence the test on the pointer.
  if (auto changes = StoreChanges::shared()) changes->flush();
  // Three categories were stored, one of each type. The product one goes to the category picker,
  // the unit to the unit picker, and the service "Couture" to neither.
  ASSERT_EQ(form->categories().size(), 1u);
  EXPECT_EQ(form->categories().front().titre, "Tissus");
  ASSERT_EQ(form->unites().size(), 1u);
  EXPECT_EQ(form->unites().front().titre, "m");

  CategoryServices categories;
  test::runTask(categories.deleteCategory(tissus));
  if (auto changes = StoreChanges::shared()) changes->flush();
  EXPECT_TRUE(form->categories().empty());
  idle();
}

TEST_F(ProductPagesTest, ShopOwnerCreatesEditsAndDeletesAProduct) {
  // Room for a single product is deliberate: the first save fills the category, the second is
  // refused for it, and the deletion at the end must bring qteItem back from 1 to 0.
  const Category quincaillerie =
      seedCategory({.titre = "Quincaillerie", .qteItem = 0, .maxItem = 1,
                    .categoryType = CategoryType::PRODUIT});
  seedCategory({.titre = "kg", .description = "Kilogramme", .categoryType = CategoryType::UNITE});
  openPage("/equipements");
  ASSERT_NE(list(), nullptr);
  EXPECT_FALSE(list()->showsList());
  EquipementCardAdd* form = list()->sideForm();
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(pickersLoaded(form, 1));
  ASSERT_EQ(form->unites().size(), 1u);

  // A new product shows 0.00 as its price; the purchase price gives the sale price.
  EXPECT_EQ(form->saleField()->text(), "0.00");
  // A new product has no field for the remaining quantity; it starts equal to the initial one,
  // which is why 100 is expected for both after the save. The field exists when a stored product
  // is edited.
  EXPECT_EQ(form->qteRestanteField(), nullptr);
  picker->answers = {picture("cable.png")};
  QTest::mouseClick(form->photo(), Qt::LeftButton);
  ASSERT_TRUE(form->photo()->picked());
  type(form->codeBarField(), "6001234567890");
  fill(form, "Cable 2.5mm", "100", "1000");
  // 1000 plus the structure's 20 % is 1200. Typing 1500 next works the other way round and
  // rewrites the margin: 500 over 1000 is 50 %, the value the stored product must carry instead of
  // the structure's 20.
  EXPECT_EQ(form->saleField()->text(), "1200.00");
  type(form->saleField(), "1500");
  EXPECT_EQ(form->equipement()->margeProduit, 50.0);
  form->chooseCategory(form->categories().front());
  form->chooseUnite(form->unites().front());
  click(form->saveButton());
  ASSERT_TRUE(saved());
  EXPECT_EQ(toast().substr(0, 7), "success");
  // Saving from the side form leaves the route as it was; the form page, further down, comes back
  // to this same single route after its save.
  EXPECT_EQ(router->routes(), std::vector<std::string>{"/equipements"});

  ASSERT_EQ(products().size(), 1u);
  const Equipement stored = products().front();
  EXPECT_EQ(stored.name, "Cable 2.5mm");
  EXPECT_EQ(stored.codeBar, "6001234567890");
  EXPECT_EQ(stored.qteInitial, 100);
  EXPECT_EQ(stored.qteRestante, 100);
  EXPECT_EQ(stored.qteAlertStock, 28);
  EXPECT_EQ(stored.margeProduit, 50.0);
  EXPECT_EQ(stored.categoryId, quincaillerie.id);
  EXPECT_EQ(stored.unite, "kg");
  EXPECT_EQ(stored.structureId, kStructureId);
  EXPECT_EQ(stored.equipementType, EquipementType::PRODUIT);
  ASSERT_TRUE(stored.urlMedia);
  // One file went up for one save. The count is compared again after the edit, where it must still
  // be 1.
  ASSERT_EQ(backend.uploads().size(), 1u);
  EXPECT_NE(backend.uploads().front().path.find("equipement"), std::string::npos);
  EXPECT_EQ(storedCategory(*quincaillerie.id).qteItem, 1);
  EXPECT_EQ(shownNames(), std::vector<std::string>{"Cable 2.5mm"});
  EXPECT_FALSE(EquipementCard::atAlert(stored));

  // The side form starts afresh: no picture carried over, no fields.
  EquipementCardAdd* fresh = list()->sideForm();
  ASSERT_NE(fresh, nullptr);
  // The side form is replaced after a save, not emptied, so the old pointer must not be used from
  // here on. Tests that save from the side form more than once ask list() for it again each time.
  ASSERT_NE(fresh, form);
  EXPECT_FALSE(fresh->photo()->picked());
  EXPECT_TRUE(fresh->nameField()->text().isEmpty());
  // From the first add on, the side form and the form page share one product holder. Codes relayed
  // by the scanner are written into equipementEdit, so this sharing is what lets them reach the
  // side form.
  EXPECT_EQ(controller()->equipementEdit, controller()->equipementSideForm);

  // The category is full now: the picker refuses it, and so does the store.
  ASSERT_TRUE(pickersLoaded(fresh, 1));
  // Having one category in the list does not show whether it was read before or after the first
  // save. Loading again makes sure the form holds qteItem 1 against maxItem 1, on which the
  // picker's refusal depends.
  test::runTask(fresh->init());
  fill(fresh, "Vis 6mm", "50", "25");
  const std::string full =
      "Le nombre de produit pouvant etre associé à cette categorie est atteint.";
  // The success toast of the first save is removed, so that the one read next is the answer to
  // choosing the full category.
  ToastQueue::instance().clear();
  fresh->chooseCategory(fresh->categories().front());
  EXPECT_EQ(toast().substr(0, 5), "error");
  EXPECT_NE(toast().find(full), std::string::npos);
  // The refusal must leave the product without a category. The id is then written by hand, which
  // steps around the picker's check and leaves the store to refuse the save.
  EXPECT_FALSE(fresh->equipement()->categoryId.has_value());
  fresh->equipement()->categoryId = quincaillerie.id;  // as a form loaded before the first save
  click(fresh->saveButton());
  ASSERT_TRUE(waitFor([] { return ToastQueue::instance().isBusy(); }));
  EXPECT_NE(toast().find(full), std::string::npos);
  EXPECT_EQ(products().size(), 1u);

  // Edit on the form page: the stock falls to the alert level; createAt stays
  // (as the push's answer stored it, to the millisecond).
  idle();
  const std::optional<DateTime> created = products().front().createAt;
  list()->trigger("edit", 0);
  ASSERT_EQ(router->currentRoute(), "/equipements/create");
  AddEquipementScreen* page = screen<AddEquipementScreen>();
  ASSERT_NE(page, nullptr);
  EquipementCardAdd* edit = page->form();
  EXPECT_EQ(edit->nameField()->text(), "Cable 2.5mm");
  // The stored price comes back into the field with two decimals, unlike the "1000" that was
  // typed.
  EXPECT_EQ(edit->prixField()->text(), "1000.00");
  ASSERT_NE(edit->qteRestanteField(), nullptr);
  // 28 is exactly the stored alert level, so the edited product must be tinted: the comparison
  // includes equality.
  type(edit->qteRestanteField(), "28");
  type(edit->nameField(), "Cable 2.5 mm");
  click(edit->saveButton());
  ASSERT_TRUE(saved());
  EXPECT_EQ(toast().substr(0, 7), "success");
  EXPECT_EQ(router->routes(), std::vector<std::string>{"/equipements"});
  ASSERT_EQ(products().size(), 1u);
  const Equipement edited = products().front();
  EXPECT_EQ(edited.id, stored.id);
  EXPECT_EQ(edited.createAt, created);
  EXPECT_EQ(edited.name, "Cable 2.5 mm");
  EXPECT_EQ(edited.qteRestante, 28);
  // The edit did not touch the picture, so its address is kept and nothing more is uploaded.
  // Likewise the category still counts one product, because saving an existing product again must
  // not add to qteItem.
  EXPECT_EQ(edited.urlMedia, stored.urlMedia);
  EXPECT_EQ(backend.uploads().size(), 1u);
  EXPECT_TRUE(EquipementCard::atAlert(edited));
  EXPECT_EQ(storedCategory(*quincaillerie.id).qteItem, 1);

  // Delete: "Effectuer" at once, the card goes, the category has room again.
  list()->trigger("delete", 0);
  XButton* confirm = popoverButton("continue");
  ASSERT_NE(confirm, nullptr);
  QTest::mouseClick(confirm, Qt::LeftButton);
  // products() leaves out records marked as deleted, so this waits for the mark as well as for a
  // real removal.
  ASSERT_TRUE(waitFor([&] { return products().empty(); }));
  idle();
  EXPECT_EQ(storedCategory(*quincaillerie.id).qteItem, 0);
  EXPECT_FALSE(list()->showsList());
}

// A product form opened before a sale: its save stores the stock change the
// user typed against what the form opened with, never the figures it holds.
TEST_F(ProductPagesTest, AStockEditFromAnOpenFormKeepsASaleMadeMeanwhile) {
  Equipement product = seedProduct({.name = "Tissu wax", .qteInitial = 20, .qteRestante = 10,
                                    .prix = 500});
  EquipementServices services;
  // Read from the store at each call, so every check sees the record as it is then, not the copy
  // that was seeded.
  const auto stock = [&] { return *db->collection<Equipement>().get(*product.id); };
  // Gives null when the form page did not open. A fatal assertion cannot be used in a function
  // that returns a value, so each caller asserts on the pointer.
  const auto openEdit = [&] {
    openPage("/equipements");
    list()->trigger("edit", 0);
    AddEquipementScreen* page = screen<AddEquipementScreen>();
    return page ? page->form() : nullptr;
  };
  // Putting units in the selection moves them from qteRestante to qteSelectionne and leaves
  // qteInitial alone: 3 units turn 10 and 0 into 7 and 3. A failed assertion leaves just this
  // lambda, not the test.
  const auto sell = [&](std::int64_t units) {
    ASSERT_TRUE(test::runTask(services.addToSelection(*product.id, units, std::nullopt)));
    idle();
  };

  // Renamed only: the three units sold meanwhile stay sold.
  EquipementCardAdd* edit = openEdit();
  ASSERT_NE(edit, nullptr);
  // The sale comes after the form has opened, so the form still holds 10. Writing that figure back
  // would undo the sale; since the field was not touched, its change is 0 and the stored 7 must
  // stand.
  sell(3);
  type(edit->nameField(), "Tissu wax bleu");
  click(edit->saveButton());
  ASSERT_TRUE(saved());
  EXPECT_EQ(stock().name, "Tissu wax bleu");
  EXPECT_EQ(stock().qteRestante, 7);
  EXPECT_EQ(stock().qteInitial, 20);
  EXPECT_EQ(stock().qteSelectionne, 3);

  // Two units found (7 shown, 9 typed) and a delivery of 5 counted (20 -> 25)
  // while two more are sold: both changes count.
  edit = openEdit();
  ASSERT_NE(edit, nullptr);
  ASSERT_EQ(edit->qteRestanteField()->text(), "7");
  sell(2);
  // The form opened with 7 and gets 9, a change of +2, while the store has gone down to 5 by the
  // second sale; 5 + 2 is 7. The initial quantity goes from 20 to 25, a change of +5 applied to
  // its own figure and not added to what remains.
  type(edit->qteRestanteField(), "9");
  type(edit->qteInitialField(), "25");
  click(edit->saveButton());
  ASSERT_TRUE(saved());
  EXPECT_EQ(toast().substr(0, 7), "success");
  EXPECT_EQ(stock().qteRestante, 7);  // 10 - 3 - 2 + 2
  EXPECT_EQ(stock().qteInitial, 25);
  EXPECT_EQ(stock().qteSelectionne, 5);
}

// A product form closed without saving: the product list, the point of sale
// and the store all show the stored prices, also once the page opens again;
// a save shows on all three at once.
TEST_F(ProductPagesTest, AFormClosedWithoutSavingLeavesTheStoredPricesEverywhere) {
  // The product's own margin of 200 % makes 0.10 sell at 0.30. The structure's 20 % would make it
  // 0.12, so the checks also notice a price worked out with the wrong margin.
  const Equipement product =
      seedProduct({.name = "Bonbon", .qteInitial = 50, .qteRestante = 50, .prix = 0.10,
                   .margeProduit = 200.0});
  // A point of sale with its own list, loaded once here. Whatever it shows later has to reach it
  // through the changes in the store, since the test does not load it again.
  VenteController pos(std::make_shared<CategoryServices>(),
                      std::make_shared<DevisFactureServices>(),
                      std::make_shared<EquipementServices>(),
                      std::make_shared<UserAccountServices>());
  test::runTask(pos.onReady());
  // Gives nothing when the product is not in the list; the checks turn that into 0, which is too
  // far from the expected price to pass.
  const auto sold = [&]() -> std::optional<double> {
    for (const VenteController::Item& item : pos.allEquipementList) {
      if (item->id == product.id) return EquipementServices::getProduitPrise(*item);
    }
    return std::nullopt;
  };
  const auto listed = [&]() -> std::optional<Equipement> {
    RecordListModel* rows = controller()->listEquipement;
    const int row = rows->rowOfId(*product.id);
    if (row < 0) return std::nullopt;
    return *RecordListModel::recordAt<Equipement>(rows->index(row, 0));
  };
  const auto stored = [&] { return *db->collection<Equipement>().get(*product.id); };
  const auto openEdit = [&] {
    list()->trigger("edit", 0);
    AddEquipementScreen* page = screen<AddEquipementScreen>();
    return page ? page->form() : nullptr;
  };

  openPage("/equipements");
  EquipementCardAdd* edit = openEdit();
  ASSERT_NE(edit, nullptr);
  idle();
  // The requests are counted after idle, so that the traffic of opening the pages is over and any
  // further request would come from the unsaved form.
  const std::size_t requests = backend.journal().size();
  type(edit->prixField(), "0.7");
  // Shows that the typed price did reach the form's product. Without this, finding 0.10 everywhere
  // afterwards would prove nothing.
  EXPECT_NEAR(edit->equipement()->prix.value_or(0), 0.7, 1e-9);
  QTest::mouseClick(router->currentScreen()->findChild<QWidget*>(QStringLiteral("close")),
                    Qt::LeftButton);
  idle();
  ASSERT_EQ(router->routes(), std::vector<std::string>{"/equipements"});
  EXPECT_EQ(backend.journal().size(), requests) << "nothing pushed";
  // The controller's product still has the old price, so the form was working on a copy. If it
  // edited the shared record, the next page to read it would show a price nobody saved.
  EXPECT_EQ(controller()->equipementEdit->value()->prix, 0.10);
  // The first pass checks right after the close. Its last step opens the page again for the second
  // pass, and the second pass leaves the list open for the edit that follows the loop.
  for (const char* when : {"closed", "opened again"}) {
    ASSERT_TRUE(listed()) << when;
    EXPECT_EQ(listed()->prix, 0.10) << when;
    // Compared with a tolerance because 0.10 and its triple have no exact binary form; the stored
    // 0.10 itself is compared exactly, as it must not have been recalculated.
    EXPECT_NEAR(EquipementServices::getProduitPrise(*listed()), 0.30, 1e-9) << when;
    EXPECT_NEAR(sold().value_or(0), 0.30, 1e-9) << when;
    EXPECT_EQ(stored().prix, 0.10) << when;
    EXPECT_EQ(stored().margeProduit, 200.0) << when;
    openPage("/equipements");
  }
  edit = openEdit();
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->prixField()->text(), "0.10");

  type(edit->prixField(), "0.7");
  click(edit->saveButton());
  ASSERT_TRUE(saved());
  EXPECT_EQ(toast().substr(0, 7), "success");
  if (auto changes = StoreChanges::shared()) changes->flush();
  EXPECT_NEAR(stored().prix.value_or(0), 0.7, 1e-9);
  // The expected price is worked out from the stored record, so the check is that the list and the
  // point of sale agree with the store. The flush before it delivers the change to both.
  const double price = EquipementServices::getProduitPrise(stored());
  ASSERT_TRUE(listed());
  EXPECT_NEAR(listed()->prix.value_or(0), 0.7, 1e-9);
  EXPECT_NEAR(EquipementServices::getProduitPrise(*listed()), price, 1e-9);
  EXPECT_NEAR(sold().value_or(0), price, 1e-9);
}

TEST_F(ProductPagesTest, PictureGoesUpOnceAndOnlyWhenItIsOne) {
  // The list is declared before the form because the form's callback writes to it by reference; it
  // must outlive the form. One entry stands for one save that got past the form's checks.
  std::vector<Equipement> saves;
  EquipementCardAdd form(std::make_shared<Equipement>(),
                         [&](std::shared_ptr<Equipement> e) { saves.push_back(*e); });
  form.show();
  // A file that is no picture is not sent; the save stops and the file is dropped.
  const std::filesystem::path text = dir.path() / "notes.txt";
  { std::ofstream(text) << "not a picture"; }
  picker->answers = {text};
  QTest::mouseClick(form.photo(), Qt::LeftButton);
  // The fields are filled once. The refused save must leave them as they are, since the second
  // attempt changes the picture alone and is expected to go through.
  fill(&form, "Prise", "10", "500");
  click(form.saveButton());
  ASSERT_TRUE(waitFor([] { return ToastQueue::instance().isBusy(); }));
  // The picture is checked before anything leaves the form: an error, no callback and no upload.
  // Dropping the file also matters, otherwise the same file would be in the way of the next save.
  EXPECT_EQ(toast().substr(0, 5), "error");
  EXPECT_TRUE(saves.empty());
  EXPECT_TRUE(backend.uploads().empty());
  EXPECT_FALSE(form.photo()->picked());

  // A picture goes up once; saving the same product again (a retry) sends nothing.
  picker->answers = {picture("prise.png")};
  QTest::mouseClick(form.photo(), Qt::LeftButton);
  click(form.saveButton());
  ASSERT_TRUE(waitFor([&] { return saves.size() == 1; }));
  ASSERT_TRUE(saves[0].urlMedia);
  // The form keeps the address it got from the first upload, so the second save hands over the
  // same urlMedia and the upload count stays at 1.
  click(form.saveButton());
  ASSERT_TRUE(waitFor([&] { return saves.size() == 2; }));
  EXPECT_EQ(saves[1].urlMedia, saves[0].urlMedia);
  EXPECT_EQ(backend.uploads().size(), 1u);
}

// A picture just chosen shows whole, without the icon that invites a choice;
// a category made from the form's menu comes back chosen.
TEST_F(ProductPagesTest, AChosenPictureShowsWholeAndACategoryMadeFromTheFormIsChosen) {
  seedCategory({.titre = "Outils", .categoryType = CategoryType::PRODUIT});
  openPage("/equipements");
  EquipementCardAdd* form = list()->sideForm();
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(pickersLoaded(form, 1));

  QWidget* icon = form->photo()->findChild<QWidget*>(QStringLiteral("photoIcon"));
  ASSERT_NE(icon, nullptr);
  // Seen before the choice, so that its absence afterwards is due to the picture.
  EXPECT_TRUE(icon->isVisible());
  picker->answers = {picture("cable.png")};
  QTest::mouseClick(form->photo(), Qt::LeftButton);
  ASSERT_TRUE(form->photo()->picked());
  EXPECT_FALSE(icon->isVisible());
  // Where the icon's frame stood, the picture's own colour.
  const QImage drawn = form->photo()->grab().toImage();
  // A point 25 pixels left of the centre, halfway down. An exact match with the picture's colour
  // needs both the icon gone and the picture drawn that far.
  const QPoint frame(drawn.width() / 2 - 25, drawn.height() / 2);
  EXPECT_EQ(drawn.pixelColor(frame), QColor(0x1E, 0x88, 0xE5));

  Popover* menu = form->openCategoryMenu();
  ASSERT_NE(menu, nullptr);
  // The first entry of the menu is the one that leads to the page for a new category, ahead of the
  // existing ones.
  auto* add = menu->findChild<XButton*>(QStringLiteral("entry0"));
  ASSERT_NE(add, nullptr);
  QTest::mouseClick(add, Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return router->currentRoute() == "/category/create-category-produit"; }));
  auto* page = screen<AddCategoryScreen>();
  ASSERT_NE(page, nullptr);
  type(page->form()->field("titre"), "Visserie");
  click(page->form()->saveButton());
  // The form is still used after another page was opened over it and closed, so the side form must
  // not be rebuilt on the way. The new category arrives in it by itself; the test does not choose
  // it.
  ASSERT_TRUE(waitFor([&] { return form->equipement()->category == "Visserie"; }));
  EXPECT_EQ(router->currentRoute(), "/equipements");
  const auto made = std::find_if(form->categories().begin(), form->categories().end(),
                                 [](const Category& c) { return c.titre == "Visserie"; });
  ASSERT_NE(made, form->categories().end());
  // Both the title and the id must be set: a title without its id would show a choice that is not
  // linked to the category.
  EXPECT_EQ(form->equipement()->categoryId, made->id);
  idle();
}

// The pull indicator and the toasts stand below the page's search field.
TEST_F(ProductPagesTest, PullIndicatorAndToastsLeaveTheSearchFieldVisible) {
  seedProduct({.name = "Marteau"});
  openPage("/equipements");
  ASSERT_NE(list(), nullptr);
  XTextSearch* search = list()->search();
  ASSERT_NE(search, nullptr);
  // The widgets have different parents, so their edges are turned into window coordinates before
  // being compared. There y grows downwards: "below" means a top edge greater than or equal to the
  // other's bottom edge.
  const auto bottomOf = [&](const QWidget* w) {
    return w->mapTo(window.get(), QPoint(0, w->height())).y();
  };
  const auto topOf = [&](const QWidget* w) { return w->mapTo(window.get(), QPoint(0, 0)).y(); };

  QWidget* viewport = list()->listView()->viewport();
  // An angle of 120 is one notch of a usual wheel, turned upwards. With a single row the list is
  // already at its top, so the notch counts as a pull. The event goes to the viewport, where an
  // item view receives its wheel input.
  QWheelEvent wheel(QPointF(50, 50), viewport->mapToGlobal(QPointF(50, 50)), QPoint(),
                    QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(viewport, &wheel);
  PullRefresh* pull = PullRefresh::of(list()->listView());
  ASSERT_NE(pull, nullptr);
  ASSERT_TRUE(pull->indicator()->isVisible());
  EXPECT_GE(topOf(pull->indicator()), bottomOf(search));

  CustomToast::errorToast(QStringLiteral("Rien"));
  ASSERT_TRUE(waitFor([] { return ToastQueue::instance().current() != nullptr; }));
  ToastBar* bar = ToastQueue::instance().current();
  // The position is read once the bar has stopped moving; during the animation it would be
  // somewhere on the way.
  ASSERT_TRUE(waitFor([&] { return !bar->isAnimating(); }));
  EXPECT_GE(topOf(bar), bottomOf(search));
  ToastQueue::instance().clear();
  idle();
}

// The purchase price gives the sale price to the cent, and the margin it was
// made with (the product's own, else the structure's) stays the product's.
TEST_F(ProductPagesTest, SalePriceFromThePurchasePriceKeepsTheMargin) {
  // The price is rounded to the nearest cent, not cut: 1235 × 1.125 is 1389.375 and shows 1389.38,
  // 1235 × 1.1925 is 1472.7375 and shows 1472.74. The product's own 35 % wins over the structure's
  // 12.5 %, so 1000 gives 1350. An empty or zero purchase price gives 0.00.
  const struct {
    double structureMargin;
    std::optional<double> productMargin;
    const char* prix;
    const char* sale;
  } cases[] = {
      {10, std::nullopt, "447.1875", "491.91"},  // 491.90625 exactly
      {10, std::nullopt, "0.7", "0.77"},          // 0.77000000000000002
      {12.5, std::nullopt, "1235", "1389.38"},
      {19.25, std::nullopt, "1235", "1472.74"},
      {10, std::nullopt, "1235", "1358.50"},
      {0, std::nullopt, "1235", "1235.00"},
      {12.5, 35.0, "1000", "1350.00"},
      {12.5, std::nullopt, "", "0.00"},
      {12.5, 35.0, "0", "0.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prix);
    state->currentStructure->margeProduit = c.structureMargin;
    auto product = std::make_shared<Equipement>(Equipement{.margeProduit = c.productMargin});
    EquipementCardAdd form(product, [](std::shared_ptr<Equipement>) {});
    form.show();
    // Typing "1" first makes the next entry a real change, even in the row whose price is empty,
    // so the sale price is worked out again there too.
    type(form.prixField(), "1");
    type(form.prixField(), c.prix);
    EXPECT_EQ(form.saleField()->text().toStdString(), c.sale);
    // The margin stays as it was also when the price ends up empty or zero, ready for the next
    // price typed.
    EXPECT_EQ(form.equipement()->margeProduit, c.productMargin.value_or(c.structureMargin));
  }
  // A stored product opens with its sale price to the cent too.
  state->currentStructure->margeProduit = 10;
  auto stored = std::make_shared<Equipement>(Equipement{.id = 4, .prix = 447.1875});
  EquipementCardAdd form(stored, [](std::shared_ptr<Equipement>) {});
  EXPECT_EQ(form.saleField()->text(), "491.91");
  EXPECT_FALSE(stored->margeProduit.has_value()) << "opening changes nothing";
  // A sale price typed sets the margin; the next purchase price keeps it.
  form.show();
  type(form.prixField(), "400");
  EXPECT_EQ(form.saleField()->text(), "440.00");
  // 440.00 was 400 plus the structure's 10 %. Now 452 over 400 makes the margin 13 %, and the next
  // price uses it: 500 × 1.13 is 565. The structure's 10 % would give 550.
  type(form.saleField(), "452");
  type(form.prixField(), "500");
  EXPECT_EQ(form.saleField()->text(), "565.00");
  ASSERT_TRUE(form.equipement()->margeProduit.has_value());
  EXPECT_NEAR(*form.equipement()->margeProduit, 13.0, 1e-9);
  EXPECT_FALSE(stored->margeProduit.has_value()) << "the form edits a copy";
}

// Prices and quantities typed as a person types them, then ENREGISTRE: the
// stored product holds the numbers the fields show, or nothing is saved and
// the field that reads as no number says so.
TEST_F(ProductPagesTest, TheStoredNumbersAreTheNumbersTheFieldsShow) {
  // Spaces and letters are dropped and the digits close up, so "12a50" is 1250 in the field and in
  // the store. What still reads as no number is refused: two dots, a lone dot, or a quantity that
  // is not whole. Each refused row has exactly one such field, on which the count of error texts
  // relies.
  const struct {
    const char* qte;
    const char* prix;
    const char* sale;
    std::optional<std::int64_t> storedQte;  // none: nothing saved
    double storedPrix;
    double storedSale;
  } cases[] = {
      {"1 000", "1 500", "2 000", 1000, 1500.0, 2000.0},
      {"12a", "12a50", "1 250.5", 12, 1250.0, 1250.5},
      {"10", "1.2.3", "100", std::nullopt, 0, 0},
      {"10", ".", "100", std::nullopt, 0, 0},
      {"12.5", "100", "150", std::nullopt, 0, 0},
      {"10", "100", "1.500.000", std::nullopt, 0, 0},
  };
  openPage("/equipements");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.qte) + " " + c.prix + " " + c.sale);
    EquipementCardAdd* form = list()->sideForm();
    ASSERT_NE(form, nullptr);
    const std::size_t before = products().size();
    type(form->nameField(), "Clou");
    type(form->qteInitialField(), c.qte);
    type(form->prixField(), c.prix);
    // Typed last, because entering the purchase price overwrites this field with a derived price.
    type(form->saleField(), c.sale);
    click(form->saveButton());
    if (!c.storedQte) {
      // There is no event to wait for when nothing is saved, so a save made by mistake gets its
      // time to show up before the products are counted.
      idle();
      EXPECT_EQ(products().size(), before);
      QStringList errors;
      for (XTextFieldText* f : {form->qteInitialField(), form->prixField(), form->saleField()}) {
        if (!f->errorText().isEmpty()) errors << f->errorText();
      }
      EXPECT_EQ(errors.size(), 1) << errors.join(" | ").toStdString();
      // The next case on a new form.
      openPage("/equipements");
      continue;
    }
    ASSERT_TRUE(saved());
    ASSERT_EQ(products().size(), before + 1);
    // The newest record is expected at the end of the collection here, which the growth by one
    // checked just above does not prove by itself.
    const Equipement stored = products().back();
    EXPECT_EQ(stored.qteInitial, c.storedQte);
    EXPECT_EQ(stored.prix, c.storedPrix);
    // An exact comparison on purpose. What is stored is the margin, and 2000 over 1500 is 33.33…
    // %, which has no exact form; the price worked out from it must still come back as 2000.
    EXPECT_EQ(EquipementServices::getProduitPrise(stored), c.storedSale);
  }
}

// The margin is a share of the purchase price, so without a usable one there is nothing to divide
// by and the field is left empty. The product starts with 35 %, which the first row must clear.
TEST_F(ProductPagesTest, MarginWithoutPurchasePriceIsLeftOut) {
  std::vector<Equipement> saves;
  auto product = std::make_shared<Equipement>(Equipement{.margeProduit = 35.0});
  EquipementCardAdd form(product, [&](std::shared_ptr<Equipement> e) { saves.push_back(*e); });
  form.show();
  // The rows run on the same form and their order matters: the 50 % of the second row must be gone
  // after the empty price of the third. A sale below the purchase price is kept as it is: 100 for
  // 200 is -50 %.
  const struct {
    const char* prix;
    const char* sale;
    std::optional<double> margin;
  } cases[] = {
      {"0", "1500", std::nullopt},
      {"1000", "1500", 50.0},
      {"", "1500", std::nullopt},
      {"1.2.3", "1500", std::nullopt},
      {"200", "100", -50.0},
  };
  for (const auto& c : cases) {
    type(form.prixField(), c.prix);
    type(form.saleField(), c.sale);
    EXPECT_EQ(form.equipement()->margeProduit, c.margin) << c.prix << " -> " << c.sale;
  }
  type(form.nameField(), "Clou");
  type(form.qteInitialField(), "7");
  type(form.prixField(), "0");
  type(form.saleField(), "100");
  click(form.saveButton());
  ASSERT_TRUE(waitFor([&] { return saves.size() == 1; }));
  EXPECT_FALSE(saves[0].margeProduit.has_value());
  // Sent as it is stored: no number that is not finite.
  EXPECT_TRUE(record::toJson(saves[0]).at("margeProduit").is_null());
  EXPECT_EQ(saves[0].qteAlertStock, 2);  // floor(7 × 0.29)
  // A structure without an alert level counts 10 %.
  state->currentStructure->alertStock.reset();
  // The same form saves a second time after the setting was removed, so the level is worked out at
  // the save and not when the form opens. 75 at 10 % is 7.5 and gives 7; at the former 29 % it
  // would be 21.
  type(form.qteInitialField(), "75");
  click(form.saveButton());
  ASSERT_TRUE(waitFor([&] { return saves.size() == 2; }));
  EXPECT_EQ(saves[1].qteAlertStock, 7);
}

TEST_F(ProductPagesTest, CodesReachTheProductBeingEdited) {
  openPage("/equipements");
  ASSERT_NE(controller(), nullptr);
  // Opening the products page is what sets the hook; without it a relayed code has no product to
  // go to.
  ASSERT_TRUE(menu->scanHook.isSet());
  // Relayed before the first add: into the form page's product, not the side form's.
  EXPECT_TRUE(menu->scanHook.call("4006381333931"));
  EXPECT_EQ(controller()->equipementEdit->value()->codeBar, "4006381333931");
  EXPECT_FALSE(controller()->equipementSideForm->value()->codeBar.has_value());
  // The form page edits the product held in equipementEdit, so it opens with the code that arrived
  // before it existed.
  router->push("/equipements/create");
  AddEquipementScreen* page = screen<AddEquipementScreen>();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->form()->codeBarField()->text(), "4006381333931");
  // While the page shows, the next code shows in its field at once.
  menu->scanHook.call("123456");
  EXPECT_EQ(page->form()->codeBarField()->text(), "123456");
}

// After a first add from the side form, it edits the form page's product: a
// relayed code shows in it beside what is typed, and its save stores the code.
TEST_F(ProductPagesTest, ACodeRelayedAfterAFirstAddReachesTheSideForm) {
  openPage("/equipements");
  EquipementCardAdd* side = list()->sideForm();
  ASSERT_NE(side, nullptr);
  fill(side, "Pagne wax", "10", "3000");
  click(side->saveButton());
  ASSERT_TRUE(saved());
  // Without clearing, the toast of the first save would still be there and the wait after the
  // second save could take it for the new one.
  ToastQueue::instance().clear();
  idle();
  ASSERT_EQ(controller()->equipementSideForm, controller()->equipementEdit);
  side = list()->sideForm();
  ASSERT_NE(side, nullptr);
  // Typed before the code arrives, so the checks below show that the code is added to the form and
  // does not reload it over unsaved text.
  fill(side, "Robe rouge", "4", "9000");

  ASSERT_TRUE(menu->scanHook.call("4006381333931"));
  EXPECT_EQ(controller()->equipementEdit->value()->codeBar, "4006381333931");
  EXPECT_EQ(side->codeBarField()->text(), "4006381333931");
  EXPECT_EQ(side->equipement()->codeBar, "4006381333931");
  EXPECT_EQ(side->nameField()->text(), "Robe rouge");
  EXPECT_EQ(side->qteInitialField()->text(), "4");

  click(side->saveButton());
  ASSERT_TRUE(saved());
  EXPECT_EQ(toast().substr(0, 7), "success");
  // Looked up by name because two products are stored by now. It stays empty when the second save
  // did not store one, which the assertion below reports.
  std::optional<Equipement> robe;
  for (const Equipement& e : products()) {
    if (e.name == "Robe rouge") robe = e;
  }
  ASSERT_TRUE(robe);
  EXPECT_EQ(robe->codeBar, "4006381333931");
  EXPECT_EQ(robe->qteInitial, 4);
}

TEST_F(ProductPagesTest, PhoneCameraScansGoThroughTheScannerSlot) {
  // A phone on a loopback "network": the search for a desktop finds nobody.
  qputenv("ZELVORA_SCAN_LINK_ADDRESS", "127.0.0.1");
  qputenv("ZELVORA_SCAN_LINK_PROBE_TIMEOUT_MS", "200");
  // The guard removes both variables on every way out, including a failed assertion, so later
  // tests do not search with this address or the short timeout of 200 ms.
  const auto linkEnv = qScopeGuard([] {
    qunsetenv("ZELVORA_SCAN_LINK_ADDRESS");
    qunsetenv("ZELVORA_SCAN_LINK_PROBE_TIMEOUT_MS");
  });
  // The kind has to be set before the form is built, since the form is expected to carry the scan
  // chooser on a phone. TearDown sets it back.
  Platform::setKind(PlatformKind::phone);
  EquipementCardAdd form(std::make_shared<Equipement>(), {});
  form.show();
  ASSERT_NE(form.scanChooser(), nullptr);
  // No camera scanner yet: told, nothing written.
  form.scanForDevice();
  EXPECT_EQ(toast().substr(0, 5), "error");
  EXPECT_FALSE(form.equipement()->codeBar.has_value());

  int opened = 0;
  // Stands for the camera: it answers at once with a code and counts its openings. It holds a
  // reference to the local counter, which is why TearDown empties the slot.
  productCodeScanner() = [&](QWidget*, std::function<void(const std::string&)> onCode) {
    ++opened;
    onCode("9780201379624");
  };
  ToastQueue::instance().clear();
  auto* chooser = static_cast<CodeBarScanModeWidget*>(form.scanChooser());
  ASSERT_NE(chooser->open(), nullptr);
  XButton* device = popoverButton("scanForDevice");
  ASSERT_NE(device, nullptr);
  QTest::mouseClick(device, Qt::LeftButton);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(form.equipement()->codeBar, "9780201379624");
  EXPECT_EQ(form.codeBarField()->text(), "9780201379624");

  // For the computer: the code goes to the desktop, not into this form.
  form.equipement()->codeBar.reset();
  // The code was cleared first, so any value found at the end could only have come from this
  // second scan.
  ASSERT_NE(chooser->open(), nullptr);
  XButton* computer = popoverButton("scanForComputer");
  ASSERT_NE(computer, nullptr);
  QTest::mouseClick(computer, Qt::LeftButton);
  // Waited for, unlike the first scan, because the search for a desktop comes before the scanner
  // opens. The scanner opens even though nobody answers, and its code still must not land in the
  // form.
  ASSERT_TRUE(waitFor([&] { return opened == 2; }));
  EXPECT_FALSE(form.equipement()->codeBar.has_value());
}

TEST_F(ProductPagesTest, SearchAndCategoryFilter) {
  const Category outils = seedCategory({.titre = "Outils", .categoryType = CategoryType::PRODUIT});
  const Category cables = seedCategory({.titre = "Câbles", .categoryType = CategoryType::PRODUIT});
  seedProduct({.codeBar = "111", .categoryId = outils.id, .name = "Marteau"});
  seedProduct({.codeNPIU = "NP-77", .categoryId = cables.id, .name = "Câble souple"});
  seedProduct({.name = "Pince", .description = "Pince coupante isolée"});
  // A product with no fields filled in must get through the search without trouble, and it heads
  // the unfiltered list under an empty name.
  seedProduct({});
  openPage("/equipements");
  EquipementController* c = controller().get();
  ASSERT_EQ(c->listCategory.size(), 3u);
  EXPECT_EQ(c->listCategory[0].titre, "TOUTES");

  // The search looks in the name, the bar code, the codeNPIU and the description, ignoring case.
  // It works together with the category: "marteau" under "Câbles" finds nothing although the
  // product exists. Without either, the list runs from the last stored to the first.
  const struct {
    std::optional<std::int64_t> category;
    const char* text;
    std::vector<std::string> shown;
  } cases[] = {
      {std::nullopt, "", {"", "Pince", "Câble souple", "Marteau"}},
      {std::nullopt, "MARTEAU", {"Marteau"}},
      {std::nullopt, "111", {"Marteau"}},
      {std::nullopt, "np-7", {"Câble souple"}},
      {std::nullopt, "coupante", {"Pince"}},
      {std::nullopt, "zzz", {}},
      {outils.id, "", {"Marteau"}},
      {cables.id, "câble", {"Câble souple"}},
      {cables.id, "marteau", {}},
  };
  for (const auto& k : cases) {
    // The category is chosen before the search text, because choosing one drops the search in
    // force. The other way round, the rows that have both would be checked without their text.
    c->chooseCategory(k.category ? (k.category == outils.id ? outils : cables)
                                 : EquipementController::toutes());
    c->searchEquipement(QString::fromUtf8(k.text));
    EXPECT_EQ(shownNames(), k.shown) << k.text;
  }
  // A category chosen after a search shows the whole category, and the
  // search field empties with it.
  c->searchEquipement("zzz");
  c->noteSearch(QStringLiteral("field"), QStringLiteral("zzz"));
  c->chooseCategory(outils);
  EXPECT_EQ(shownNames(), std::vector<std::string>{"Marteau"});
  EXPECT_EQ(c->searchOf(QStringLiteral("field")), QString());
  EXPECT_EQ(c->categoryFieldController.text(), "Outils");
  // The filter's suggestions follow what is typed.
  c->filterCategories("câ");
  // "câ" must find "Câbles" whatever the case of the first letter, and both "Outils" and the
  // "TOUTES" entry leave the suggestions.
  ASSERT_EQ(c->listCategoryDisplay.size(), 1u);
  EXPECT_EQ(c->listCategoryDisplay[0].titre, "Câbles");
  // A reload keeps the category and the search in force.
  c->searchEquipement("marteau");
  test::runTask(c->getAllEquipement());
  EXPECT_EQ(shownNames(), std::vector<std::string>{"Marteau"});
  // "Pince" exists but not in "Outils", the category still chosen. An empty list after the reload
  // therefore shows that both conditions are applied again, not just the latest one.
  c->searchEquipement("pince");
  test::runTask(c->getAllEquipement());
  EXPECT_TRUE(shownNames().empty());
}

// The list shows the newest change first, as the other lists do: a product
// stored while the page is open (a new one, an edited one, one pulled with an
// older change) takes its place by its change time, not the end of the list.
TEST_F(ProductPagesTest, NewestChangeFirst) {
  DateTime now = Clock::now();
  // The clock reads the local variable by reference, so moving "now" moves the time for the
  // services too. A full minute between changes keeps their order certain, which the real clock
  // would not do for saves this close together.
  ScopedClock clock([&] { return now; });
  Equipement older = seedProduct({.name = "Marteau"});
  now = now.addSeconds(60);
  seedProduct({.name = "Pince"});
  openPage("/equipements");
  EXPECT_EQ(shownNames(), (std::vector<std::string>{"Pince", "Marteau"}));
  // The steps build on each other: each expected list includes what the earlier steps did, so they
  // cannot be reordered or run alone.
  struct Step {
    const char* what;
    std::function<void()> change;
    std::vector<std::string> shown;
  };
  const Step steps[] = {
      {"a new product",
       [&] {
         now = now.addSeconds(60);
         seedProduct({.name = "Scie"});
       },
       {"Scie", "Pince", "Marteau"}},
      {"an edited product",
       [&] {
         now = now.addSeconds(60);
         older.prix = 1500;
         // The service is a temporary that lasts to the end of this statement, which is enough
         // because runTask has finished the update by then.
         test::runTask(EquipementServices().updateEquipement(older));
       },
       {"Marteau", "Scie", "Pince"}},
      {"a pulled product changed long ago",
       [&] {
         // Written straight into the collection so that its own dates are kept. At an hour before
         // the current time it is older than the other three, which changed within the last few
         // minutes, and so it goes last although it arrived last.
         Equipement pulled{.id = 5, .structureId = kStructureId, .name = "Clou",
                           .equipementType = EquipementType::PRODUIT,
                           .createAt = Clock::now().addSeconds(-3600),
                           .updateAt = Clock::now().addSeconds(-3600)};
         db->collection<Equipement>().put(pulled);
       },
       {"Marteau", "Scie", "Pince", "Clou"}},
  };
  for (const Step& step : steps) {
    step.change();
    idle();
    EXPECT_EQ(shownNames(), step.shown) << step.what;
  }
}

// The category filter of the products page and of the point of sale opens a
// list of the categories, each on two lines, not a row of buttons.
TEST_F(ProductPagesTest, CategoryFiltersListTheCategories) {
  seedCategory({.titre = "Outils", .categoryType = CategoryType::PRODUIT});
  seedCategory({.titre = "Cables", .categoryType = CategoryType::PRODUIT});
  // The pages are given the new window size by hand, so the filters are laid out for this width
  // before they are opened.
  window->resize(851, 650);
  pages->setGeometry(window->rect());
  for (const auto& [route, name] : {std::pair{"/equipements", "categoryFilter"},
                                    std::pair{"/devis", "venteCategory"}}) {
    SCOPED_TRACE(route);
    openPage(route);
    auto* filter = window->findChild<XAutoCompleteBase*>(QString::fromLatin1(name));
    ASSERT_NE(filter, nullptr);
    QTest::mouseClick(filter->lineEdit(), Qt::LeftButton);
    test::settle();
    ASSERT_TRUE(filter->isSuggestionBoxOpen());
    QListWidget* entries = filter->suggestionList();
    ASSERT_NE(entries, nullptr);
    // Two categories were stored; the third entry is "TOUTES", which lifts the filter and stands
    // first. "Cables" comes before "Outils" although it was stored after it.
    ASSERT_EQ(entries->count(), 3);
    EXPECT_TRUE(filter->suggestionBox()->findChildren<QAbstractButton*>().isEmpty());
    QStringList titles;
    for (int row = 0; row < entries->count(); ++row) {
      // Each entry is a widget with exactly two labels, the title in the first. An entry with one
      // line, or one with an extra label, fails here.
      const QList<QLabel*> lines = entries->itemWidget(entries->item(row))->findChildren<QLabel*>();
      ASSERT_EQ(lines.size(), 2);
      titles << lines[0]->text();
    }
    EXPECT_EQ(titles, (QStringList{"TOUTES", "Cables", "Outils"}));
    // Closed before the next route opens, so that an open list is not left over from the page
    // being replaced.
    filter->closeSuggestions();
  }
}

// The product list, the form and the stock classes, desktop and phone.
TEST_F(ProductPagesTest, Screenshots) {
  // The three products show different states: 32 left against a level of 11 is plain, 28 against
  // 28 is tinted by equality, and the lamp without stock figures is tinted as well. The levels
  // match the structure's 29 %: 40 × 0.29 is 11.6 and gives 11.
  const Category outils = seedCategory({.titre = "Outils", .qteItem = 0, .maxItem = 20,
                                        .categoryType = CategoryType::PRODUIT});
  seedProduct({.codeBar = "6001234567890", .categoryId = outils.id, .name = "Marteau 500 g",
               .qteInitial = 40, .qteRestante = 32, .qteAlertStock = 11,
               .description = "Manche en bois, tête forgée", .category = "Outils",
               .unite = "pc", .prix = 4500});
  seedProduct({.codeBar = "4006381333931", .name = "Câble 2.5mm", .qteInitial = 100,
               .qteRestante = 28, .qteAlertStock = 28, .unite = "m", .prix = 350});
  seedProduct({.name = "Ampoule LED 9W", .prix = 1200});
  for (const PlatformKind kind : {PlatformKind::desktop, PlatformKind::phone}) {
    // Set before the page is opened, so that the page is built for this kind of device.
    Platform::setKind(kind);
    const bool phone = kind == PlatformKind::phone;
    const QSize size = phone ? QSize(390, 844) : QSize(851, 650);
    const QString suffix = phone ? "_phone" : "_desktop";
    openPage("/equipements");
    ASSERT_NE(list(), nullptr);
    shoot("produits_list" + suffix, size);
    expectCardsInView(list()->listView(), 3);
    router->push("/equipements/create");
    shoot("produits_form" + suffix, size);
    AddEquipementScreen* form = screen<AddEquipementScreen>();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->form()->codeBarField()->isVisible());
    // Leaves the form page so that the next round starts again from the list.
    router->back();
    idle();
  }
}

}  // namespace
}  // namespace zelvora

