/*
 * Drives the sale controller as its screen would: items are selected from a catalogue, fields are
 * typed into and the cart is checked out, then the stored records, on-screen refusals, sounds and
 * backend requests are compared. A test writes its items with stored(), calls load() so that the
 * controller sees them, selects units, and saves. Selecting already lowers the stock and is stored
 * with the item, so tests that reuse the database give units back or sell them before the next
 * round. Most saves call saveCurrentDevis0 directly; the approval tests go through
 * saveCurrentDevis, which asks for a manager's password when a discount is typed.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QUrlQuery>
#include <algorithm>
#include <cmath>

#include "core/translation_store.h"
#include "domain/providers/password_hashes.h"
#include "presentation/core/custom_toast.h"
#include "presentation/core/x_button.h"
#include "presentation/core/x_text_field_text.h"
#include "presentation/vente/widgets/remise_approval_dialog.h"
#include "presentation/vente/vente_fixture.h"

namespace zelvora::test {
namespace {

using Type = EquipementType;

// A text as the screens show it.
QString shown(const char* text) { return QString::fromStdString(tr(text)); }

// Helpers that put the controller through the steps of a sale. They act on the fixture's current
// `vente`, so a test may replace it with makeController() and go on using them.
class VenteControllerTest : public VenteFixture {
 protected:
  // Selects `q` units of a catalogue item through the controller.
  void select(std::int64_t id, std::int64_t q) {
    // A negative `q` gives units back. The assertion ends only this helper, not the calling test,
    // so a refused selection shows up as a failure here and the test still runs on.
    ASSERT_TRUE(runTask(vente->changeSelection(catalogueItem(id), q))) << id;
  }

  // A free-sale line of the sale being made.
  void venteLibre(double prix, std::int64_t q) {
    // The line's fields have to be filled before addServiceDirect() takes it into the list of
    // free-sale lines; equipementVendus() then brings that list into the cart.
    // FailedSaveKeepsTheCart repeats the last call after changing a line in place.
    vente->currentVenteLibre.update([&](Equipement& e) {
      e.name = "Retouche";
      e.prix = prix;
      e.qteSelectionne = q;
    });
    vente->addServiceDirect();
    vente->equipementVendus();
  }

  // Goes straight to the save, past the discount approval, so a test can store a sale without
  // answering a dialog. The result is empty when the sale is refused or the store fails.
  std::optional<Facture> save(bool avecFacture, bool isDevis, bool nonPaye = false) {
    return runTask(vente->saveCurrentDevis0(avecFacture, isDevis, nonPaye));
  }

  // Waits for the detached save that an approved discount starts.
  void waitForSaves(std::size_t count) {
    // Running out of time is not reported here: the loop just ends, and the caller's own check on
    // the number of invoices has to fail.
    const auto limit = std::chrono::steady_clock::now() + kEventCeiling;
    while (storedFactures().size() < count && std::chrono::steady_clock::now() < limit) {
      spinEventLoop(std::chrono::milliseconds(10));
    }
    idle();
  }

  // Returns null when no dialog is showing. Hidden ones are passed over because a closed dialog
  // may still be a child of the window, and ApprovalDialogBeforeADiscountedSale opens two in a
  // row.
  RemiseApprovalDialog* openDialog() {
    settle();
    for (QWidget* w : window->findChildren<RemiseApprovalDialog*>()) {
      if (w->isVisible()) return static_cast<RemiseApprovalDialog*>(w);
    }
    return nullptr;
  }

  // Adds the account to the menu's list of users and not to the database, which is why
  // DiscountApprovalThroughTheBackend can check that an approval leaves no account stored.
  void account(std::int64_t id, UserRole role, std::string phone) {
    UserAccount u{.id = id,
                  .apiObjetId = kAccount,
                  .phone = std::move(phone),
                  .structureId = kStructureId,
                  .firstName = "Compte",
                  .role = role};
    menu->users().add(u);
  }
};

// Line totals of the cart by kind of item, with the structure's margin 10 and
// tax 19.25 unless the row says otherwise.
TEST_F(VenteControllerTest, CartPricesByKindOfItem) {
  // An empty `ownMargin` means that the item has none and the structure's applies; 0.0 is a margin
  // of its own and counts.
  struct Case {
    const char* what;
    Type type;
    double prix;
    std::optional<double> ownMargin;
    std::int64_t q;
    std::optional<double> structureMargin;
    double withTax, beforeTax, margin, labour;
  };
  // First row: 2 × 1000 × 1.10 = 2200 before tax, × 1.1925 = 2623.5 with it, of which 200 is
  // margin. The service keeps the 10 % in its price, 2200, but its labour is the bare 2000 and its
  // margin does not count as material margin. With its own 20 %, the third item gives 1200 ×
  // 1.1925 = 1431.
  const Case cases[] = {
      {"product, structure margin", Type::PRODUIT, 1000, {}, 2, 10.0, 2623.5, 2200, 200, 0},
      {"service: no tax", Type::SERVICE, 1000, {}, 2, 10.0, 2200, 2200, 0, 2000},
      {"own margin over the structure's", Type::PRODUIT, 1000, 20.0, 1, 10.0, 1431, 1200, 200, 0},
      {"own margin 0 counts", Type::PRODUIT, 1000, 0.0, 1, 10.0, 1192.5, 1000, 0, 0},
      {"no margin anywhere", Type::PRODUIT, 1000, {}, 1, std::nullopt, 1192.5, 1000, 0, 0},
  };
  std::int64_t id = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    state->currentStructure->margeProduit = c.structureMargin;
    vente = makeController();
    Equipement e = stored(++id, c.prix, 10, c.type);
    e.margeProduit = c.ownMargin;
    // stored() has already written the item without the row's margin, so it is written again
    // before load() reads the catalogue.
    db->collection<Equipement>().put(e);
    load();
    select(id, c.q);
    ASSERT_EQ(vente->panier.size(), 1u);
    // Compared with a tolerance because factors such as 1.1 and 1.1925 have no exact binary form.
    EXPECT_NEAR(vente->getTotalFacturePrise(), c.withTax, 1e-9);
    EXPECT_NEAR(vente->getTotalHTFacturePrise(), c.beforeTax, 1e-9);
    EXPECT_NEAR(vente->getMargeMateriel(), c.margin, 1e-9);
    EXPECT_NEAR(vente->getTotalFacturePriNormalService(), c.labour, 1e-9);
    // The selection is kept with the stored item, and load() puts selected items back in the cart.
    // Left selected, this one would make the next row's cart two lines long.
    select(id, -c.q);  // give the units back for the next row
  }
}

TEST_F(VenteControllerTest, FreeSaleLineHasItsOwnMarginZeroAndPaysTheTax) {
  load();
  venteLibre(500, 3);
  ASSERT_EQ(vente->panier.size(), 1u);
  // 3 × 500 = 1500, × 1.1925 = 1788.75. The structure's margin of 10 % is not added, and although
  // the line enters through addServiceDirect() it pays the tax and counts as no labour.
  EXPECT_EQ(QString::number(vente->getTotalFacturePrise(), 'f', 2), "1788.75");
  EXPECT_DOUBLE_EQ(vente->getTotalHTFacturePrise(), 1500);
  EXPECT_DOUBLE_EQ(vente->getMargeMateriel(), 0);
  EXPECT_DOUBLE_EQ(vente->getTotalFacturePriNormalService(), 0);
}

TEST_F(VenteControllerTest, DiscountFieldAndAmountReceived) {
  // The structure's discount is a rate, while the field holds an amount: 5 % of 2000 leaves 1900,
  // and 150 typed leaves 1850. A typed 0 is a discount of none and so replaces the rate; only a
  // field without a number falls back to it.
  state->currentStructure->remise = 5.0;
  state->currentStructure->tva = 0.0;
  state->currentStructure->margeProduit = 0.0;
  stored(1, 1000, 10);
  load();
  select(1, 2);
  EXPECT_DOUBLE_EQ(vente->montantTotal(), 1900);  // the structure's 5 %
  vente->remiseField.setText("0");
  EXPECT_DOUBLE_EQ(vente->montantTotal(), 2000);
  vente->remiseField.setText(".");  // reads as none: the rate again
  EXPECT_DOUBLE_EQ(vente->montantTotal(), 1900);
  vente->remiseField.setText("150");
  EXPECT_DOUBLE_EQ(vente->montantTotal(), 1850);
  vente->reglementField.setText("2000");
  // 2000 received less the 1850 due.
  EXPECT_DOUBLE_EQ(vente->montantARendre(), 150);
}

// "Reglement:" is refilled to the cent, so the amount offered pays the sale.
TEST_F(VenteControllerTest, AmountReceivedIsRefilledToTheCent) {
  state->currentStructure->tva = 0.0;
  struct Case {
    double prix;
    std::optional<double> margin;
    const char* refill;
  };
  // The third row is the delicate one: an unrounded total would lie a hair above the 110.00 shown
  // in the field, and paying exactly what the screen asks would then fall short.
  const Case cases[] = {{1234.44, 0.0, "1234.44"}, {1234.56, 0.0, "1234.56"},
                        {100, 10.0, "110.00"}};  // 100 × 1.1 is 110.00000000000001
  std::int64_t id = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refill);
    vente = makeController();
    Equipement e = stored(++id, c.prix, 5);
    // The margin is set on the item itself so that the structure's does not enter into the price;
    // the first two rows need a price that stays as typed.
    e.margeProduit = c.margin;
    db->collection<Equipement>().put(e);
    load();
    select(id, 1);
    // Nothing has been typed at this point: selecting the item is what fills the field.
    EXPECT_EQ(vente->reglementField.text(), c.refill);
    EXPECT_EQ(price::toCents(vente->montantARendre()), 0);
    const std::optional<Facture> f = save(false, false);
    ASSERT_TRUE(f) << refusal().toStdString();
    EXPECT_EQ(f->factureStatus, FactureStatus::PAYE);
    EXPECT_EQ(f->resteApayer, 0.0);
    EXPECT_EQ(f->montantRemis, 0.0);
  }
}

// The four buttons over a cart of 10000 (no margin, no tax).
TEST_F(VenteControllerTest, CheckoutButtons) {
  state->currentStructure->tva = 0.0;
  state->currentStructure->margeProduit = 0.0;
  // `recu`, `rest` and `remis` are the amounts expected on the invoice: received, still owed and
  // given back as change. `tickets` and `previews` count the calls of the two output hooks.
  struct Case {
    const char* button;
    bool avecFacture, isDevis, nonPaye;
    const char* received;
    bool refused;
    double recu, rest, remis;
    FactureStatus status;
    int tickets, previews;
  };
  using S = FactureStatus;
  // In refused rows the amounts and the status are fillers, since the loop moves on before reading
  // them. A plain sale must be covered in full, whereas a quote accepts an advance: 4000 of 10000
  // leaves 6000 owed. An unpaid quote records 0 received whatever the field says, even 12000. Only
  // a sale with an invoice prints a ticket, and only a quote opens a preview.
  const Case cases[] = {
      {"Vendre sans facture, short", false, false, false, "4000", true, 0, 0, 0, S::NON_PAYE, 0, 0},
      {"Vendre avec facture, short", true, false, false, "4000", true, 0, 0, 0, S::NON_PAYE, 0, 0},
      {"devis avec avance", true, true, false, "4000", false, 4000, 6000, 0, S::AVANCES, 0, 1},
      {"devis non paye", true, true, true, "4000", false, 0, 10000, 0, S::NON_PAYE, 0, 1},
      {"Vendre avec facture, change", true, false, false, "12000", false, 12000, 0, 2000, S::PAYE,
       1, 0},
      {"Vendre sans facture, exact", false, false, false, "10000", false, 10000, 0, 0, S::PAYE, 0,
       0},
      {"devis non paye, more received", true, true, true, "12000", false, 0, 10000, 0,
       S::NON_PAYE, 0, 1},
  };
  std::int64_t id = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    // A refusal of the row before must not still be showing when this row looks for its own
    // message.
    AppLoadingOverlay::instance()->dismiss();
    vente = makeController();
    int tickets = 0, previews = 0;
    // The hooks belong to the controller, so they are set again on each new one, before the sale
    // is made.
    vente->printTicket = [&](const Facture&) { ++tickets; };
    vente->previewFacture = [&](const Facture&) { ++previews; };
    stored(++id, 10000, 5);
    load();
    select(id, 1);
    vente->reglementField.setText(c.received);
    // Invoices of earlier rows stay in the database, so the row is judged by the difference and
    // not by the total number.
    const std::size_t before = storedFactures().size();
    const std::optional<Facture> f = save(c.avecFacture, c.isDevis, c.nonPaye);
    EXPECT_EQ(tickets, c.tickets);
    EXPECT_EQ(previews, c.previews);
    if (c.refused) {
      EXPECT_FALSE(f);
      EXPECT_EQ(storedFactures().size(), before);
      EXPECT_TRUE(refusal().contains(shown(VenteController::kShortAmount))) << refusal().toStdString();
      EXPECT_EQ(vente->panier.size(), 1u);  // the cart stays
      // A refused sale keeps its units selected, so they are handed back here; a completed one
      // clears the selection itself.
      select(id, -1);
      continue;
    }
    ASSERT_TRUE(f);
    EXPECT_EQ(storedFactures().size(), before + 1);
    EXPECT_EQ(f->montantRecu, c.recu);
    EXPECT_EQ(f->resteApayer, c.rest);
    EXPECT_EQ(f->montantRemis, c.remis);
    EXPECT_EQ(f->factureStatus, c.status);
    ASSERT_TRUE(f->payementHistorie);
    // One payment entry is written for every accepted sale, even where nothing was received: an
    // unpaid quote gets an entry of 0 with 10000 remaining.
    ASSERT_EQ(f->payementHistorie->size(), 1u);
    EXPECT_EQ(f->payementHistorie->front()->montantPaye, c.recu);
    EXPECT_EQ(f->payementHistorie->front()->montantRestant, c.rest);
    EXPECT_EQ(f->payementHistorie->front()->montantTotal, 10000.0);
  }
}

// A payment or a discount typed so that it reads as no number refuses the
// sale: it is never stored as none (0 received, the structure's rate).
TEST_F(VenteControllerTest, APaymentOrDiscountThatReadsAsNoNumberRefusesTheSale) {
  state->currentStructure->tva = 0.0;
  stored(1, 10000, 5);
  load();
  select(1, 1);
  const struct {
    const char* reglement;
    const char* remise;
  } cases[] = {{"1.2.3", ""}, {".", ""}, {"20000", "1.500.000"}, {"20000", "1..5"}};
  // Each row spoils one field only. Where the discount is the bad one, 20000 is ample payment, so
  // the refusal cannot come from a short amount.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.reglement) + " / " + c.remise);
    AppLoadingOverlay::instance()->dismiss();
    vente->reglementField.setText(QString::fromLatin1(c.reglement));
    vente->remiseField.setText(QString::fromLatin1(c.remise));
    // Saved as an unpaid quote, the mode that otherwise disregards the amount received, to show
    // that unreadable text is refused even where its value would not be used.
    EXPECT_FALSE(save(false, true, true));
    EXPECT_TRUE(refusal().contains(shown(XTextFieldText::kNoNumber))) << refusal().toStdString();
    EXPECT_TRUE(storedFactures().empty());
  }
  // Read whole, the same sale goes through.
  AppLoadingOverlay::instance()->dismiss();
  // An empty field is different from an unreadable one: it means that no discount was typed, and
  // the sale may go on.
  vente->remiseField.setText(QString());
  vente->reglementField.setText(QStringLiteral("50000"));
  EXPECT_TRUE(save(false, false)) << refusal().toStdString();
  EXPECT_EQ(storedFactures().size(), 1u);
}

TEST_F(VenteControllerTest, EmptyCartAndFreeCartAndDiscountAboveTheLines) {
  state->currentStructure->tva = 0.0;
  state->currentStructure->margeProduit = 0.0;
  load();
  // An empty cart is refused for a quote as well as for a sale, and each refusal plays one sound,
  // hence the two counted after the loop.
  for (const bool isDevis : {false, true}) {
    AppLoadingOverlay::instance()->dismiss();
    EXPECT_FALSE(save(true, isDevis));
    EXPECT_TRUE(refusal().contains(shown(VenteController::kEmptyCart)));
  }
  EXPECT_TRUE(storedFactures().empty());
  EXPECT_EQ(sounds->played.size(), 2u);

  // A sale whose total is 0 is paid, even as an unpaid quote.
  stored(7, 0, 3);
  // A new controller and a new load() are needed for the item just stored to appear in the
  // catalogue.
  vente = makeController();
  load();
  select(7, 1);
  // The unpaid flag is set on purpose: with a total of 0 nothing is owed, and the status has to
  // follow the amounts rather than the flag.
  const std::optional<Facture> free = save(true, true, true);
  ASSERT_TRUE(free);
  EXPECT_EQ(free->factureStatus, FactureStatus::PAYE);

  // A discount above the lines' total is refused before any approval.
  AppLoadingOverlay::instance()->dismiss();
  stored(8, 300, 3);
  vente = makeController();
  load();
  select(8, 1);
  // One cent above the line's 300, the smallest discount that has to be refused.
  vente->remiseField.setText("300.01");
  // This entry would normally bring up the approval dialog for a typed discount. That none is
  // visible afterwards shows that the limit is checked first.
  runTask(vente->saveCurrentDevis(QSize(1000, 700), false, true));
  EXPECT_FALSE(openDialog());
  EXPECT_TRUE(refusal().contains(shown(VenteController::kDiscountTooHigh)));
  // The one invoice is the free sale above; the refused sale added none.
  EXPECT_EQ(storedFactures().size(), 1u);
}

// What the stored invoice holds, the counters, the backend's journal and the
// reset after the sale.
TEST_F(VenteControllerTest, StoredSaleCountersJournalAndReset) {
  state->currentStructure->tva = 0.0;
  // Set so that their absence from the seller copied into the invoice proves something: the
  // invoice is stored and pushed, and the seller's password and tokens must not travel with it.
  state->currentUser->password = "secret";
  state->currentUser->accessToken = "token-a";
  state->currentUser->refreshToken = "token-r";
  Equipement product = stored(1, 1000, 10, Type::PRODUIT, "6001");
  // Starting values other than 0 show that the sale adds to the counters instead of overwriting
  // them.
  product.nbreVente = 4;
  product.nbreArticleVendu = 10;
  product.margeProduit = 20.0;
  db->collection<Equipement>().put(product);
  stored(2, 500, 0, Type::SERVICE);
  load();
  select(1, 3);
  select(2, 1);
  venteLibre(200, 1);
  // A telephone without a name: the stored invoice gets the name \"Client divers\" and no client
  // id, while the telephone stays on the client for the next sale.
  vente->currentClient.update([](ClientEmbedded& c) { c.telephone = "+237690000001"; });
  // Read before the save, because the reset that follows gives the pending invoice another
  // reference.
  const std::string reference = *vente->currentFacture().reference;
  // Drops the requests made while loading and selecting, so that the push counted below belongs to
  // the sale.
  backend.clearJournal();

  // No amount is typed: the received field already holds the total, which is why the sale passes
  // and nothing remains to be paid.
  const std::optional<Facture> f = save(false, false);
  ASSERT_TRUE(f);
  idle();
  const std::vector<Facture> all = storedFactures();
  ASSERT_EQ(all.size(), 1u);
  const Facture& s = all.front();
  EXPECT_EQ(s.id, f->id);
  EXPECT_EQ(s.reference, reference);
  EXPECT_EQ(s.client->nomComplet, "Client divers");
  EXPECT_FALSE(s.clientId);
  EXPECT_EQ(s.vendeurId, kUserId);
  ASSERT_TRUE(s.vendeur);
  EXPECT_EQ(s.vendeur->firstName, "Awa");
  EXPECT_FALSE(s.vendeur->password);
  EXPECT_FALSE(s.vendeur->accessToken);
  EXPECT_FALSE(s.vendeur->refreshToken);
  ASSERT_EQ(s.equipements->size(), 3u);  // product, service, free-sale line
  const EquipementEmbedded& line = *s.equipements->front();
  EXPECT_EQ(line.id, 1);
  EXPECT_EQ(line.prix, 1000.0);
  EXPECT_EQ(line.margeProduit, 20.0);
  EXPECT_EQ(line.qteSelectionne, 3);
  EXPECT_DOUBLE_EQ(*s.montantTotal, 3600 + 550 + 200);
  EXPECT_DOUBLE_EQ(*s.montantTotalHt, 3600 + 550 + 200);
  EXPECT_DOUBLE_EQ(*s.montantMargeMateriel, 600);
  EXPECT_DOUBLE_EQ(*s.montantMainOeuvre, 500);
  ASSERT_EQ(s.payementHistorie->size(), 1u);
  EXPECT_EQ(s.payementHistorie->front()->apiObjetId, kAccount);
  EXPECT_EQ(s.payementHistorie->front()->montantRestant, 0.0);

  // Pushed once, with the structure's account.
  int pushes = 0;
  // A request body can carry several records, so the entries with this invoice's id are counted,
  // not the requests.
  for (const RecordedRequest& r : backend.requestsTo("/api/sync/factures")) {
    for (const Json& j : r.jsonBody()) pushes += j.contains("id") && j["id"] == *f->id;
  }
  EXPECT_EQ(pushes, 1);

  // Counters: stored and in the catalogue; the stock is the one lowered at selection.
  EXPECT_EQ(storedItem(1)->nbreVente, 5);
  // nbreVente goes up by one per sale, nbreArticleVendu by the units sold: 10 + 3.
  EXPECT_EQ(storedItem(1)->nbreArticleVendu, 13);
  EXPECT_EQ(storedItem(1)->qteSelectionne, 0);
  // 10 less the 3 taken at selection. The save must not take them a second time.
  EXPECT_EQ(storedItem(1)->qteRestante, 7);
  EXPECT_EQ(catalogueItem(1)->nbreVente, 5);
  EXPECT_EQ(catalogueItem(1)->qteSelectionne, 0);
  EXPECT_EQ(storedItem(2)->nbreArticleVendu, 1);

  // The reset: a new pending invoice, empty cart and fields; the client stays.
  EXPECT_TRUE(vente->panier.empty());
  EXPECT_NE(vente->currentFacture().reference, reference);
  EXPECT_EQ(vente->currentFacture().reference->size(), 10u);
  EXPECT_FALSE(vente->currentFacture().id);
  EXPECT_TRUE(vente->remiseField.text().isEmpty());
  EXPECT_TRUE(vente->reglementField.text().isEmpty());
  EXPECT_EQ(vente->montantTotal(), 0.0);
  EXPECT_EQ(vente->selectedTab(), 0);
  EXPECT_EQ(vente->currentClient().telephone, "+237690000001");

  // A second sale of the same product without reloading; the free-sale
  // line of the first one is gone from the cart.
  select(1, 3);
  EXPECT_EQ(vente->panier.size(), 1u);
  // The counters go on from the first sale, 5 to 6 and 13 to 16. A catalogue record left with its
  // old figures would write 5 and 13 again.
  ASSERT_TRUE(save(false, false));
  EXPECT_EQ(storedItem(1)->nbreVente, 6);
  EXPECT_EQ(storedItem(1)->nbreArticleVendu, 16);
}

// A store that fails keeps the cart and says so; nothing is half stored.
TEST_F(VenteControllerTest, FailedSaveKeepsTheCart) {
  state->currentStructure->tva = 0.0;
  stored(1, 1000, 5);
  load();
  select(1, 2);
  const std::string reference = *vente->currentFacture().reference;
  // The write fails: a line whose text the store cannot hold (16 MiB).
  venteLibre(1, 1);
  // Changed directly in the list, so equipementVendus() has to run again for the cart to hold the
  // oversized name. 1 << 24 bytes is 16 MiB.
  vente->venteLibreList[0]->name = std::string(std::size_t{1} << 24, 'x');
  vente->equipementVendus();
  EXPECT_FALSE(save(false, false));
  EXPECT_TRUE(storedFactures().empty());
  // The product's counters must not move when the invoice itself could not be written.
  EXPECT_FALSE(storedItem(1)->nbreVente);
  EXPECT_EQ(vente->panier.size(), 2u);
  // The pending invoice keeps its reference, so a retry is still the same sale and not a new one.
  EXPECT_EQ(*vente->currentFacture().reference, reference);
  EXPECT_TRUE(CustomToast::errorToastOpen());
}

TEST_F(VenteControllerTest, ScanStep) {
  stored(1, 100, 1, Type::PRODUIT, "ABC-1");
  stored(2, 100, 5);                           // found by its id
  stored(3, 100, 5, Type::SERVICE, "SRV-3");   // services never match
  stored(4, 100, 0, Type::PRODUIT, "EMPTY");  // no stock left
  load();
  struct Case {
    const char* code;
    bool added;
  };
  // The order matters: the first \"ABC-1\" takes the only unit, so the second is refused. An id is
  // matched as text, which is why \"2\" finds the item and \"02\" does not, and a service is found
  // neither by its code nor by its id.
  const Case cases[] = {{"ABC-1", true}, {"ABC-1", false}, {"2", true},  {"02", false},
                        {"SRV-3", false}, {"3", false},    {"EMPTY", false}, {"nothing", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(runTask(vente->searchScan(c.code)), c.added);
  }
  EXPECT_EQ(catalogueItem(1)->qteSelectionne, 1);
  EXPECT_EQ(catalogueItem(1)->qteRestante, 0);
  EXPECT_EQ(catalogueItem(2)->qteSelectionne, 1);
  EXPECT_EQ(catalogueItem(3)->qteSelectionne, 0);
  EXPECT_EQ(vente->panier.size(), 2u);
  // They come from the second \"ABC-1\" and from \"EMPTY\". A code that matches nothing is turned
  // down without a sound.
  EXPECT_EQ(sounds->played.size(), 2u);  // the two refusals for want of stock
  idle();
  EXPECT_EQ(storedItem(1)->qteRestante, 0);
  EXPECT_EQ(storedItem(2)->qteSelectionne, 1);

  // Codes relayed from outside go through the shell's hook; the total goes back.
  ASSERT_TRUE(menu->scanHook.call("2"));
  EXPECT_EQ(catalogueItem(2)->qteSelectionne, 2);
  EXPECT_DOUBLE_EQ(menu->saleTotal(), vente->montantTotal());
  EXPECT_GT(menu->saleTotal(), 0);

  // Selected items come back into the cart when the lists load again, their
  // pushes and the pull answered.
  idle();
  // The new controller knows nothing of the earlier cart; both lines can only come from the
  // quantities stored with the items.
  vente = makeController();
  load();
  EXPECT_EQ(vente->panier.size(), 2u);
  EXPECT_EQ(catalogueItem(2)->qteSelectionne, 2);
}

// Stock never goes below 0 and quantities never below 0.
TEST_F(VenteControllerTest, SelectionStaysWithinTheStock) {
  stored(1, 100, 3);
  stored(2, 100, 0, Type::SERVICE);
  load();
  // A request beyond the stock is refused whole, not cut down to what is left: all 3 units are
  // still there for the next call.
  EXPECT_FALSE(runTask(vente->changeSelection(catalogueItem(1), 4)));
  EXPECT_TRUE(runTask(vente->changeSelection(catalogueItem(1), 3)));
  EXPECT_FALSE(runTask(vente->changeSelection(catalogueItem(1), 1)));
  // Only 3 are selected, so giving back 4 would bring the quantity to -1.
  EXPECT_FALSE(runTask(vente->changeSelection(catalogueItem(1), -4)));
  EXPECT_TRUE(runTask(vente->changeSelection(catalogueItem(2), 5)));  // a service has no stock
  EXPECT_EQ(catalogueItem(1)->qteRestante, 0);
  EXPECT_EQ(catalogueItem(1)->qteSelectionne, 3);
  // One sound for each of the three refusals.
  EXPECT_EQ(sounds->played.size(), 3u);
}

TEST_F(VenteControllerTest, SearchByTextAndCategory) {
  Equipement a = stored(1, 100, 1, Type::PRODUIT, "CB-ROUGE");
  a.name = "Écran Large";
  a.categoryId = 50;
  db->collection<Equipement>().put(a);
  Equipement b = stored(2, 100, 1);
  b.description = "tissu écran";
  b.categoryId = 60;
  db->collection<Equipement>().put(b);
  stored(3, 100, 1);
  load();
  struct Case {
    std::int64_t category;
    const char* text;
    std::vector<std::int64_t> ids;
  };
  // Category -1 stands for all of them and so also lets through item 3, which has none. The text
  // is matched without regard to case, accented letters included, in the name, the description and
  // the bar code, and it must hold together with the category.
  const Case cases[] = {{-1, "", {1, 2, 3}}, {-1, "ÉCRAN", {1, 2}}, {-1, "rouge", {1}},
                        {60, "", {2}},       {50, "écran", {1}},    {60, "rouge", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    vente->selectedCategory = Category{.id = c.category};
    vente->searchEquipement(c.text);
    std::vector<std::int64_t> ids;
    for (const auto& e : vente->equipementList) ids.push_back(*e->id);
    // The order of the results is not in question here; KeystrokesFindWhatAFreshSearchFinds
    // compares it.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, c.ids);
  }
  // The shown records are the catalogue's own.
  vente->selectedCategory = Category{.id = -1};
  vente->searchEquipement("rouge");
  // The same object, not an equal copy, so a quantity changed on the catalogue's record is also
  // the one the list shows.
  EXPECT_EQ(vente->equipementList[0].get(), catalogueItem(1).get());
}

// Keystrokes one after the other (longer texts narrow the last result, others
// search again) give what a search over the records from scratch gives, also
// after the store changes a record's fields or its cart quantity.
TEST_F(VenteControllerTest, KeystrokesFindWhatAFreshSearchFinds) {
  const char* names[] = {"Câble rouge", "Câble modèle 12", "Écrou", "modèle 120", "Vis ab", nullptr};
  for (std::int64_t id = 1; id <= 12; ++id) {
    Equipement e = stored(id, 100, 5, Type::PRODUIT, "6000" + std::to_string(id));
    // Ids 5 and 11 get no name, and other fields are left out here and there, so the search also
    // meets records with missing fields.
    e.name = names[id % 6] ? std::optional<std::string>(names[id % 6]) : std::nullopt;
    e.description = id % 3 == 0 ? std::optional<std::string>("cd rayon " + std::to_string(id))
                                : std::nullopt;
    e.codeNPIU = id == 7   ? std::optional<std::string>("NPIU-7")
                 : id == 5 ? std::optional<std::string>("cd-5")
                           : std::nullopt;
    if (id == 5) e.codeBar.reset();
    e.categoryId = id % 2 == 0 ? 50 : 60;
    db->collection<Equipement>().put(e);
  }
  load();
  // The reference answer: a plain scan of the whole catalogue that remembers nothing between
  // calls. Missing fields read as empty, an empty text matches every record, and the catalogue's
  // order is kept, so the comparison covers the order too.
  const auto expected = [&](const QString& text, std::int64_t category) {
    const std::string needle = text.toLower().toStdString();
    std::vector<std::int64_t> ids;
    for (const auto& e : vente->allEquipementList) {
      bool holds = needle.empty();
      for (const auto* field : {&e->name, &e->codeBar, &e->codeNPIU, &e->description}) {
        const std::string lowered =
            QString::fromStdString(field->value_or("")).toLower().toStdString();
        holds = holds || lowered.find(needle) != std::string::npos;
      }
      if (holds && (category == -1 || e->categoryId == category)) ids.push_back(*e->id);
    }
    return ids;
  };
  // The texts are typed into the same controller one after another, so each search starts from
  // what the last one left. Their sequence is therefore part of the test: \"câble mod\" can narrow
  // \"câble m\", but \"câble mo\" after it has to widen again.
  const auto typeAll = [&](std::int64_t category, std::initializer_list<const char*> texts) {
    vente->selectedCategory = Category{.id = category};
    for (const char* typed : texts) {
      const QString text = QString::fromUtf8(typed);
      SCOPED_TRACE(std::string(typed) + " in " + std::to_string(category));
      vente->searchEquipement(text);
      std::vector<std::int64_t> shown;
      for (const auto& e : vente->equipementList) shown.push_back(*e->id);
      EXPECT_EQ(shown, expected(text, category));
    }
  };
  // "abcd" would only sit across the end of a name and the next field.
  typeAll(-1, {"c", "câ", "CÂB", "câble m", "câble mod", "câble mo", "m", "mo", "modèle 1",
               "modèle 12", "modèle 120", "", "6000", "60001", "npiu", "ab", "abc", "abcd",
               "cd", "zz", "a", "ab"});
  typeAll(50, {"", "c", "câ", "6000", "e"});
  typeAll(60, {"e", "é", "écrou", ""});
  // A record renamed and one put in the cart elsewhere: the next keystrokes
  // and the cart follow the store.
  Equipement renamed = *storedItem(3);
  renamed.name = "Ampoule";
  renamed.updateAt = Clock::now();
  // Written to the store behind the controller's back. Record 3 was \"modèle 120\"; unless its
  // searchable text is refreshed, \"amp\" would miss it.
  db->collection<Equipement>().put(renamed);
  Equipement inCart = *storedItem(8);
  inCart.qteSelectionne = 2;
  inCart.updateAt = Clock::now();
  db->collection<Equipement>().put(inCart);
  // Gives the controller time to take up both changes before the next keystroke.
  settle();
  typeAll(-1, {"a", "am", "amp", "écrou", "m"});
  ASSERT_EQ(vente->panier.size(), 1u);
  EXPECT_EQ(vente->panier[0].id, 8);
}

// Who may approve a discount.
TEST_F(VenteControllerTest, DiscountApproval) {
  account(21, UserRole::MANAGER, "600000021");
  account(22, UserRole::GERANT, "600000022");
  account(23, UserRole::EMPLOYER, "600000023");
  account(24, UserRole::COMPTABLE, "600000024");
  // Every account gets a hash on this device, so the employee's and the accountant's passwords are
  // correct ones: what refuses them is their role.
  PasswordHashes hashes(*prefs);
  hashes.remember(21, "pw-manager");
  hashes.remember(22, "pw-gerant");
  hashes.remember(23, "pw-employer");
  hashes.remember(24, "pw-comptable");
  struct Case {
    const char* password;
    bool approved;
  };
  const Case cases[] = {{"pw-manager", true},    {"pw-gerant", true},   {"pw-employer", false},
                        {"pw-comptable", false}, {"wrong", false},      {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.password);
    // Only a password is given, with no user name, so it has to be tried against the accounts
    // allowed to approve.
    EXPECT_EQ(runTask(vente->approveRemise(c.password)), c.approved);
  }
  // With a hash at hand for each account that may approve, the device decides alone, and a wrong
  // password is not passed on to the backend.
  EXPECT_TRUE(backend.requestsTo("/api/auth/login").empty());
}

// A manager without a hash on this device: the backend's sign-in decides
// while it can be reached; only the new hash is kept of it.
TEST_F(VenteControllerTest, DiscountApprovalThroughTheBackend) {
  account(31, UserRole::MANAGER, "600000031");
  backend.addAccount(Json{{"id", 31}, {"phone", "600000031"}, {"role", "MANAGER"},
                          {"structureId", kStructureId}},
                     "pw-31");
  // Offline and without a hash there is nothing to check against, so even the right password is
  // refused, and no request is attempted.
  probe->setConnected(false);
  EXPECT_FALSE(runTask(vente->approveRemise("pw-31")));
  EXPECT_TRUE(backend.requestsTo("/api/auth/login").empty());

  probe->setConnected(true);
  EXPECT_FALSE(runTask(vente->approveRemise("not-it")));
  EXPECT_TRUE(runTask(vente->approveRemise("pw-31")));
  // The manager's sign-in serves only as a check of the password: the seller stays the signed-in
  // user, and the manager's account is not stored.
  EXPECT_EQ(prefs->value("userAccountId").toLongLong(), kUserId);
  EXPECT_FALSE(db->collection<UserAccount>().get(31));
  EXPECT_TRUE(PasswordHashes(*prefs).matches(31, "pw-31"));

  // From now on the device's hash answers, offline too.
  probe->setConnected(false);
  // Clears the sign-ins made above, so that an empty list means this last approval sent none.
  backend.clearJournal();
  EXPECT_TRUE(runTask(vente->approveRemise("pw-31")));
  EXPECT_TRUE(backend.requestsTo("/api/auth/login").empty());
}

// The dialog: a refused password keeps it open with its message, a
// manager's saves the sale with the discount typed.
TEST_F(VenteControllerTest, ApprovalDialogBeforeADiscountedSale) {
  state->currentStructure->tva = 0.0;
  state->currentStructure->margeProduit = 0.0;
  account(21, UserRole::MANAGER, "600000021");
  account(23, UserRole::EMPLOYER, "600000023");
  PasswordHashes(*prefs).remember(21, "pw-manager");
  PasswordHashes(*prefs).remember(23, "pw-employer");
  stored(1, 1000, 5);
  load();
  select(1, 1);
  // 1000 less 100 is the 900 received, so the sale ends up paid in full.
  vente->remiseField.setText("100");
  vente->reglementField.setText("900");

  // "Annuler" saves nothing.
  startDetached(vente->saveCurrentDevis(QSize(1000, 700), false, false), "test");
  RemiseApprovalDialog* dialog = openDialog();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(sounds->played.size(), 1u);
  EXPECT_EQ(dialog->cancelButton()->label(), QStringLiteral("ANNULER"));  // as in every dialog
  QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
  settle();
  EXPECT_FALSE(openDialog());

  // Cancelling left the cart and both fields as they were, so the same sale can be tried again.
  startDetached(vente->saveCurrentDevis(QSize(1000, 700), false, false), "test");
  dialog = openDialog();
  ASSERT_TRUE(dialog);
  QLineEdit* edit = dialog->passwordField()->lineEdit();
  // Clicked with the field still empty, which gives the message for a required field and not the
  // one for a refused password.
  QTest::mouseClick(dialog->validateButton(), Qt::LeftButton);
  settle();
  EXPECT_EQ(dialog->passwordField()->errorText(), shown(RemiseApprovalDialog::kRequired));
  QTest::keyClicks(edit, "pw-employer");
  // Awaited directly instead of clicking, so that the check of the password is over when the
  // message is read.
  runTask(dialog->valider());
  EXPECT_EQ(dialog->passwordField()->errorText(), shown(RemiseApprovalDialog::kDenied));
  EXPECT_TRUE(storedFactures().empty());

  // keyClicks() adds to the text already there, so the refused password has to go first.
  edit->clear();
  QTest::keyClicks(edit, "pw-manager");
  QTest::mouseClick(dialog->validateButton(), Qt::LeftButton);
  // The dialog does not wait for the save it starts, so the test has to wait for the invoice to
  // appear.
  waitForSaves(1);
  EXPECT_FALSE(openDialog());
  const std::vector<Facture> all = storedFactures();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all.front().remise, 100.0);
  EXPECT_EQ(all.front().montantTotal, 900.0);
  EXPECT_EQ(all.front().factureStatus, FactureStatus::PAYE);
}

TEST_F(VenteControllerTest, ShareActionOfTheInvoice) {
  // The ampersand is there for a reason: unless it is escaped in the link, it ends the text
  // parameter and the name arrives as \"Atelier \".
  state->currentStructure->name = "Atelier & Fils";
  Facture f;
  // An invoice without a client still opens the link, with an empty telephone.
  vente->shareFacture(f);
  f.client = std::make_shared<ClientEmbedded>(ClientEmbedded{.telephone = "+237690000001"});
  vente->shareFacture(f);
  ASSERT_EQ(urls->opened.size(), 2u);
  // Decoded in full, so the leading plus sign has to come through the link unchanged.
  EXPECT_EQ(QUrlQuery(urls->opened[1]).queryItemValue("phone", QUrl::FullyDecoded),
            "+237690000001");
  EXPECT_EQ(QUrlQuery(urls->opened[0]).queryItemValue("phone", QUrl::FullyDecoded), "");
  EXPECT_EQ(QUrlQuery(urls->opened[0]).queryItemValue("text", QUrl::FullyDecoded),
            shown(VenteController::kShareText) + "Atelier & Fils");
}

}  // namespace
}  // namespace zelvora::test
