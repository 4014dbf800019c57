#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>

#include "core/detached_task.h"
#include "core/translation_store.h"
#include "infrastructure/session/session_records.h"
#include "presentation/core/components/add_equipement_or_service.h"
#include "presentation/core/components/camera_scan_view.h"
#include "presentation/core/components/vente_libre_card.h"
#include "presentation/core/custom_toast.h"
#include "presentation/core/no_data_widget.h"
#include "presentation/core/popover.h"
#include "presentation/core/quantity_keypad.h"
#include "presentation/core/x_auto_complete_base.h"
#include "presentation/core/x_button.h"
#include "presentation/core/x_drop_down_base.h"
#include "presentation/core/x_text_field_text.h"
#include "presentation/main/select_client_facture.h"
#include "presentation/vente/vente_screen_fixture.h"
#include "presentation/vente/widgets/code_bar_mode_widget.h"
#include "presentation/vente/widgets/facture_vente_pane.h"
#include "support/code128_image.h"

namespace zelvora::test {
namespace {


class VenteScreenTest : public VenteScreenFixture {
 protected:
  void type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    if (text.isEmpty()) {
      QTest::keyClick(edit, Qt::Key_Backspace);
    } else {
      QTest::keyClicks(edit, text);
    }
    idle();
  }
  int shownRows(QListView* list) { return list->model()->rowCount(); }
};

// A seller narrows the catalogue by text and by category, on the tab shown.
TEST_F(VenteScreenTest, SearchAndCategoryNarrowTheTabShown) {
  stock();
  open();
  EXPECT_EQ(shownRows(screen->productList()), 2);
  EXPECT_EQ(shownRows(screen->serviceList()), 1);
  QLineEdit* search = screen->search()->lineEdit();
  type(search, "wax");
  EXPECT_EQ(shownRows(screen->productList()), 1);
  EXPECT_EQ(shownRows(screen->serviceList()), 1);  // switching tabs runs no search
  QTest::mouseClick(screen->tab(1), Qt::LeftButton);
  EXPECT_EQ(vente->selectedTab(), 1);
  EXPECT_EQ(screen->elements()->currentIndex(), 1);
  type(search, "zzz");
  EXPECT_EQ(shownRows(screen->serviceList()), 0);
  EXPECT_EQ(screen->serviceNoData()->isVisibleTo(screen), true);
  EXPECT_EQ(shownRows(screen->productList()), 1);
  // The free-sale tab changes neither list.
  QTest::mouseClick(screen->tab(2), Qt::LeftButton);
  type(search, "");
  EXPECT_EQ(shownRows(screen->productList()), 1);
  EXPECT_EQ(shownRows(screen->serviceList()), 0);

  // Category field: typing narrows the options, choosing one filters.
  QTest::mouseClick(screen->tab(0), Qt::LeftButton);
  type(search, "");
  XAutoCompleteBase* category = screen->categoryField();
  type(category->lineEdit(), "RO");
  ASSERT_EQ(vente->categoryOptions.size(), 1u);
  EXPECT_EQ(*vente->categoryOptions[0].titre, "Robes");
  type(category->lineEdit(), "");
  EXPECT_EQ(vente->categoryOptions.size(), 3u);  // TOUTES first
  category->openSuggestions();
  category->pick(1);  // Robes
  idle();
  EXPECT_EQ(shownRows(screen->productList()), 1);
  EXPECT_EQ(category->lineEdit()->text(), "Robes");
  category->openSuggestions();
  category->pick(0);  // TOUTES
  idle();
  EXPECT_EQ(shownRows(screen->productList()), 2);
}

// The cards move units between the stock left and the sale, never more than
// the stock; every change is stored and the invoice pane shows the cart.
TEST_F(VenteScreenTest, CardsAndKeypadStayWithinTheStock) {
  stock();
  open();
  QListView* list = screen->productList();
  SaleCard* card = screen->productCard();
  for (int i = 0; i < 3; ++i) clickCard(list, card, 1, "plus");
  EXPECT_EQ(selected(1), 3);
  EXPECT_EQ(left(1), 2);
  EXPECT_EQ(storedItem(1)->qteRestante, 2);
  EXPECT_EQ(screen->pane()->lineCount(), 1);
  EXPECT_EQ(card->background(*catalogueItem(1)).green(), 0x85);
  clickCard(list, card, 1, "minus");
  EXPECT_EQ(selected(1), 2);
  EXPECT_EQ(left(1), 3);

  // The quantity field: more than the stock left shows the message and adds
  // nothing; within it, "Ajouter" adds the typed quantity.
  struct Case {
    const char* typed;
    bool error;
    std::int64_t selectedAfter;
  };
  const Case cases[] = {{"5", true, 2}, {"1.5", false, 2}, {"0", false, 2}, {"2", false, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    clickCard(list, card, 1, "quantity");
    ASSERT_NE(card->activeEditor(), nullptr);
    type(card->activeEditor(), c.typed);
    EXPECT_EQ(!card->quantityError(*catalogueItem(1)).isEmpty(), c.error);
    clickCard(list, card, 1, "ajouter");
    EXPECT_EQ(selected(1), c.selectedAfter);
    EXPECT_EQ(selected(1) + left(1), 5);
  }
  // The whole stock is selected: the plus adds nothing.
  clickCard(list, card, 1, "plus");
  clickCard(list, card, 1, "plus");
  EXPECT_EQ(selected(1), 5);
  EXPECT_EQ(left(1), 0);
  // "Enlever" gives every unit back.
  clickCard(list, card, 1, "enlever");
  EXPECT_EQ(selected(1), 0);
  EXPECT_EQ(left(1), 5);
  EXPECT_EQ(storedItem(1)->qteRestante, 5);
  EXPECT_EQ(screen->pane()->lineCount(), 0);
}

// A quantity that is not a whole number adds nothing, but "Ajouter" still
// stores the typed reference and makes the cart again; "Enlever" leaves the
// stored reference as it was.
TEST_F(VenteScreenTest, AQuantityNotWholeCopiesTheReferenceAndEnleverKeepsIt) {
  stock();
  open();
  QListView* list = screen->productList();
  SaleCard* card = screen->productCard();
  clickCard(list, card, 1, "plus");
  const struct {
    const char* typed;
    const char* reference;
  } cases[] = {{"1.5", "IMEI-1"}, {"2.", "IMEI-2"}, {".5", "IMEI-3"}, {"00", "IMEI-4"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    clickCard(list, card, 1, "reference");
    ASSERT_NE(card->activeEditor(), nullptr);
    type(card->activeEditor(), c.reference);
    clickCard(list, card, 1, "quantity");
    ASSERT_NE(card->activeEditor(), nullptr);
    type(card->activeEditor(), c.typed);
    EXPECT_TRUE(card->quantityError(*catalogueItem(1)).isEmpty());
    clickCard(list, card, 1, "ajouter");
    EXPECT_EQ(selected(1), 1);
    EXPECT_EQ(left(1), 4);
    EXPECT_EQ(storedItem(1)->codeNPIU, c.reference);
    EXPECT_EQ(storedItem(1)->qteSelectionne, 1);
    ASSERT_EQ(vente->panier.size(), 1u);
    EXPECT_EQ(vente->panier[0].codeNPIU, c.reference);
  }
  clickCard(list, card, 1, "reference");
  ASSERT_NE(card->activeEditor(), nullptr);
  type(card->activeEditor(), "IMEI-9");
  clickCard(list, card, 1, "enlever");
  EXPECT_EQ(selected(1), 0);
  EXPECT_EQ(left(1), 5);
  EXPECT_EQ(storedItem(1)->codeNPIU, "IMEI-4");
  EXPECT_EQ(catalogueItem(1)->codeNPIU, "IMEI-4");
  EXPECT_EQ(screen->pane()->lineCount(), 0);
}

// A reference typed in "NPU" before "+" goes with the unit, and stays shown
// and stored through the next "+"; a new sale starts without it.
TEST_F(VenteScreenTest, ReferenceTypedBeforeAnAddStays) {
  stock();
  open();
  QListView* list = screen->productList();
  SaleCard* card = screen->productCard();
  clickCard(list, card, 1, "reference");
  ASSERT_NE(card->activeEditor(), nullptr);
  type(card->activeEditor(), "IMEI-3581");
  clickCard(list, card, 1, "plus");
  EXPECT_EQ(storedItem(1)->codeNPIU, "IMEI-3581");
  EXPECT_EQ(card->referenceText(*catalogueItem(1)), "IMEI-3581");
  clickCard(list, card, 1, "plus");
  EXPECT_EQ(selected(1), 2);
  EXPECT_EQ(storedItem(1)->codeNPIU, "IMEI-3581");
  EXPECT_EQ(card->referenceText(*catalogueItem(1)), "IMEI-3581");
  vente->cleanAll();
  clickCard(list, card, 1, "enlever");
  EXPECT_EQ(card->referenceText(*catalogueItem(1)), "");
}

TEST_F(VenteScreenTest, ServiceCardHasNoLimitAndNamesItsUnit) {
  stock();
  open();
  QTest::mouseClick(screen->tab(1), Qt::LeftButton);
  settle();
  for (int i = 0; i < 4; ++i) clickCard(screen->serviceList(), screen->serviceCard(), 3, "plus");
  EXPECT_EQ(selected(3), 4);
  EXPECT_EQ(left(3), 0);  // no stock is touched
  EXPECT_EQ(screen->serviceCard()->quantityLabel(*catalogueItem(3)), "Nombre de unité");
  catalogueItem(3)->serviceRangeType = ServiceRangeType::MAIN_OEUVRE_PAR_HEURE;
  EXPECT_EQ(screen->serviceCard()->quantityLabel(*catalogueItem(3)), "Nombre de heure");
}

// Phone cards: no quantity field; "Ajouter" adds the selection once more.
TEST_F(VenteScreenTest, PhoneAjouterDoublesWithinTheStock) {
  Platform::setKind(PlatformKind::phone);
  stock();
  open({390, 844});
  for (const std::int64_t expected : {1, 2, 4, 4}) {
    clickCard(screen->productList(), screen->productCard(), 1, "ajouter");
    EXPECT_EQ(selected(1), expected);
  }
  EXPECT_EQ(left(1), 1);
  EXPECT_EQ(catalogueItem(1)->codeNPIU, "");
}

// A keyboard-like reader types the code and Enter into the page.
TEST_F(VenteScreenTest, WedgeScanAddsAUnitThroughTheScanHook) {
  stock();
  open();
  QLineEdit* search = screen->search()->lineEdit();
  search->setFocus();
  QTest::keyClicks(search, "6001");
  QTest::keyClick(search, Qt::Key_Return);
  idle();
  EXPECT_EQ(selected(1), 1);
  EXPECT_EQ(search->text(), "");  // the code leaves the search
  EXPECT_EQ(shownRows(screen->productList()), 2);
  // With the focus on the list, and by the id of a product without barcode.
  {
    const ScopedClock still(DateTime::local(2024, 5, 1, 8, 0));
    screen->productList()->setFocus();
    QTest::keyClicks(screen->productList(), "2");
    QTest::keyClick(screen->productList(), Qt::Key_Enter);
    idle();
  }
  EXPECT_EQ(selected(2), 1);
  // A text that is no code stays in the search and adds nothing.
  QTest::keyClicks(search, "Robe");
  QTest::keyClick(search, Qt::Key_Return);
  idle();
  EXPECT_EQ(search->text(), "Robe");
  EXPECT_EQ(selected(1), 1);
  EXPECT_EQ(menu->saleTotal(), vente->montantTotal());
  // A closed page is never called: the hook goes with its controller.
  delete screen;
  vente.reset();
  EXPECT_FALSE(menu->scanHook.call("6001"));
}

// Keys typed outside the text fields count as a code only in a burst that
// ends with Enter: stray keys are dropped and never prefix the next scan.
TEST_F(VenteScreenTest, ReaderCodeIsOneBurstEndingWithEnter) {
  stock();
  open();
  DateTime now = DateTime::local(2024, 5, 1, 8, 0);
  const ScopedClock clock([&] { return now; });
  // Each key is `gapMs` after the one before it.
  const auto typeKeys = [&](QWidget* on, const QString& keys, std::int64_t gapMs) {
    for (const QChar key : keys) {
      now = now.addMicroseconds(gapMs * 1000);
      if (key == '\n') {
        QTest::keyClick(on, Qt::Key_Return);
      } else {
        QTest::keyClicks(on, QString(key));
      }
    }
    idle();
  };
  struct Case {
    const char* name;
    bool onTab;          // the focus on a tab, else on the product list
    const char* stray;   // typed before the scan, `strayGap` ms apart
    std::int64_t strayGap;
    std::int64_t pause;  // from the stray keys to the scan
    const char* scan;    // typed in one burst
    std::int64_t added;  // units of "Robe rouge" (code 6001) added
  };
  const Case cases[] = {
      {"clean scan", false, "", 0, 0, "6001\n", 1},
      {"stray keys, then a scan", false, "xz", 400, 1000, "6001\n", 1},
      {"stray digits on a tab, then a scan", true, "12", 400, 300, "6001\n", 1},
      {"a burst with no Enter, then a scan", false, "999", 5, 500, "6001\n", 1},
      {"slow typing of the code", false, "6001\n", 400, 0, "", 0},
      {"a late Enter", false, "", 0, 0, "6001", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget* on = c.onTab ? static_cast<QWidget*>(screen->tab(0)) : screen->productList();
    on->setFocus();
    const std::int64_t before = selected(1);
    typeKeys(on, QString::fromLatin1(c.stray), c.strayGap);
    now = now.addMicroseconds(c.pause * 1000);
    typeKeys(on, QString::fromLatin1(c.scan), 5);
    // An Enter long after the last key adds nothing either.
    now = now.addMicroseconds(2'000'000);
    typeKeys(on, "\n", 0);
    EXPECT_EQ(selected(1) - before, c.added);
    EXPECT_EQ(screen->search()->lineEdit()->text(), "");
  }
  EXPECT_EQ(selected(2), 0);
}

// Key events as the window system gives them, each with its own time: a
// burst ending with Enter is a scan wherever the focus is, however late the
// interface thread handles its keys; in the search field its characters go
// again and the field shows what it showed before it.
TEST_F(VenteScreenTest, ReaderBurstsAreTimedByTheirOwnEvents) {
  stock();
  Equipement robe = *storedItem(1);
  robe.qteInitial = 50;
  robe.qteRestante = 50;
  db->collection<Equipement>().put(robe);
  open();
  DateTime now = DateTime::local(2024, 5, 1, 8, 0);
  const ScopedClock clock([&] { return now; });
  quint64 stamp = 1'000'000;
  // One key as the window system sends it, stamped `gapMs` after the one
  // before it and handled `lateMs` later than that by the interface thread.
  const auto press = [&](QWidget* on, QChar key, std::int64_t gapMs, std::int64_t lateMs) {
    stamp += static_cast<quint64>(gapMs);
    now = now.addMicroseconds((gapMs + lateMs) * 1000);
    const bool enter = key == '\n';
    const int code = enter ? static_cast<int>(Qt::Key_Return) : key.toUpper().unicode();
    const QString text = enter ? QStringLiteral("\r") : QString(key);
    QKeyEvent down(QEvent::KeyPress, code, Qt::NoModifier, text);
    down.setTimestamp(stamp);
    QApplication::sendEvent(on, &down);
    QKeyEvent up(QEvent::KeyRelease, code, Qt::NoModifier, text);
    up.setTimestamp(stamp + 1);
    QApplication::sendEvent(on, &up);
  };
  const auto keys = [&](QWidget* on, const char* text, std::int64_t gapMs, std::int64_t lateMs) {
    for (const char* k = text; *k != '\0'; ++k) press(on, QChar::fromLatin1(*k), gapMs, lateMs);
    idle();
  };
  struct Case {
    const char* name;
    bool inSearch;       // the focus in the search field, else on the product list
    const char* slow;    // typed first, 400 ms apart
    const char* burst;   // then, after a pause, typed 5 ms apart
    std::int64_t late;   // how much later than stamped each key of the burst is handled
    std::int64_t added;  // units of "Robe rouge" (code 6001)
    const char* field;   // the search field after the burst
  };
  const Case cases[] = {
      {"search field, a search then a scan", true, "Robe", "6001\n", 0, 1, "Robe"},
      {"search field, a scan alone", true, "", "6001\n", 0, 1, ""},
      {"search field, a scan handled late", true, "Robe", "6001\n", 900, 1, "Robe"},
      {"search field, an unknown code stays as typed", true, "Robe", "9999\n", 0, 0, "Robe9999"},
      {"search field, a code typed slowly", true, "6001\n", "", 0, 1, ""},
      {"list, stray keys then a scan", false, "xz", "6001\n", 0, 1, ""},
      {"list, a scan handled late", false, "", "6001\n", 900, 1, ""},
  };
  QLineEdit* search = screen->search()->lineEdit();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget* on = c.inSearch ? static_cast<QWidget*>(search) : screen->productList();
    on->setFocus();
    const std::int64_t before = selected(1);
    keys(on, c.slow, 400, 0);
    stamp += 1000;
    now = now.addMicroseconds(1'000'000);
    keys(on, c.burst, 5, c.late);
    EXPECT_EQ(selected(1) - before, c.added);
    EXPECT_EQ(search->text().toStdString(), c.field);
    // The list shows what the field's text finds.
    EXPECT_EQ(shownRows(screen->productList()), QString::fromLatin1(c.field) == "Robe" ? 1
                                                : QString::fromLatin1(c.field).isEmpty() ? 2
                                                                                        : 0);
    type(search, QString());
  }
  EXPECT_EQ(selected(2), 0);
}

// After a client is chosen the keyboard focus stays on the client picker, and
// the cart's delete buttons take none: a Space meant for the picker deletes
// no line.
TEST_F(VenteScreenTest, ChoosingAClientKeepsTheFocusOnThePicker) {
  stock();
  menu->clients.assignAll({Client{.id = 900, .apiObjetId = kAccount, .structureId = kStructureId,
                                  .nomComplet = "Mme Fotso"}});
  open();
  window->activateWindow();
  QApplication::setActiveWindow(window.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  clickCard(screen->productList(), screen->productCard(), 1, "plus");
  clickCard(screen->productList(), screen->productCard(), 2, "plus");
  FactureVentePane* pane = screen->pane();
  ASSERT_EQ(pane->lineCount(), 2);
  for (int row = 0; row < pane->lineCount(); ++row) {
    EXPECT_EQ(pane->deleteIcon(row)->focusPolicy(), Qt::NoFocus) << row;
  }
  XDropDownBase* picker = pane->clientPicker()->dropDown();
  picker->setFocus(Qt::MouseFocusReason);
  picker->showPopup();
  settle();
  picker->choose(1);
  idle();
  ASSERT_EQ(vente->currentClient().nomComplet, "Mme Fotso");
  SelectClientFacture* shown = screen->pane()->clientPicker();
  QWidget* focused = QApplication::focusWidget();
  ASSERT_NE(focused, nullptr);
  EXPECT_TRUE(focused == shown->dropDown() || shown->isAncestorOf(focused))
      << focused->metaObject()->className() << " " << focused->objectName().toStdString();
  QTest::keyClick(focused, Qt::Key_Space);
  idle();
  shown->dropDown()->hidePopup();
  settle();
  EXPECT_EQ(screen->pane()->lineCount(), 2);
  EXPECT_EQ(vente->panier.size(), 2u);
}

// The free-sale card keeps the room of its messages: as they clear, no field
// and not "Ajouter" moves, so a click aimed at it lands.
TEST_F(VenteScreenTest, TheFreeSaleCardKeepsItsMessagesRoom) {
  open();
  QTest::mouseClick(screen->tab(2), Qt::LeftButton);
  settle();
  VenteLibreCard* libre = screen->venteLibreCard();
  const auto places = [&] {
    std::vector<QPoint> at;
    for (QWidget* w : {static_cast<QWidget*>(libre->priceField()),
                       static_cast<QWidget*>(libre->quantityField()),
                       static_cast<QWidget*>(libre->addButton())}) {
      at.push_back(w->mapTo(window.get(), QPoint()));
    }
    return at;
  };
  ASSERT_EQ(libre->nameField()->errorText(), "Le nom est requis");
  const std::vector<QPoint> before = places();
  type(libre->nameField()->lineEdit(), "Retouche");
  EXPECT_EQ(libre->nameField()->errorText(), "");
  type(libre->priceField()->lineEdit(), "1500");
  EXPECT_EQ(libre->priceField()->errorText(), "");
  EXPECT_EQ(places(), before);
  const QPoint add = libre->addButton()->rect().center();
  QTest::mouseClick(libre->addButton(), Qt::LeftButton, {}, add);
  idle();
  ASSERT_EQ(vente->venteLibreList.size(), 1u);
  EXPECT_EQ(vente->venteLibreList[0]->name, "Retouche");
}

TEST_F(VenteScreenTest, FreeSaleLineAndClientPickAndLineDelete) {
  stock();
  menu->clients.assignAll({Client{.id = 900, .apiObjetId = kAccount, .structureId = kStructureId,
                                  .nomComplet = "Mme Fotso"}});
  open();
  QTest::mouseClick(screen->tab(2), Qt::LeftButton);
  VenteLibreCard* libre = screen->venteLibreCard();
  EXPECT_EQ(libre->nameField()->errorText(), "Le nom est requis");
  EXPECT_EQ(libre->priceField()->errorText(), "Le cout du service est requis");
  EXPECT_EQ(libre->quantityField()->text(), "1");
  EXPECT_FALSE(libre->ajouter());
  type(libre->nameField()->lineEdit(), "Retouche");
  // A price that reads as no number adds nothing, whatever its start read as.
  type(libre->priceField()->lineEdit(), "1.5.0");
  QTest::mouseClick(libre->addButton(), Qt::LeftButton);
  EXPECT_TRUE(vente->venteLibreList.empty());
  EXPECT_EQ(libre->priceField()->errorText(), "Le cout du service est requis");
  type(libre->priceField()->lineEdit(), "1 500");
  EXPECT_EQ(libre->priceField()->text(), "1500");
  for (const char* refused : {"0", "2.5", ""}) {
    type(libre->quantityField()->lineEdit(), refused);
    QTest::mouseClick(libre->addButton(), Qt::LeftButton);
    EXPECT_TRUE(vente->venteLibreList.empty()) << refused;
  }
  type(libre->quantityField()->lineEdit(), "2");
  QTest::mouseClick(libre->addButton(), Qt::LeftButton);
  idle();
  ASSERT_EQ(vente->venteLibreList.size(), 1u);
  EXPECT_EQ(vente->venteLibreList[0]->prix, 1500.0);
  EXPECT_EQ(vente->venteLibreList[0]->qteSelectionne, 2);
  libre = screen->venteLibreCard();
  EXPECT_EQ(libre->nameField()->text(), "");  // a new, empty free-sale item
  EXPECT_EQ(libre->quantityField()->text(), "1");
  FactureVentePane* pane = screen->pane();
  ASSERT_EQ(pane->lineCount(), 1);
  EXPECT_EQ(pane->lineTexts(0).mid(0, 2), QStringList({"Retouche", "2"}));

  // The client: "Client divers" first, then the structure's clients.
  SelectClientFacture* picker = pane->clientPicker();
  ASSERT_EQ(picker->shownEntries().size(), 2u);
  EXPECT_EQ(picker->shownEntries()[0].nomComplet, "Client divers");
  picker->dropDown()->choose(1);
  idle();
  EXPECT_EQ(vente->currentClient().nomComplet, "Mme Fotso");
  // The chosen client is listed once.
  EXPECT_EQ(screen->pane()->clientPicker()->shownEntries().size(), 2u);

  // Deleting a product line gives its units back, also while a search hides it.
  clickCard(screen->productList(), screen->productCard(), 1, "plus");
  clickCard(screen->productList(), screen->productCard(), 1, "plus");
  type(screen->search()->lineEdit(), "wax");
  ASSERT_EQ(pane->lineCount(), 2);
  const int row = pane->lineTexts(0).first() == "Retouche" ? 1 : 0;
  QTest::mouseClick(pane->deleteIcon(row), Qt::LeftButton);
  idle();
  EXPECT_EQ(pane->lineCount(), 1);
  EXPECT_EQ(left(1), 5);
  EXPECT_EQ(storedItem(1)->qteRestante, 5);
}

// Each of the four buttons, through to the stored invoice and the reset pane.
TEST_F(VenteScreenTest, FourButtonsStoreTheSaleAndResetThePane) {
  state->currentStructure->tva = 0.0;
  state->currentStructure->margeProduit = 0.0;
  stock();
  open();
  struct Case {
    int button;
    const char* received;
    FactureStatus status;
    int tickets, previews;
  };
  const Case cases[] = {{0, "1000", FactureStatus::PAYE, 0, 0},
                        {1, "1500", FactureStatus::PAYE, 1, 0},
                        {2, "400", FactureStatus::AVANCES, 0, 1},
                        {3, "", FactureStatus::NON_PAYE, 0, 1}};
  int tickets = 0, previews = 0;
  vente->printTicket = [&](const Facture&) { ++tickets; };
  vente->previewFacture = [&](const Facture&) { ++previews; };
  for (const Case& c : cases) {
    SCOPED_TRACE(FactureVentePane::kButtons[c.button]);
    tickets = previews = 0;
    clickCard(screen->productList(), screen->productCard(), 1, "plus");
    FactureVentePane* pane = screen->pane();
    EXPECT_EQ(pane->totalLabel()->text(), "1000.00 XFA");
    const QString reference = pane->referenceLabel()->text();
    type(pane->reglementField()->lineEdit(), c.received);
    const std::size_t before = storedFactures().size();
    QTest::mouseClick(pane->button(c.button), Qt::LeftButton);
    idle();
    const std::vector<Facture> factures = storedFactures();
    ASSERT_EQ(factures.size(), before + 1);
    const auto saved = std::find_if(factures.begin(), factures.end(), [&](const Facture& f) {
      return QString::fromStdString(f.reference.value_or("")) == reference;
    });
    ASSERT_NE(saved, factures.end());
    EXPECT_EQ(saved->factureStatus, c.status);
    EXPECT_EQ(tickets, c.tickets);
    EXPECT_EQ(previews, c.previews);
    // The pane starts a new sale.
    EXPECT_EQ(pane->lineCount(), 0);
    EXPECT_NE(pane->referenceLabel()->text(), reference);
    EXPECT_EQ(pane->reglementField()->text(), "");
    EXPECT_EQ(pane->totalLabel()->text(), "0.00 XFA");
    EXPECT_EQ(pane->changeLabel()->text(), "A rendre: 0.00 XFA");
    EXPECT_EQ(vente->selectedTab(), 0);
  }
  // An empty cart is refused.
  QTest::mouseClick(screen->pane()->button(0), Qt::LeftButton);
  idle();
  EXPECT_TRUE(refusal().contains(QString::fromStdString(tr(VenteController::kEmptyCart))))
      << refusal().toStdString();
}

// The pane shows the change the sale stores, never below 0.00, and what is
// left to pay while the amount received is short.
TEST_F(VenteScreenTest, ChangeIsNeverNegativeAndARestToPayShows) {
  state->currentStructure->tva = 0.0;
  Equipement article = stored(9, 100, 100);  // 110.00000000000001 a unit at a margin of 10
  open();
  clickCard(screen->productList(), screen->productCard(), article.id.value_or(0), "plus");
  FactureVentePane* pane = screen->pane();
  ASSERT_EQ(pane->totalLabel()->text(), "110.00 XFA");
  // Refilled to the cent: the total's noise is no change to give.
  EXPECT_EQ(pane->reglementField()->text(), "110.00");
  EXPECT_EQ(pane->changeLabel()->text(), "A rendre: 0.00 XFA");
  EXPECT_TRUE(pane->restLabel()->isHidden());
  const struct {
    const char* received;
    const char* change;
    const char* rest;  // empty when nothing is left to pay
  } cases[] = {
      {"110", "A rendre: 0.00 XFA", ""},
      {"110.004", "A rendre: 0.00 XFA", ""},
      {"150.5", "A rendre: 40.50 XFA", ""},
      {"60", "A rendre: 0.00 XFA", "Reste a payer: 50.00 XFA"},
      {"109.99", "A rendre: 0.00 XFA", "Reste a payer: 0.01 XFA"},
      {"", "A rendre: 0.00 XFA", "Reste a payer: 110.00 XFA"},
  };
  for (const auto& c : cases) {
    type(pane->reglementField()->lineEdit(), c.received);
    EXPECT_EQ(pane->changeLabel()->text(), c.change) << c.received;
    EXPECT_EQ(pane->restLabel()->isHidden(), *c.rest == 0) << c.received;
    if (*c.rest != 0) {
      EXPECT_EQ(pane->restLabel()->text(), c.rest) << c.received;
    }
  }
  // A quote with an advance: 10000.00 of 11000.00 received.
  ASSERT_TRUE(runTask(vente->changeSelection(catalogueItem(article.id.value_or(0)), 99)));
  idle();
  ASSERT_EQ(pane->totalLabel()->text(), "11000.00 XFA");
  type(pane->reglementField()->lineEdit(), "6500");
  EXPECT_EQ(pane->changeLabel()->text(), "A rendre: 0.00 XFA");
  EXPECT_EQ(pane->restLabel()->text(), "Reste a payer: 4500.00 XFA");
}

// Figures computed in doubles are written to the cent on the decimal value:
// 2 x 447.1875 (894.3749999999999 in binary) reads 894.38 everywhere.
TEST_F(VenteScreenTest, AmountsReadToTheCentHalfAwayFromZero) {
  state->currentStructure->margeProduit = 0.0;
  state->currentStructure->tva = 19.25;
  Equipement article = stored(9, 375, 10);
  open();
  clickCard(screen->productList(), screen->productCard(), article.id.value_or(0), "plus");
  clickCard(screen->productList(), screen->productCard(), article.id.value_or(0), "plus");
  FactureVentePane* pane = screen->pane();
  ASSERT_EQ(pane->lineCount(), 1);
  const QStringList line = pane->lineTexts(0);
  EXPECT_TRUE(line.contains("447.19")) << line.join('|').toStdString();
  EXPECT_TRUE(line.contains("894.38")) << line.join('|').toStdString();
  EXPECT_EQ(pane->totalLabel()->text(), "894.38 XFA");
  EXPECT_EQ(pane->reglementField()->text(), "894.38");
  EXPECT_EQ(pane->changeLabel()->text(), "A rendre: 0.00 XFA");
  EXPECT_TRUE(pane->restLabel()->isHidden());
}

// Purchase prices with more decimals than cents: each unit price shows to the
// cent, each line is that price times its quantity, and the total their sum.
TEST_F(VenteScreenTest, TheCartsLinesAddUpToItsTotal) {
  state->currentStructure->margeProduit = 10.0;
  state->currentStructure->tva = 0.0;
  const Equipement bobine = stored(9, 447.1875, 10);  // 491.90625 a unit
  const Equipement ruban = stored(8, 1234.5678, 10);  // 1358.02458 a unit
  open();
  for (int i = 0; i < 2; ++i) {
    clickCard(screen->productList(), screen->productCard(), bobine.id.value_or(0), "plus");
  }
  clickCard(screen->productList(), screen->productCard(), ruban.id.value_or(0), "plus");
  FactureVentePane* pane = screen->pane();
  ASSERT_EQ(pane->lineCount(), 2);
  QStringList all;
  for (int row = 0; row < 2; ++row) all << pane->lineTexts(row);
  for (const char* shown : {"491.91", "983.82", "1358.02"}) {
    EXPECT_TRUE(all.contains(shown)) << shown << ": " << all.join('|').toStdString();
  }
  EXPECT_FALSE(all.contains("983.81")) << all.join('|').toStdString();
  EXPECT_EQ(pane->totalLabel()->text(), "2341.84 XFA");
  EXPECT_EQ(pane->reglementField()->text(), "2341.84");
}

// Settings saved while the point of sale is open (the structure stored with
// another currency and tax): the pane's heading, line prices and total take
// them at once.
TEST_F(VenteScreenTest, SavedSettingsReachTheOpenPane) {
  state->currentStructure->margeProduit = 0.0;
  state->currentStructure->tva = 0.0;
  Equipement article = stored(9, 1000, 10);
  open();
  clickCard(screen->productList(), screen->productCard(), article.id.value_or(0), "plus");
  FactureVentePane* pane = screen->pane();
  ASSERT_EQ(pane->totalHeading()->text(), "Total TTC(XFA)");
  ASSERT_EQ(pane->totalLabel()->text(), "1000.00 XFA");

  Structure changed = *state->currentStructure;
  changed.currencyCode = "EUR";
  changed.tva = 20.0;
  runTask(updateStructureInfo(changed));
  idle();
  EXPECT_EQ(pane->totalHeading()->text(), "Total TTC(EUR)");
  EXPECT_EQ(pane->totalLabel()->text(), "1200.00 EUR");
  ASSERT_EQ(pane->lineCount(), 1);
  const QStringList line = pane->lineTexts(0);
  EXPECT_TRUE(line.contains("1200.00")) << line.join('|').toStdString();
}

// The phone's camera: the phone's own sale, then the phone as the desktop's
// scanner.
TEST_F(VenteScreenTest, PhoneCameraModes) {
  // A phone on a loopback "network": the search for a desktop finds nobody.
  qputenv("ZELVORA_SCAN_LINK_ADDRESS", "127.0.0.1");
  qputenv("ZELVORA_SCAN_LINK_PROBE_TIMEOUT_MS", "200");
  const auto linkEnv = qScopeGuard([] {
    qunsetenv("ZELVORA_SCAN_LINK_ADDRESS");
    qunsetenv("ZELVORA_SCAN_LINK_PROBE_TIMEOUT_MS");
  });
  Platform::setKind(PlatformKind::phone);
  stock();
  open({390, 844});
  EXPECT_EQ(screen->tabCount(), 2);
  EXPECT_EQ(screen->categoryField(), nullptr);
  CodeBarModeWidget* modes = screen->scanModes();
  QTest::mouseClick(modes->button(), Qt::LeftButton);
  ASSERT_TRUE(modes->popover());
  QTest::mouseClick(modes->phoneSaleButton(), Qt::LeftButton);
  settle();
  EXPECT_FALSE(modes->popover());
  ASSERT_EQ(cameras.size(), 1u);
  const QPointer<ImageFeedScanner> camera = cameras.back();
  EXPECT_TRUE(camera->isActive());
  const QImage robe = code128Image("6001");
  camera->feed(robe);
  camera->feed(robe);  // held still: once
  idle();
  EXPECT_EQ(selected(1), 1);
  EXPECT_EQ(sounds->played.size(), 1u);
  camera->feed(code128Image("7777"));  // no such product: kept, beeps
  idle();
  EXPECT_EQ(sounds->played.size(), 2u);
  // Back to the first article: the keypad, "+2", "Terminer".
  camera->feed(robe);
  settle();
  ASSERT_TRUE(CustomToast::keypadOpen());
  auto* keypad = window->findChild<QuantityKeypad*>();
  ASSERT_NE(keypad, nullptr);
  QTest::mouseClick(keypad->key("+2"), Qt::LeftButton);
  QTest::mouseClick(keypad->key("Terminer"), Qt::LeftButton);
  idle();
  EXPECT_EQ(selected(1), 3);
  EXPECT_EQ(left(1), 2);
  // A quantity above the stock left is refused.
  ToastQueue::instance().clear();
  EXPECT_FALSE(vente->quantityStep("6001", 5));
  EXPECT_TRUE(refusal().contains(QString::fromStdString(tr(VenteController::kQuantityRefused))));
  AppLoadingOverlay::instance()->dismiss();
  while (Navigator::instance().topOverlay()) Navigator::instance().backPage();
  settle();
  EXPECT_TRUE(!camera || !camera->isActive());  // closing the view stops the camera

  // The phone as scanner: no desktop paired, so each code gives a total of 0.
  menu->saleTotal = 1500;
  startDetached(screen->openPhoneScanner(), "scanner");
  idle();
  ASSERT_EQ(cameras.size(), 2u);
  auto* status = window->findChild<QLabel*>(QStringLiteral("desktopStatus"));
  auto* total = window->findChild<QLabel*>(QStringLiteral("desktopSaleTotal"));
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->text(), "Deconnecté");
  EXPECT_EQ(total->text(), "1500.00 XFA");
  cameras.back()->feed(code128Image("8888"));
  idle();
  EXPECT_EQ(total->text(), "0.00 XFA");
  menu->desktopHost = "127.0.0.2";
  EXPECT_EQ(status->text(), "Connecté");
  // A code of this sale (scanned in the other mode) opens the keypad.
  cameras.back()->feed(robe);
  settle();
  EXPECT_TRUE(CustomToast::keypadOpen());
}

TEST_F(VenteScreenTest, PhoneStripShowsOnePageAtATimeAndComesBackAfterASale) {
  Platform::setKind(PlatformKind::phone);
  stock();
  open({390, 844});
  QScrollArea* strip = screen->strip();
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->widget()->width(), 2 * strip->viewport()->width());
  clickCard(screen->productList(), screen->productCard(), 1, "plus");
  ASSERT_EQ(selected(1), 1);
  screen->showStripPage(1);  // the seller swipes to the invoice
  EXPECT_EQ(screen->stripPage(), 1);
  ASSERT_TRUE(runTask(vente->saveCurrentDevis0(false, false)));
  idle();
  EXPECT_EQ(screen->stripPage(), 0);
}

TEST_F(VenteScreenTest, AddItemPopoverRunsOnlyTheEntryChosen) {
  int equipements = 0, services = 0;
  AddEquipementOrServiceWidget* add =
      place(new AddEquipementOrServiceWidget([&] { ++equipements; }, [&] { ++services; }));
  const std::function<void()> closers[] = {
      [&] { QTest::mouseClick(add->cancelButton(), Qt::LeftButton); },
      [&] { add->popover()->dismiss(); },  // a tap beside it
      [&] { Navigator::instance().back(); }};
  for (const auto& close : closers) {
    QTest::mouseClick(add->anchor(), Qt::LeftButton);
    ASSERT_TRUE(add->popover());
    EXPECT_EQ(add->popover()->panel()->size(), QSize(200, 190));
    close();
    settle();
    EXPECT_FALSE(add->popover());
  }
  EXPECT_EQ(equipements + services, 0);
  QTest::mouseClick(add->anchor(), Qt::LeftButton);
  QTest::mouseClick(add->newServiceButton(), Qt::LeftButton);
  settle();
  EXPECT_FALSE(add->popover());
  EXPECT_EQ(services, 1);
  QTest::mouseClick(add->anchor(), Qt::LeftButton);
  QTest::mouseClick(add->newEquipementButton(), Qt::LeftButton);
  EXPECT_EQ(equipements, 1);
}

}  // namespace
}  // namespace zelvora::test
