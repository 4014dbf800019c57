// The cash desk's figures and list by period, what each role sees on the
// cash desk and the invoices page, and cash receipts recorded and deleted.
#include <gtest/gtest.h>

#include "presentation/core/components/global_stats.h"
#include "presentation/core/broken_link.h"
#include "presentation/core/components/recette_card_add.h"
#include "presentation/core/popover.h"
#include "presentation/core/select_user_account.h"
#include "presentation/core/stat_card.h"
#include "presentation/core/x_button.h"
#include "presentation/core/x_drop_down_simple.h"
#include "presentation/gestion_caisse/controllers/gestion_caisse_controller.h"
#include "presentation/gestion_caisse/gestion_caisse_screen.h"
#include "presentation/gestion_facture_devis/controllers/gestion_facture_devis_controller.h"
#include "presentation/gestion_facture_devis/gestion_facture_devis_screen.h"
#include "payments_fixture.h"
#include "support/geometry_checks.h"

namespace zelvora {
namespace {

// Runs the cash desk and the invoices page over stored records and checks both what is shown and
// what is written. The page tests pick a role and a desktop or phone window, then open a route;
// after a click or a choice they call idle() before reading the result. The session's role and the
// database are shared by pages and controllers, so a role is set before its page is opened. Two
// tests call the controllers directly, to check rounding and the right to delete without a page.
class CashDeskTest : public test::PaymentsFixture {
 protected:
  GestionCaisseScreen* caisse() {
    return router->currentScreen()->findChild<GestionCaisseScreen*>();
  }
  GestionFactureDevisScreen* factures() {
    return router->currentScreen()->findChild<GestionFactureDevisScreen*>();
  }
  // Comes from the service locator, not from the screen, so the figures can be read as numbers and
  // not as text on the cards.
  std::shared_ptr<GestionCaisseController> caisseController() {
    return ServiceLocator::instance().find<GestionCaisseController>();
  }
  // The records of every period: Paul's own and one of another seller.
  void storeTheQuarter() {
    // The third number is the part still unpaid: 10000 with 4000 open adds 6000 to the takings and
    // 4000 to the unpaid sum.
    invoice(1, 10000, 4000, DateTime::local(2024, 3, 13, 0, 5), kPaulId);  // today
    receipt(2, 2500, DateTime::local(2024, 3, 11, 9, 0), kPaulId);        // Monday
    // Midnight sits exactly on the start of the month, so it shows that a period includes its
    // first instant.
    invoice(3, 5000, 0, DateTime::local(2024, 3, 1, 0, 0), kPaulId);       // this month
    invoice(4, 3000, 3000, DateTime::local(2024, 1, 15, 8, 0), kPaulId);   // this year
    // One minute before the year starts: only the widest period, 4, may list it.
    invoice(5, 1000, 0, DateTime::local(2023, 12, 31, 23, 59), kPaulId);   // before
    // Same day as Paul's first invoice and wholly unpaid, so if it leaked into his figures the
    // unpaid sum would read 11000 instead of 4000.
    invoice(6, 7000, 7000, DateTime::local(2024, 3, 13, 9, 0), kUserId);   // Awa's
  }
  void signInPaul() {
    state->updateUsersSessionInfo(UserAccount{.id = kPaulId, .apiObjetId = kAccount,
                                              .structureId = kStructureId, .firstName = "Paul",
                                              .lastName = "Ekane", .role = UserRole::EMPLOYER});
  }
};

TEST_F(CashDeskTest, TheFiguresFollowThePeriodAndShowOnlyTheSellersRecords) {
  signInPaul();
  // The expected figures are whole amounts in spite of this rate: 10000 - 4000 gives 6000, with no
  // tax taken off.
  state->currentStructure->tva = 18.0;
  desktop();
  storeTheQuarter();
  open("/caisse");
  GestionCaisseScreen* screen = caisse();
  ASSERT_NE(screen, nullptr);
  struct Case {
    int period;
    std::vector<std::int64_t> ids;
    double recette, impayees;
  };
  // Each period contains the one before, so the sums only grow. Period 1 adds the receipt, 6000 +
  // 2500 = 8500; period 3 adds an invoice with nothing paid, so the takings stay at 13500 while
  // the unpaid sum goes from 4000 to 7000.
  const Case cases[] = {
      {0, {1}, 6000, 4000},
      {1, {1, 2}, 8500, 4000},
      {2, {1, 2, 3}, 13500, 4000},
      {3, {1, 2, 3, 4}, 13500, 7000},
      {4, {1, 2, 3, 4, 5}, 14500, 7000},
  };
  auto* period = static_cast<XDropDownSimple<int>*>(screen->list()->periodDropDown());
  for (const Case& c : cases) {
    // choose() takes a position in the list, not a period, hence the detour through indexOf().
    period->choose(period->indexOf(c.period));
    idle();
    std::vector<std::int64_t> ids = shownIds(screen->list());
    // Sorted so that the check is about which records are listed, not their order.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, c.ids) << c.period;
    const auto& stats = caisseController()->stats;
    // Stops the test here if an entry is missing, as the lines below index both.
    ASSERT_EQ(stats.size(), 2u);
    EXPECT_EQ(stats[0].value("title").toString(), QStringLiteral("Recette total"));
    EXPECT_EQ(stats[0].value("somme").toDouble(), c.recette) << c.period;
    EXPECT_EQ(stats[1].value("title").toString(), QStringLiteral("Impayees"));
    EXPECT_EQ(stats[1].value("somme").toDouble(), c.impayees) << c.period;
    ASSERT_NE(screen->figures(), nullptr);
    EXPECT_EQ(screen->figures()->findChildren<StatCard*>().size(), 2);
  }
  shoot(window.get(), QStringLiteral("caisse_desktop"));

  // The period starts of the table's day.
  EXPECT_EQ(GestionCaisseController::getPeriodRange(0), DateTime::local(2024, 3, 13, 0, 0));
  EXPECT_EQ(GestionCaisseController::getPeriodRange(2), DateTime::local(2024, 3, 1, 0, 0));
  EXPECT_EQ(GestionCaisseController::getPeriodRange(3), DateTime::local(2024, 1, 1, 0, 0));
}

TEST_F(CashDeskTest, OnAPhoneTheCashDeskHasNoFiguresAndOpensTheReceiptForm) {
  signInPaul();
  phone();
  storeTheQuarter();
  open("/caisse");
  GestionCaisseScreen* screen = caisse();
  EXPECT_EQ(screen->figures(), nullptr);
  auto* period = static_cast<XDropDownSimple<int>*>(screen->list()->periodDropDown());
  period->choose(period->indexOf(4));
  idle();
  shoot(window.get(), QStringLiteral("caisse_phone"));
  ASSERT_NE(screen->list()->addButton(), nullptr);
  QTest::mouseClick(screen->list()->addButton(), Qt::LeftButton);
  idle();
  // The button and the route work for an employee too; the refusal shows in the page itself, as a
  // BrokenLink.
  EXPECT_EQ(router->currentRoute(), "/factures/create");
  EXPECT_NE(router->currentScreen()->findChild<BrokenLink*>(), nullptr)
      << "an employee may not open the receipt form";
}

TEST_F(CashDeskTest, ManagersSeeEverySellersRecordsOnTheInvoicesPage) {
  as(UserRole::MANAGER);
  desktop();
  storeTheQuarter();
  open("/factures");
  GestionFactureDevisScreen* screen = factures();
  ASSERT_NE(screen, nullptr);
  std::vector<std::int64_t> ids = shownIds(screen->list());
  std::sort(ids.begin(), ids.end());
  // Record 5 dates from 2023, so this page opens on the widest period without a choice being made.
  EXPECT_EQ(ids, (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6})) << "from the start, every seller";
  // The actions depend on the record: a receipt can be deleted but not paid, and an invoice offers
  // payment only while something is left to pay, as 4000 is on number 1 and nothing on number 3.
  EXPECT_FALSE(actionOf(screen->list(), 2, QStringLiteral("delete")).isEmpty()) << "a receipt";
  EXPECT_TRUE(actionOf(screen->list(), 2, QStringLiteral("pay")).isEmpty());
  EXPECT_FALSE(actionOf(screen->list(), 1, QStringLiteral("pay")).isEmpty()) << "an open invoice";
  EXPECT_TRUE(actionOf(screen->list(), 3, QStringLiteral("pay")).isEmpty()) << "a paid one";
  EXPECT_NE(screen->sideForm(), nullptr);
  EXPECT_NE(screen->sideForm()->saveButton(), nullptr);
  shoot(window.get(), QStringLiteral("factures_desktop"));

  auto* period = static_cast<XDropDownSimple<int>*>(screen->list()->periodDropDown());
  period->choose(period->indexOf(0));
  idle();
  ids = shownIds(screen->list());
  std::sort(ids.begin(), ids.end());
  // Today's records from both sellers: Paul's 1 and Awa's 6.
  EXPECT_EQ(ids, (std::vector<std::int64_t>{1, 6}));

  // An accountant sees the list, not the receipt form.
  router->back();
  idle();
  as(UserRole::COMPTABLE);
  open("/factures");
  // Two records, as many as today's 1 and 6, and not the six the manager saw on first opening the
  // page.
  EXPECT_EQ(shownIds(factures()->list()).size(), 2u);
  ASSERT_NE(factures()->sideForm(), nullptr);
  // The side form object still exists for this role; it holds a BrokenLink and no save button.
  EXPECT_EQ(factures()->sideForm()->saveButton(), nullptr);
  EXPECT_NE(factures()->sideForm()->findChild<BrokenLink*>(), nullptr);
}

TEST_F(CashDeskTest, AReceiptIsRecordedThenDeletedAfterConfirmation) {
  as(UserRole::MANAGER);
  desktop();
  open("/factures");
  GestionFactureDevisScreen* screen = factures();
  EXPECT_TRUE(screen->list()->showsNoData());
  RecetteCardAdd* form = screen->sideForm();
  ASSERT_NE(form, nullptr);
  // The sum has to be emptied by hand, because a new form starts with "0.00" in it.
  type(form->field("somme"), QString());
  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  idle();
  // Comparing pointers tells a refused save from a successful one: a refusal keeps the same form,
  // with what was typed, while a success puts a new one in its place.
  ASSERT_EQ(screen->sideForm(), form) << "nothing saved";
  EXPECT_EQ(form->field("somme")->errorText(), QStringLiteral("La somme de la recette est requise"));
  EXPECT_TRUE(db->collection<Facture>().getAll().empty());
  type(form->field("description"), QStringLiteral("Versement du matin"));
  type(form->field("somme"), QStringLiteral("11800"));
  type(form->field("manquant"), QStringLiteral("200"));
  form->payementDropDown()->choose(form->payementDropDown()->indexOf(PayementType::MOBILE));
  // The typed "11800" has already been rewritten with two decimals, before the save.
  EXPECT_EQ(form->field("somme")->text(), QStringLiteral("11800.00"));
  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  idle();

  std::vector<Facture> all = db->collection<Facture>().getAll();
  ASSERT_EQ(all.size(), 1u);
  // A copy taken at this moment. The deletion steps below must read the record again through
  // stored(), since this copy will not change.
  const Facture saved = all.front();
  EXPECT_EQ(takeToast(), QStringLiteral("Success"));
  EXPECT_EQ(router->currentRoute(), "/factures") << "the side form keeps the page";
  EXPECT_EQ(saved.montantTotal, 11800.0);
  EXPECT_DOUBLE_EQ(*saved.montantTotalHt, 10000.0) << "total / (1 + 18 / 100)";
  EXPECT_EQ(saved.montantRecu, 11800.0);
  // The 200 typed as missing is stored as a discount beside the total; it neither lowers the 11800
  // nor leaves anything to pay.
  EXPECT_EQ(saved.remise, 200.0);
  EXPECT_EQ(saved.resteApayer, 0.0);
  EXPECT_EQ(saved.factureStatus, FactureStatus::PAYE);
  EXPECT_EQ(saved.payementType, PayementType::MOBILE);
  EXPECT_EQ(saved.recetteDescription, "Versement du matin");
  EXPECT_EQ(saved.reference->size(), 10u);
  EXPECT_EQ(saved.vendeurId, kUserId);
  EXPECT_EQ(saved.depositaireId, kUserId) << "the signed-in user, picker untouched";
  ASSERT_NE(saved.client, nullptr);
  EXPECT_EQ(saved.client->nomComplet, "Atelier Soleil");
  EXPECT_EQ(saved.client->clientType, ClientType::ENTREPRISE);
  // The client is stored inside the receipt as a whole object, without an id pointing to a client
  // record.
  EXPECT_FALSE(saved.clientId.has_value());
  // The seller is also stored inside the receipt, and the password must not be copied along.
  EXPECT_EQ(saved.vendeur->password, std::nullopt);
  EXPECT_EQ(shownIds(screen->list()), std::vector<std::int64_t>{*saved.id});
  // The save has replaced the form, so the old pointer serves only for this comparison and must
  // not be followed any more.
  ASSERT_NE(screen->sideForm(), form);
  EXPECT_EQ(screen->sideForm()->field("somme")->text(), QStringLiteral("0.00")) << "a new form";
  shoot(window.get(), QStringLiteral("factures_desktop_recette"));

  // "Supprimer" asks first; "Annuler" keeps it.
  FactureList* list = screen->list();
  clickAction(list, *saved.id, QStringLiteral("delete"));
  ASSERT_NE(list->openConfirmation(), nullptr);
  QTest::mouseClick(list->openConfirmation()->findChild<XButton*>(QStringLiteral("cancel")),
                    Qt::LeftButton);
  idle();
  EXPECT_FALSE(stored(*saved.id)->deleteAt.has_value());
  EXPECT_EQ(shownIds(list).size(), 1u);

  // A deletion that is not stored keeps the card.
  repository->failWrites = true;
  clickAction(list, *saved.id, QStringLiteral("delete"));
  QTest::mouseClick(list->openConfirmation()->findChild<XButton*>(QStringLiteral("continue")),
                    Qt::LeftButton);
  idle();
  EXPECT_EQ(takeToast(), QStringLiteral("Erreur"));
  EXPECT_EQ(shownIds(list).size(), 1u);
  EXPECT_FALSE(stored(*saved.id)->deleteAt.has_value());

  // Writes must work again before the last attempt, which repeats the same clicks and differs only
  // in this switch.
  repository->failWrites = false;
  clickAction(list, *saved.id, QStringLiteral("delete"));
  QTest::mouseClick(list->openConfirmation()->findChild<XButton*>(QStringLiteral("continue")),
                    Qt::LeftButton);
  idle();
  // Deleting sets deleteAt and keeps the record in the database; the list is what leaves it out.
  EXPECT_TRUE(stored(*saved.id)->deleteAt.has_value());
  EXPECT_TRUE(shownIds(list).empty());
  EXPECT_TRUE(list->showsNoData());
}

// The amount before tax is stored to the cent, as every other amount.
TEST_F(CashDeskTest, AReceiptStoresItsAmountBeforeTaxToTheCent) {
  as(UserRole::MANAGER);
  state->currentStructure->tva = 19.25;
  auto controller =
      std::make_shared<GestionFactureDevisController>(std::make_shared<ComptabiliteServices>());
  // No page is open in this test, so the preview is replaced by a function that does nothing.
  controller->setPreview([](const Facture&) {});
  // At 19.25 % the total is divided by 1.1925: 1234.57 gives 1035.279..., stored as 1035.28, and
  // 0.01 gives 0.0083..., which rounds up to 0.01 and not down to zero.
  for (const auto& [total, beforeTax] : std::vector<std::pair<double, double>>{
           {1234.57, 1035.28}, {1000, 838.57}, {0.01, 0.01}, {11925, 10000}}) {
    const Facture saved =
        test::runTask(controller->saveRecette(Facture{.montantTotal = total}, false));
    idle();
    // Checked first because the next line dereferences the id.
    ASSERT_GT(saved.id.value_or(0), 0) << total;
    EXPECT_EQ(stored(*saved.id)->montantTotalHt, beforeTax) << total;
  }
  takeToast();
}

// On the narrow desktop a long name in "Deposé par" shows whole, its role too.
TEST_F(CashDeskTest, ALongDepositorNameShowsWhole) {
  as(UserRole::MANAGER);
  UserAccount me = *state->currentUser;
  me.firstName = "Tchoupo";
  me.lastName = "Ernestine";
  // The name is changed in the database and in the session, so both agree whichever one the picker
  // reads.
  db->collection<UserAccount>().put(me);
  state->updateUsersSessionInfo(me);
  desktop();
  open("/factures");
  idle();
  RecetteCardAdd* form = factures()->sideForm();
  ASSERT_NE(form, nullptr);
  const auto* picker = form->findChild<SelectUserAccount*>();
  ASSERT_NE(picker, nullptr);
  QLabel* name = nullptr;
  for (QLabel* label : picker->findChildren<QLabel*>()) {
    if (label->text().contains(QStringLiteral("Tchoupo"))) name = label;
  }
  ASSERT_NE(name, nullptr);
  shoot(window.get(), QStringLiteral("factures_desktop_recette_long_name"));
  EXPECT_TRUE(name->isVisible());
  EXPECT_EQ(test::clipping(name, picker), "");
  // A wrapped label's height depends on the width it was given, so its size hint would not tell
  // whether lines are cut.
  const int needed = name->wordWrap() ? name->heightForWidth(name->width())
                                      : name->sizeHint().height();
  EXPECT_LE(needed, name->height()) << "lines cut";
  // Width matters only for a label on one line; a wrapped one breaks the name, and the height
  // check above covers it.
  EXPECT_TRUE(name->wordWrap() || name->sizeHint().width() <= name->width())
      << name->sizeHint().width() << " > " << name->width();
}

// Calls the cash desk's own controller, which refuses a manager, although a manager can delete a
// receipt from the invoices page. The three roles share one record, so the role that succeeds has
// to come last.
TEST_F(CashDeskTest, OnlyTheRolesOfThePageMayDeleteAReceipt) {
  receipt(2, 2500, now().addSeconds(-60));
  auto caisse = std::make_shared<GestionCaisseController>(std::make_shared<ComptabiliteServices>());
  struct Case {
    UserRole role;
    bool deleted;
  };
  for (const Case c : {Case{UserRole::MANAGER, false}, Case{UserRole::COMPTABLE, false},
                       Case{UserRole::EMPLOYER, true}}) {
    as(c.role);
    // The record is read afresh for each role, and the line after checks the database too, so a
    // refusal must leave it unmarked and not merely return false.
    EXPECT_EQ(test::runTask(caisse->deletedFacture(*stored(2))), c.deleted)
        << enumLabel(c.role);
    EXPECT_EQ(stored(2)->deleteAt.has_value(), c.deleted) << enumLabel(c.role);
    takeToast();
  }
}

TEST_F(CashDeskTest, TheReceiptFormPageSavesAndCloses) {
  as(UserRole::GERANT);
  phone();
  open("/factures");
  shoot(window.get(), QStringLiteral("factures_phone"));
  QTest::mouseClick(factures()->list()->addButton(), Qt::LeftButton);
  idle();
  // On a phone the form is a page of its own, where the desktop has it beside the list.
  auto* page = router->currentScreen()->findChild<AddRecetteScreen*>();
  ASSERT_NE(page, nullptr);
  type(page->form()->field("somme"), QStringLiteral("5000"));
  shoot(window.get(), QStringLiteral("factures_phone_recette_form"));
  QTest::mouseClick(page->form()->saveButton(), Qt::LeftButton);
  idle();
  // Saving closes the page and returns to the list, so the list is looked up again below instead
  // of going through the form page.
  EXPECT_EQ(router->currentRoute(), "/factures");
  ASSERT_EQ(db->collection<Facture>().getAll().size(), 1u);
  EXPECT_EQ(shownIds(factures()->list()).size(), 1u);
}

}  // namespace
}  // namespace zelvora
