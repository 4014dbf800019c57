// The invoice and receipt cards: what they show, when they offer their
// buttons, the print menu, and the dashboard's read-only cards.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>

#include "core/list/record_rows.h"
#include "presentation/core/components/latest_records.h"
#include "presentation/core/components/facture_card.h"
#include "presentation/core/components/recette_card.h"
#include "presentation/core/navigator.h"
#include "presentation/core/popover.h"
#include "presentation/core/components/payement_dialog.h"
#include "presentation/core/util/path/pdf_preview.h"
#include "presentation/gestion_facture_devis/gestion_facture_devis_screen.h"
#include "support/card_clicks.h"
#include "payments_fixture.h"

namespace zelvora {
namespace {

class FactureCardsTest : public test::PaymentsFixture {
 protected:
  void TearDown() override {
    facturePrintActions() = saved;
    test::PaymentsFixture::TearDown();
  }

  static std::shared_ptr<EquipementEmbedded> line(const char* name, std::int64_t qte,
                                                  std::optional<std::string> unit, double prix,
                                                  std::optional<EquipementType> type = {}) {
    return std::make_shared<EquipementEmbedded>(EquipementEmbedded{
        .name = name, .qteSelectionne = qte, .unite = std::move(unit), .prix = prix,
        .equipementType = type});
  }

  // A list of the records drawn with the list card, shown at the window's width.
  QListView* listOf(std::vector<Facture> records, bool withActions) {
    auto* model = makeRecordListModel<Facture>(window.get());
    model->setRecords(std::move(records));
    auto* view = new QListView(window.get());
    view->setModel(model);
    (new FactureListCard(withActions, view))->install(view);
    view->setGeometry(window->rect());
    view->show();
    test::settle();
    return view;
  }

  FacturePrintActions saved = facturePrintActions();
};

TEST_F(FactureCardsTest, TheInvoiceCardShowsItsLinesAndAmounts) {
  state->currentStructure->tva = 10.0;
  state->currentStructure->margeProduit = 0.0;
  Facture f{.montantTotal = 10000.0, .resteApayer = 2500.0, .remise = 100.0};
  EXPECT_EQ(FactureCard::amountTexts(f),
            (QStringList{"10000.00 XFA", "100.00 XFA", "7500.00 XFA", "2500.00 XFA"}));
  EXPECT_EQ(FactureCard::statusLabel(Facture{}), QStringLiteral("Facture non payée"));
  EXPECT_EQ(FactureCard::payementLabel(Facture{}), QStringLiteral("Payement en espece"));

  // No list: one empty line; an empty list: none.
  const auto absent = FactureCard::lineTexts(f);
  ASSERT_EQ(absent.size(), 1u);
  EXPECT_EQ(absent[0], (FactureCard::LineTexts{"", "0", "0.00", "0.00", "0.00"}));
  f.equipements = std::make_shared<std::vector<std::shared_ptr<EquipementEmbedded>>>();
  EXPECT_TRUE(FactureCard::lineTexts(f).empty());
  EXPECT_LT(FactureCard::heightOf(f, false), FactureCard::heightOf(Facture{}, false));

  f.equipements->push_back(line("Ciment", 3, "kg", 1000));
  f.equipements->push_back(line("Pose", 2, std::nullopt, 5000, EquipementType::SERVICE));
  const auto lines = FactureCard::lineTexts(f);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], (FactureCard::LineTexts{"Ciment", "3kg", "1000.00", "1100.00", "3300.00"}));
  EXPECT_EQ(lines[1], (FactureCard::LineTexts{"Pose", "2", "5000.00", "5000.00", "10000.00"}))
      << "services carry no tax";

  // The button: only on pages that pay, while some is left; a deleted card takes no room.
  EXPECT_TRUE(FactureCard::offersPay(f, true));
  EXPECT_FALSE(FactureCard::offersPay(f, false));
  EXPECT_FALSE(FactureCard::offersPay(Facture{.resteApayer = 0.004}, true));
  EXPECT_FALSE(FactureCard::offersPay(Facture{}, true));
  EXPECT_EQ(FactureCard::heightOf(Facture{.deleteAt = now()}, true), 0);
  EXPECT_EQ(RecetteCard::heightOf(Facture{.deleteAt = now()}, true), 0);
}

// The amounts of a large invoice across a phone's card and a desktop's: no column runs past the
// card; each figure is whole, its currency on the same line where the row holds all four.
TEST_F(FactureCardsTest, LargeAmountsStayWithinTheCardEachFigureWhole) {
  const QStringList amounts{"202916657.04 FCFA", "0.00 FCFA", "190570978.54 FCFA",
                            "12345678.50 FCFA"};
  for (const int width : {340, 380, 520, 900}) {
    SCOPED_TRACE(width);
    const std::vector<QRect> columns = FactureCard::amountColumns(10, width, amounts);
    ASSERT_EQ(columns.size(), 4u);
    EXPECT_EQ(columns.front().left(), 10);
    EXPECT_LE(columns.back().right(), 10 + width - 1);
    int wholeWidths = 0;
    for (int i = 0; i < 4; ++i) {
      wholeWidths += card_paint::textWidth(amounts[i], 11, i == 0 ? 800 : 400) + 6;
    }
    for (int i = 0; i < 4; ++i) {
      const int weight = i == 0 ? 800 : 400;
      const QString shown = wholeWidths <= width ? amounts[i] : amounts[i].section(' ', 0, 0);
      EXPECT_GE(columns[std::size_t(i)].width() - 4, card_paint::textWidth(shown, 11, weight))
          << shown.toStdString();
    }
  }
}

// A list of cards scrolled down and back works each card's lines out once,
// and again only once the invoice or the structure's rates change.
TEST_F(FactureCardsTest, CardsWorkTheirLinesOutOncePerChange) {
  desktop();
  state->currentStructure->tva = 19.25;
  std::vector<Facture> records;
  for (std::int64_t id = 6401; id <= 6440; ++id) {
    Facture f = invoice(id, 0, 0, now());
    // As earlier versions stored them: 681.25 x 1.1 x 1.2 = 899.25, to the cent.
    f.equipements = std::make_shared<std::vector<std::shared_ptr<EquipementEmbedded>>>();
    for (int i = 0; i < 5; ++i) {
      auto item = line("Ciment", 5, "kg", 681.25 + static_cast<double>(id % 7));
      item->margeProduit = 10.0;
      f.montantTotal = *f.montantTotal + 5 * *item->prix * 1.1 * 1.2;
      f.equipements->push_back(item);
    }
    records.push_back(f);
  }
  QListView* view = listOf(records, true);
  view->grab();
  const int drawn = repository->ratesAsked;
  EXPECT_GT(drawn, 0);
  view->scrollToBottom();
  view->grab();
  view->scrollToTop();
  view->grab();
  EXPECT_LE(repository->ratesAsked, static_cast<int>(records.size()));
  const int scrolled = repository->ratesAsked;
  view->grab();
  EXPECT_EQ(repository->ratesAsked, scrolled) << "the lines are kept";

  state->currentStructure->tva = 18.0;
  view->grab();
  EXPECT_EQ(repository->ratesAsked, scrolled + drawn) << "the rates changed";
}

TEST_F(FactureCardsTest, TheReceiptCardNamesBothPeople) {
  Facture r = receipt(2, 15000, now());
  r.remise = 5000.0;
  EXPECT_EQ(RecetteCard::amountTexts(r), (QStringList{"15000.00 XFA", "5000.00 XFA"}));
  EXPECT_EQ(RecetteCard::peopleTexts(r),
            (QStringList{" Awa Ndiaye (Manager)", " Paul Ekane (Vendeur)"}));
  r.vendeur.reset();
  EXPECT_EQ(RecetteCard::peopleTexts(r)[0], QStringLiteral("   (Vendeur)"));
}

TEST_F(FactureCardsTest, ThePrintMenuPrintsEitherFormat) {
  std::vector<std::string> printed;
  facturePrintActions() = {
      .a4 = [&](const Facture& f) { printed.push_back("a4 " + *f.reference); },
      .ticket = [&](const Facture& f) { printed.push_back("ticket " + *f.reference); }};
  desktop();
  const Facture f = invoice(1, 10000, 0, now());
  QListView* view = listOf({f}, false);
  const QModelIndex index = view->model()->index(0, 0);
  auto* cards = static_cast<FactureListCard*>(view->itemDelegate());
  const QRect print = cards->actionRect(view, index, QStringLiteral("print"));
  ASSERT_FALSE(print.isEmpty());
  EXPECT_TRUE(cards->actionRect(view, index, QStringLiteral("pay")).isEmpty());

  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, print.center());
  test::settle();
  ASSERT_NE(cards->openPopover(), nullptr);
  cards->openPopover()->findChild<QPushButton*>(QStringLiteral("a4"))->click();
  test::settle();
  EXPECT_EQ(cards->openPopover(), nullptr) << "the menu closes before the preview opens";
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, print.center());
  test::settle();
  ASSERT_NE(cards->openPopover(), nullptr);
  cards->openPopover()->findChild<QPushButton*>(QStringLiteral("ticket"))->click();
  test::settle();
  EXPECT_EQ(cards->openPopover(), nullptr) << "the close step took the menu";
  EXPECT_EQ(printed, (std::vector<std::string>{"a4 FAC1", "ticket FAC1"}));
}

// On the invoices page, every tap made where the user sees it: the menu, its A4 entry, the
// preview's "Fermer", then the card's "Nouveau payement", which the page takes at once.
TEST_F(FactureCardsTest, TheTapAfterClosingTheA4PreviewReachesThePage) {
  desktop();
  invoice(1, 10000, 10000, now());
  router->push("/factures");
  idle();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  auto* page = router->currentScreen()->findChild<GestionFactureDevisScreen*>();
  ASSERT_NE(page, nullptr);
  QListView* view = page->list()->listView();
  const QModelIndex index = view->model()->index(0, 0);
  test::clickInWindow(view->viewport(), test::cardActionRect(view, index, "print").center());
  Popover* menu = page->list()->cards()->openPopover();
  ASSERT_NE(menu, nullptr);
  test::clickInWindow(menu->findChild<QPushButton*>(QStringLiteral("a4")));
  auto* preview = window->findChild<PdfPreviewDialog*>();
  ASSERT_NE(preview, nullptr);
  if (preview->document().isEmpty()) {
    QSignalSpy built(preview, &PdfPreviewDialog::documentReady);
    EXPECT_TRUE(built.wait(20'000));
  }
  test::clickInWindow(preview->closeButton());
  EXPECT_EQ(window->findChild<PdfPreviewDialog*>(), nullptr);

  test::clickInWindow(view->viewport(), test::cardActionRect(view, index, "pay").center());
  EXPECT_NE(window->findChild<PayementDialog*>(), nullptr) << "the tap was taken by the menu";
}

// Ten invoices: the ticket of the second card reprinted, then the third's, each card half out
// of view under the mouse. Each menu opens at its printer icon, the list stays where it was
// (well after the view would have brought the pressed card into view), and the tickets are
// those of the cards clicked.
TEST_F(FactureCardsTest, ReprintingFromTheCardsLeavesTheListUnderTheMouse) {
  std::vector<std::string> printed;
  facturePrintActions() = {
      .a4 = [&](const Facture& f) { printed.push_back("a4 " + *f.reference); },
      .ticket = [&](const Facture& f) { printed.push_back("ticket " + *f.reference); }};
  desktop();
  for (std::int64_t id = 1; id <= 10; ++id) {
    invoice(id, 10000, 4000, now().addSeconds(-60 * id));
  }
  router->push("/factures");
  idle();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  auto* page = router->currentScreen()->findChild<GestionFactureDevisScreen*>();
  ASSERT_NE(page, nullptr);
  QListView* view = page->list()->listView();
  ASSERT_EQ(view->model()->rowCount(), 10);
  QScrollBar* scroll = view->verticalScrollBar();

  std::vector<std::string> expected;
  for (const int row : {1, 2}) {
    SCOPED_TRACE(row);
    const QModelIndex index = view->model()->index(row, 0);
    const Facture* f = RecordListModel::recordAt<Facture>(index);
    ASSERT_NE(f, nullptr);
    expected.push_back("ticket " + *f->reference);
    // The card's printer icon just inside the view's bottom, the rest of the card below it.
    scroll->setValue(0);
    test::settle();
    const QRect icon = test::cardActionRect(view, index, "print");
    ASSERT_FALSE(icon.isEmpty());
    scroll->setValue(std::max(0, icon.bottom() + 12 - view->viewport()->height()));
    test::settle();
    const int before = scroll->value();
    const QRect shown = test::cardActionRect(view, index, "print");
    ASSERT_TRUE(view->viewport()->rect().contains(shown));
    ASSERT_GT(view->visualRect(index).bottom(), view->viewport()->height()) << "the card shows whole";

    test::clickInWindow(view->viewport(), shown.center());
    Popover* menu = page->list()->cards()->openPopover();
    ASSERT_NE(menu, nullptr);
    QTest::qWait(QApplication::doubleClickInterval() + 250);
    EXPECT_EQ(scroll->value(), before) << "opening the menu scrolled the list";
    // The menu at the icon, where it is now: just below it or, with no room there, over it.
    const QRect at(view->viewport()->mapTo(window.get(),
                                           test::cardActionRect(view, index, "print").topLeft()),
                   shown.size());
    const QRect panel(menu->panel()->mapTo(window.get(), QPoint(0, 0)), menu->panel()->size());
    EXPECT_LE(std::abs(panel.center().x() - at.center().x()), panel.width() / 2);
    EXPECT_LE(std::max(panel.top() - at.bottom(), at.top() - panel.bottom()), 8)
        << "the icon at " << at.y() << ", the menu at " << panel.y();

    test::clickInWindow(menu->findChild<QPushButton*>(QStringLiteral("ticket")));
    QTest::qWait(QApplication::doubleClickInterval() + 250);
    EXPECT_EQ(page->list()->cards()->openPopover(), nullptr);
    EXPECT_EQ(scroll->value(), before) << "the reprint scrolled the list";
  }
  EXPECT_EQ(printed, expected);
}

TEST_F(FactureCardsTest, TheDashboardDrawsReadOnlyInvoiceAndReceiptCards) {
  desktop();
  ASSERT_TRUE(static_cast<bool>(dashboardFactureCard()));
  LatestRecords latest(false, window.get());
  latest.setGeometry(0, 0, 500, 600);
  Facture open = invoice(1, 10000, 4000, now());
  open.equipements = std::make_shared<std::vector<std::shared_ptr<EquipementEmbedded>>>(
      std::vector{line("Ciment", 3, "kg", 1000), line("Sable fin de riviere lave", 1, "m3", 25000)});
  latest.setFactures({open, receipt(2, 2500, now())});
  latest.show();
  test::settle();
  auto* cards = qobject_cast<FactureListCard*>(latest.view()->itemDelegate());
  ASSERT_NE(cards, nullptr);
  const QModelIndex first = latest.model()->index(0, 0);
  const QModelIndex second = latest.model()->index(1, 0);
  EXPECT_TRUE(cards->actionRect(latest.view(), first, QStringLiteral("pay")).isEmpty());
  EXPECT_FALSE(cards->actionRect(latest.view(), first, QStringLiteral("print")).isEmpty());
  EXPECT_TRUE(cards->actionRect(latest.view(), second, QStringLiteral("delete")).isEmpty());
  EXPECT_NE(latest.view()->sizeHintForRow(0), latest.view()->sizeHintForRow(1))
      << "each card has its own height";

  // The cards as the pages show them, with their buttons.
  QListView* view = listOf({open, receipt(2, 2500, now())}, true);
  view->setGeometry(0, 0, 520, 700);
  test::settle();
  shoot(view, QStringLiteral("factures_cards_desktop"));
  view->setGeometry(0, 0, 380, 700);
  test::settle();
  shoot(view, QStringLiteral("factures_cards_phone"));
}

}  // namespace
}  // namespace zelvora
