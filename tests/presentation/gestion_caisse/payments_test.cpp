// Payments of open invoices, from the card's button through the dialog to the
// stored invoice, on the cash desk and the invoices page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QTest>

#include "presentation/core/components/recette_card_add.h"
#include "presentation/core/x_button.h"
#include "presentation/gestion_caisse/controllers/gestion_caisse_controller.h"
#include "presentation/gestion_caisse/gestion_caisse_screen.h"
#include "presentation/core/components/payement_dialog.h"
#include "presentation/gestion_facture_devis/controllers/gestion_facture_devis_controller.h"
#include "presentation/gestion_facture_devis/gestion_facture_devis_screen.h"
#include "payments_fixture.h"

namespace zelvora {
namespace {

class PaymentsTest : public test::PaymentsFixture {
 protected:
  GestionCaisseScreen* caisse() {
    return router->currentScreen()->findChild<GestionCaisseScreen*>();
  }
  GestionFactureDevisScreen* factures() {
    return router->currentScreen()->findChild<GestionFactureDevisScreen*>();
  }
  PayementDialog* dialog() { return window->findChild<PayementDialog*>(); }

  std::vector<double> paidAmounts(std::int64_t id) {
    std::vector<double> amounts;
    const Facture f = *stored(id);
    for (const auto& e : *f.payementHistorie) amounts.push_back(*e->montantPaye);
    return amounts;
  }
};

TEST_F(PaymentsTest, APartialPaymentThenTheRestPayTheInvoiceOnTheCashDesk) {
  as(UserRole::EMPLOYER);
  desktop();
  invoice(1, 10000, 10000, now().addSeconds(-3600));
  open("/caisse");
  FactureList* list = caisse()->list();
  ASSERT_EQ(shownIds(list), std::vector<std::int64_t>{1});

  clickAction(list, 1, QStringLiteral("pay"));
  ASSERT_NE(dialog(), nullptr);
  EXPECT_EQ(dialog()->amountTexts(),
            (QStringList{"10000.00 XFA", "0.00 XFA", "10000.00 XFA"}));
  EXPECT_EQ(dialog()->amountField()->text(), QStringLiteral("10000.00")) << "the rest to start";
  shoot(window.get(), QStringLiteral("caisse_desktop_payement_dialog"));
  type(dialog()->amountField(), QStringLiteral("4000"));
  QTest::mouseClick(dialog()->withoutButton(), Qt::LeftButton);
  idle();

  EXPECT_EQ(dialog(), nullptr);
  EXPECT_EQ(takeToast(), QStringLiteral("Success"));
  EXPECT_EQ(stored(1)->factureStatus, FactureStatus::AVANCES);
  EXPECT_EQ(stored(1)->resteApayer, 6000.0);
  EXPECT_EQ(paidAmounts(1), (std::vector<double>{0, 4000}));
  const std::optional<Facture> paid = stored(1);
  const auto& second = *paid->payementHistorie->back();
  EXPECT_EQ(second.montantRestant, 6000.0);
  EXPECT_EQ(second.montantTotal, 10000.0);
  EXPECT_EQ(second.payedAt, now());

  // The card shows the new rest at once; the dialog starts from it.
  clickAction(list, 1, QStringLiteral("pay"));
  ASSERT_NE(dialog(), nullptr);
  EXPECT_EQ(dialog()->amountTexts(), (QStringList{"10000.00 XFA", "4000.00 XFA", "6000.00 XFA"}));
  QTest::mouseClick(dialog()->withoutButton(), Qt::LeftButton);
  idle();

  EXPECT_EQ(stored(1)->factureStatus, FactureStatus::PAYE);
  EXPECT_EQ(stored(1)->resteApayer, 0.0);
  EXPECT_EQ(paidAmounts(1), (std::vector<double>{0, 4000, 6000}));
  EXPECT_TRUE(actionOf(list, 1, QStringLiteral("pay")).isEmpty()) << "nothing left to pay";
}

// A rest computed in doubles starts the field to the cent, and the amount as
// shown pays the invoice in full.
TEST_F(PaymentsTest, TheRestStartsToTheCentAndPaysTheInvoice) {
  as(UserRole::EMPLOYER);
  desktop();
  invoice(1, 22753.75, 12753.749999999996, now().addSeconds(-3600));
  open("/caisse");
  clickAction(caisse()->list(), 1, QStringLiteral("pay"));
  ASSERT_NE(dialog(), nullptr);
  EXPECT_EQ(dialog()->amountTexts(),
            (QStringList{"22753.75 XFA", "10000.00 XFA", "12753.75 XFA"}));
  EXPECT_EQ(dialog()->amountField()->text(), QStringLiteral("12753.75"));
  QTest::mouseClick(dialog()->withoutButton(), Qt::LeftButton);
  idle();
  EXPECT_EQ(dialog(), nullptr);
  EXPECT_EQ(stored(1)->factureStatus, FactureStatus::PAYE);
  EXPECT_EQ(paidAmounts(1).back(), 12753.75);
}

// Money is paid in cents: an amount typed with more decimals is stored as
// the cents it shows, and its rest with it.
TEST_F(PaymentsTest, ATypedAmountIsPaidToTheCent) {
  as(UserRole::EMPLOYER);
  desktop();
  invoice(1, 10000, 10000, now().addSeconds(-3600));
  open("/caisse");
  clickAction(caisse()->list(), 1, QStringLiteral("pay"));
  ASSERT_NE(dialog(), nullptr);
  type(dialog()->amountField(), QStringLiteral("5000.005"));
  QTest::mouseClick(dialog()->withoutButton(), Qt::LeftButton);
  idle();
  EXPECT_EQ(dialog(), nullptr);
  EXPECT_EQ(paidAmounts(1).back(), 5000.01);
  EXPECT_EQ(stored(1)->resteApayer, 4999.99);
  EXPECT_EQ(stored(1)->payementHistorie->back()->montantRestant, 4999.99);
  EXPECT_EQ(stored(1)->factureStatus, FactureStatus::AVANCES);
}

// Invoices stored while a page is open (a sale on another page, a pull) join
// its list, and a deleted one leaves it, without a reload; the cash desk
// keeps to the signed-in seller's invoices.
TEST_F(PaymentsTest, TheListsFollowTheStore) {
  as(UserRole::MANAGER);
  desktop();
  invoice(1, 10000, 10000, now().addSeconds(-3600));
  for (const char* route : {"/caisse", "/factures"}) {
    SCOPED_TRACE(route);
    open(route);
    const bool caisseOpen = std::string_view(route) == "/caisse";
    FactureList* list = caisseOpen ? caisse()->list() : factures()->list();
    ASSERT_EQ(shownIds(list), std::vector<std::int64_t>{1});
    invoice(2, 5000, 0, now().addSeconds(-60));
    invoice(3, 7000, 0, now().addSeconds(-30), kPaulId);
    Facture gone = *stored(1);
    gone.deleteAt = now();
    db->collection<Facture>().put(gone);
    idle();
    EXPECT_EQ(shownIds(list), caisseOpen ? std::vector<std::int64_t>{2}
                                         : (std::vector<std::int64_t>{3, 2}));
    gone.deleteAt.reset();
    db->collection<Facture>().put(gone);
    for (const std::int64_t id : {2, 3}) db->collection<Facture>().remove(id);
    idle();
    router->back();
    idle();
  }
}

// The invoices page reads its period's ids and change times and builds an
// invoice's record when its card is drawn.
TEST_F(PaymentsTest, TheInvoicesPageBuildsTheCardsItDraws) {
  as(UserRole::MANAGER);
  desktop();
  for (std::int64_t id = 1; id <= 300; ++id) {
    invoice(id, 1000, 1000, now().addSeconds(-3600 + (id * 37) % 300));
  }
  open("/factures");
  FactureList* list = factures()->list();
  ASSERT_EQ(list->model()->rowCount(), 300);
  EXPECT_GT(repository->built, 0);
  EXPECT_LT(repository->built, 60) << "only the cards drawn";
  // Newest change first: (id * 37) % 300 is highest for id 227.
  EXPECT_EQ(*RecordListModel::recordAt<Facture>(list->model()->index(0, 0))->id, 227);
  list->listView()->scrollToBottom();
  idle();
  const QModelIndex last = list->model()->index(299, 0);
  EXPECT_EQ(*RecordListModel::recordAt<Facture>(last)->id, 300);
  EXPECT_LT(repository->built, 150);
}

// The End key takes the invoices page's list to its last card and Home back
// to the first, as the scroll bar would.
TEST_F(PaymentsTest, EndAndHomeScrollTheInvoicesList) {
  as(UserRole::MANAGER);
  desktop();
  for (std::int64_t id = 1; id <= 300; ++id) invoice(id, 1000, 1000, now().addSeconds(-id));
  open("/factures");
  QListView* view = factures()->list()->listView();
  QScrollBar* bar = view->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  auto press = [this](Qt::Key key) {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : window.get(), key);
    idle();
  };
  press(Qt::Key_End);
  EXPECT_EQ(bar->value(), bar->maximum());
  press(Qt::Key_Home);
  EXPECT_EQ(bar->value(), 0);
  // A text field of the side form keeps its own End.
  auto* field = factures()->sideForm()->findChild<QLineEdit*>();
  ASSERT_NE(field, nullptr);
  field->setFocus();
  press(Qt::Key_End);
  EXPECT_EQ(bar->value(), 0);
}

TEST_F(PaymentsTest, TheDialogRefusesAnAmountOutsideTheRest) {
  struct Case {
    const char* text;
    const char* error;  // nullptr: accepted
  };
  const Case cases[] = {{"", PayementDialog::kEmpty},   {".", PayementDialog::kInvalid},
                        {"1.2.3", PayementDialog::kInvalid}, {"7000.01", PayementDialog::kInvalid},
                        {"0", nullptr},                  {"7000", nullptr},
                        {"7000.004", nullptr}};
  for (const Case& c : cases) {
    const std::optional<QString> error = PayementDialog::check(QString::fromUtf8(c.text), 7000.0);
    if (c.error) {
      EXPECT_EQ(error, QString::fromUtf8(c.error)) << c.text;
    } else {
      EXPECT_EQ(error, std::nullopt) << c.text;
    }
  }

  // A refused amount keeps the dialog open and stores nothing.
  as(UserRole::EMPLOYER);
  desktop();
  invoice(1, 10000, 7000, now().addSeconds(-60));
  open("/caisse");
  clickAction(caisse()->list(), 1, QStringLiteral("pay"));
  ASSERT_NE(dialog(), nullptr);
  type(dialog()->amountField(), QStringLiteral("8000"));
  QTest::mouseClick(dialog()->withButton(), Qt::LeftButton);
  idle();
  ASSERT_NE(dialog(), nullptr);
  EXPECT_EQ(dialog()->amountField()->errorText(), QString::fromUtf8(PayementDialog::kInvalid));
  EXPECT_EQ(stored(1)->payementHistorie->size(), 1u);
}

// The rest and status after a payment follow the cents rule, and an amount
// above the stored rest is refused even when the caller's copy allowed it.
TEST_F(PaymentsTest, TheStoredRestDecidesTheAmountTheRestAndTheStatus) {
  auto controller = std::make_shared<GestionCaisseController>(
      std::make_shared<ComptabiliteServices>());
  controller->setPreview([](const Facture&) {});
  struct Case {
    double total, rest, amount;
    bool stored;
    double restAfter;
    FactureStatus status;
  };
  const Case cases[] = {
      {10000, 10000, 0, true, 10000, FactureStatus::NON_PAYE},
      {10000, 10000, 2000, true, 8000, FactureStatus::AVANCES},
      {10000, 7000, 7000, true, 0, FactureStatus::PAYE},
      {100.01, 100.01, 100.006, true, 0, FactureStatus::PAYE},  // below half a cent left
      {100, 50, 50.004, true, 0, FactureStatus::PAYE},          // the rest, to the cent
      {100, 50, 50.01, false, 50, FactureStatus::AVANCES},      // above the rest
  };
  std::int64_t id = 100;
  for (const Case& c : cases) {
    const Facture f = invoice(++id, c.total, c.rest, now().addSeconds(-60));
    PayementHistorieEmbedded entry = FacturePayementController::newEntry(f);
    entry.montantPaye = c.amount;
    EXPECT_EQ(test::runTask(controller->newPayementFacture(f, entry, false)), c.stored) << id;
    EXPECT_EQ(stored(id)->resteApayer, c.restAfter) << id;
    EXPECT_EQ(stored(id)->factureStatus, c.status) << id;
    EXPECT_EQ(stored(id)->payementHistorie->size(), c.stored ? 2u : 1u) << id;
    EXPECT_EQ(takeToast(), c.stored ? QStringLiteral("Success") : QStringLiteral("Erreur")) << id;
  }
}

TEST_F(PaymentsTest, TwoPaymentsFromOneCardCopyKeepBoth) {
  auto controller = std::make_shared<GestionFactureDevisController>(
      std::make_shared<ComptabiliteServices>());
  controller->setPreview([](const Facture&) {});
  const Facture card = invoice(1, 10000, 10000, now().addSeconds(-60));
  for (double amount : {3000.0, 2000.0}) {
    PayementHistorieEmbedded entry = FacturePayementController::newEntry(card);
    entry.montantPaye = amount;
    EXPECT_TRUE(test::runTask(controller->newPayementFacture(card, entry, false)));
  }
  EXPECT_EQ(paidAmounts(1), (std::vector<double>{0, 3000, 2000}));
  EXPECT_EQ(stored(1)->resteApayer, 5000.0);
  EXPECT_EQ(stored(1)->payementHistorie->back()->montantRestant, 5000.0);
  EXPECT_EQ(stored(1)->factureStatus, FactureStatus::AVANCES);

  // A third from the same copy may not take more than what is left now.
  PayementHistorieEmbedded tooMuch = FacturePayementController::newEntry(card);
  tooMuch.montantPaye = 6000.0;
  EXPECT_FALSE(test::runTask(controller->newPayementFacture(card, tooMuch, false)));
  EXPECT_EQ(stored(1)->resteApayer, 5000.0);
}

TEST_F(PaymentsTest, TheSuccessToastWaitsForTheStoreAndAFailureShowsTheError) {
  as(UserRole::MANAGER);
  desktop();
  invoice(1, 10000, 10000, now().addSeconds(-60));
  open("/factures");
  FactureList* list = factures()->list();
  repository->failWrites = true;
  clickAction(list, 1, QStringLiteral("pay"));
  ASSERT_NE(dialog(), nullptr);
  QTest::mouseClick(dialog()->withoutButton(), Qt::LeftButton);
  idle();
  EXPECT_EQ(takeToast(), QStringLiteral("Erreur"));
  EXPECT_EQ(stored(1)->resteApayer, 10000.0);
  EXPECT_EQ(stored(1)->payementHistorie->size(), 1u);
  EXPECT_FALSE(actionOf(list, 1, QStringLiteral("pay")).isEmpty()) << "the card is unchanged";

  // With the invoice: the preview follows the stored payment.
  repository->failWrites = false;
  std::vector<Facture> previewed;
  ServiceLocator::instance().find<GestionFactureDevisController>()->setPreview(
      [&](const Facture& f) { previewed.push_back(f); });
  clickAction(list, 1, QStringLiteral("pay"));
  ASSERT_NE(dialog(), nullptr);
  QTest::mouseClick(dialog()->withButton(), Qt::LeftButton);
  idle();
  EXPECT_EQ(takeToast(), QStringLiteral("Success"));
  ASSERT_EQ(previewed.size(), 1u);
  EXPECT_EQ(previewed[0].factureStatus, FactureStatus::PAYE);
}

TEST_F(PaymentsTest, OnAPhoneTheDialogTakesTheWidthAndHalfTheHeight) {
  as(UserRole::EMPLOYER);
  phone();
  invoice(1, 10000, 2500, now().addSeconds(-60));
  open("/caisse");
  PayementDialog* d = caisse()->list()->nouveauPayement(*stored(1));
  ASSERT_NE(d, nullptr);
  test::settle();
  const QSize screen = QGuiApplication::primaryScreen()->size();
  EXPECT_EQ(d->card()->width(), std::min(screen.width(), window->width()));
  EXPECT_EQ(d->card()->height(), std::min(screen.height() / 2, window->height()));
  shoot(window.get(), QStringLiteral("caisse_phone_payement_dialog"));
  d->dismiss();
  EXPECT_EQ(caisse()->list()->nouveauPayement(Facture{.montantTotal = 10.0}), nullptr)
      << "no rest, no dialog";
}

}  // namespace
}  // namespace zelvora
