// A save runs once: a double click on a form's save button, and a click or
// Enter while its save goes on, store one record; a save that fails gives the
// button back. Through the real window and side menu, into the real store.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScrollArea>
#include <QTest>
#include <functional>
#include <memory>

#include "core/clock.h"
#include "domain/models/category.h"
#include "domain/models/client.h"
#include "domain/models/depense.h"
#include "domain/models/equipement.h"
#include "domain/models/facture.h"
#include "infrastructure/dal/services/category_services.h"
#include "presentation/core/app_loading_overlay.h"
#include "presentation/core/components/client_card_add.h"
#include "presentation/core/components/depense_card_add.h"
#include "presentation/core/components/facture_list.h"
#include "presentation/core/components/facture_list_card.h"
#include "presentation/core/components/image_picker.h"
#include "presentation/core/components/payement_dialog.h"
#include "presentation/core/components/photo_field.h"
#include "presentation/core/toast_queue.h"
#include "presentation/core/x_button.h"
#include "presentation/core/x_text_field_text.h"
#include "presentation/gestion_facture_devis/gestion_facture_devis_screen.h"
#include "presentation/gestion_equipements/widgets/equipement_card_add.h"
#include "presentation/main/side_menu_fixture.h"
#include "presentation/vente/vente_screen.h"
#include "presentation/vente/widgets/facture_vente_pane.h"
#include "support/card_clicks.h"

namespace zelvora {
namespace {

// Fixture that drives real forms with synthetic mouse and key events and then counts the records
// in the store. Its helpers wait on the loading overlay to learn when a save has ended.
class SaveOnceTest : public test::SideMenuFixture {
 protected:
  // The base setup comes first because the client and window used here come from it. The window
  // must be active before a test starts: the Enter case asks the application for its focus widget,
  // which is null without an active window.
  void SetUp() override {
    SideMenuFixture::SetUp();
    ServiceLocator& locator = ServiceLocator::instance();
    // The pictures go up to the loopback backend.
    locator.put(std::make_shared<UploadClient>(UploadClient{client}));
    locator.put<ImagePicker>(picker);
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }

  // A save still running would go on using the window and store, so it is left to end before the
  // base class takes them down.
  void TearDown() override {
    waitSaved();
    SideMenuFixture::TearDown();
  }

  // Spins the event loop in 10 ms steps until `done` holds or the ceiling passes. The last call to
  // `done` decides the result, so a condition met during the final spin still counts.
  bool waitFor(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + test::kEventCeiling;
    while (!done() && std::chrono::steady_clock::now() < limit) {
      test::spinEventLoop(std::chrono::milliseconds(10));
    }
    return done();
  }
  // The saves started have ended.
  void waitSaved() {
    // A hidden overlay also describes a save that has not shown it yet, so a caller whose save
    // starts late must first wait for something else.
    waitFor([] { return !AppLoadingOverlay::instance()->isShowing(); });
    idle();
  }

  // A person's double click: press, release, press (a double click) and
  // release at the centre of `w`, through its window, with nothing between.
  static void doubleClick(QWidget* w) {
    reveal(w);
    QWidget* top = w->window();
    // The events go to the native window rather than to `w`, so whatever lies over the button at
    // that point receives them, as with a real mouse.
    QTest::mouseDClick(top->windowHandle(), Qt::LeftButton, {}, w->mapTo(top, w->rect().center()));
  }

  // Scrolls `w` into view.
  static void reveal(QWidget* w) {
    // Goes through all the ancestors, since scroll areas may be nested. Events are then handled
    // before a caller works out positions from the new layout.
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
      if (auto* scroll = qobject_cast<QScrollArea*>(p)) scroll->ensureWidgetVisible(w);
    }
    test::settle();
  }

  // Runs `during` once, as the save's "Traitement en cours..." goes: the
  // store has the record, the save has not ended yet.
  static void whenTheOverlayGoes(std::function<void()> during) {
    // The connection sits behind a shared pointer because the lambda needs the handle that connect
    // returns only after the lambda has been made.
    auto done = std::make_shared<QMetaObject::Connection>();
    *done = QObject::connect(AppLoadingOverlay::instance().get(),
                             &AppLoadingOverlay::showingChanged,
                             [done, during = std::move(during)](bool showing) {
                               if (showing) return;
                               // Disconnecting before `during` runs keeps it to one run, even if
                               // the click it makes shows and hides the overlay again.
                               QObject::disconnect(*done);
                               during();
                             });
  }

  // The keys are added to what the field already holds, so a prefilled field must have its text
  // selected first. The assertion leaves only this helper, not the test that called it.
  static void type(XTextFieldText* field, const QString& text) {
    ASSERT_NE(field, nullptr);
    QTest::keyClicks(field->lineEdit(), text);
  }

  std::filesystem::path picture(const std::string& name) {
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(QColor(0x1E, 0x88, 0xE5));
    const std::filesystem::path path = dir.path() / name;
    image.save(QString::fromStdString(path.string()));
    return path;
  }

  // Records with a deletion date stay in the collection but are not counted.
  template <class R>
  std::size_t live() const {
    std::size_t n = 0;
    for (const R& r : db->collection<R>().getAll()) n += r.deleteAt ? 0 : 1;
    return n;
  }

  // Finds a descendant of the current screen by type, or null when there is none, which the fill
  // functions turn into a failed assertion.
  template <class W>
  W* shown() const {
    return router->currentScreen()->findChild<W*>();
  }

  // Shared with the service locator, so a test can still set the answers after SetUp has
  // registered it.
  std::shared_ptr<ScriptedImagePicker> picker = std::make_shared<ScriptedImagePicker>();
};

// The forms that create a record, each filled and its button double-clicked,
// then filled again and its button clicked once more (or Enter pressed) while
// the save goes on: one record each time, nothing refused on a form emptied.
TEST_F(SaveOnceTest, ADoubleClickOrAClickDuringTheSaveStoresOneRecord) {
  Equipement robe{.id = 9001,
                                              .apiObjetId = kAccount,
                                              .structureId = kStructureId,
                                              .name = "Robe rouge",
                                              .qteSelectionne = 0,
                                              .qteRestante = 100,
                                              .prix = 1000,
                                              .equipementType = EquipementType::PRODUIT,
                                              .createAt = Clock::now(),
                                              .updateAt = Clock::now()};
  db->collection<Equipement>().put(robe);
  // The payment case looks this invoice up by its id, 9100, because the sales made before it add
  // invoices of their own.
  Facture open{.id = 9100, .apiObjetId = kAccount, .structureId = kStructureId,
               .reference = "FAC9100", .vendeurId = kUserId, .montantTotal = 100000,
               .resteApayer = 100000, .factureStatus = FactureStatus::NON_PAYE,
               .payementType = PayementType::ESPECE, .createAt = Clock::now(),
               .updateAt = Clock::now()};
  // The count for the payment case reads this list's size without a null check, so the list must
  // exist. It starts empty, so one payment takes it from 0 to 1.
  open.payementHistorie = std::make_shared<std::vector<std::shared_ptr<PayementHistorieEmbedded>>>();
  db->collection<Facture>().put(open);
  idle();

  enum class Second { doubleClick, clickDuringSave, enterDuringSave };
  // One form under test: `open` runs once, then each entry of `tries` calls `fill` and compares
  // `count` before and after the save. A null button from `fill` stops the test.
  struct FormCase {
    const char* name;
    std::function<void()> open;
    // Fills the form on top for the `round`th record; its save button.
    std::function<XButton*(int round)> fill;
    std::function<std::size_t()> count;
    std::vector<Second> tries;
  };
  // Declared outside the lambda so it keeps rising from round to round and gives each picture its
  // own file: cable1.png, cable2.png and so on.
  int pictures = 0;
  const FormCase forms[] = {
      {"product with a picture", [this] { tapMenu(QStringLiteral("Désignation/ produit")); },
       [&](int round) -> XButton* {
         auto* form = shown<EquipementCardAdd>();
         if (!form) return nullptr;
         // The answer has to be in place before the click on the photo field, which asks the
         // picker for it.
         picker->answers = {picture("cable" + std::to_string(++pictures) + ".png")};
         QTest::mouseClick(form->photo(), Qt::LeftButton);
         if (!form->photo()->picked()) return nullptr;
         type(form->nameField(), QStringLiteral("Cable %1").arg(round));
         // The round number ends the code, so round 1 types 6001234561 and round 2 types
         // 6001234562, and no two products share one.
         type(form->codeBarField(), QStringLiteral("600123456%1").arg(round));
         type(form->qteInitialField(), QStringLiteral("10"));
         type(form->prixField(), QStringLiteral("1000"));
         return form->saveButton();
       },
       [this] { return live<Equipement>(); },
       {Second::doubleClick, Second::doubleClick, Second::doubleClick, Second::doubleClick,
        Second::doubleClick, Second::clickDuringSave}},
      {"client", [this] { tapMenu(QStringLiteral("Clients")); },
       [this](int round) -> XButton* {
         auto* form = shown<ClientCardAdd>();
         if (!form) return nullptr;
         type(form->field("nomComplet"), QStringLiteral("Awa Bello %1").arg(round));
         type(form->field("telephone"), QStringLiteral("67711223%1").arg(round));
         return form->saveButton();
       },
       [this] { return live<Client>(); },
       {Second::doubleClick, Second::clickDuringSave, Second::enterDuringSave}},
      {"expense",
       [this] {
         tapMenu(QStringLiteral("Comptabilite"));
         openExpensesFromComptabilite();
       },
       [this](int round) -> XButton* {
         auto* form = shown<DepenseCardAdd>();
         if (!form) return nullptr;
         type(form->field("objectif"), QStringLiteral("Cable %1").arg(round));
         type(form->field("sommeDepense"), QStringLiteral("15000"));
         return form->saveButton();
       },
       [this] { return live<Depense>(); },
       {Second::doubleClick, Second::clickDuringSave}},
      {"point of sale", [this] { tapMenu(QStringLiteral("Ventes")); },
       [this](int) -> XButton* {
         auto* sale = shown<VenteScreen>();
         if (!sale) return nullptr;
         QListView* list = sale->productList();
         // The sale needs at least one product on show; an empty list gives null here instead of a
         // click on a row that does not exist.
         if (list->model()->rowCount() == 0) return nullptr;
         EXPECT_TRUE(test::clickCardAction(list, list->model()->index(0, 0), "plus"));
         idle();
         type(sale->pane()->reglementField(), QStringLiteral("1000000"));
         return sale->pane()->button(0);
       },
       [this] { return live<Facture>(); },
       {Second::doubleClick, Second::clickDuringSave}},
      {"payment",
       [this] {
         tapMenu(QStringLiteral("Comptabilite"));
         clickShown(router->currentScreen()->findChild<QWidget*>(QStringLiteral("facturesDevis")));
         idle();
       },
       [this](int) -> XButton* {
         auto* desk = shown<GestionFactureDevisScreen>();
         if (!desk) return nullptr;
         FactureList* list = desk->list();
         for (int r = 0; r < list->model()->rowCount(); ++r) {
           const QModelIndex index = list->model()->index(r, 0);
           if (RecordListModel::recordAt<Facture>(index)->id != 9100) continue;
           // The row is scrolled into view and events are handled before its "pay" area is
           // measured, since the click goes to that spot in the viewport.
           list->listView()->scrollTo(index);
           test::settle();
           const QRect at = list->cards()->actionRect(list->listView(), index, "pay");
           QTest::mouseClick(list->listView()->viewport(), Qt::LeftButton, {}, at.center());
           test::settle();
         }
         auto* dialog = window->findChild<PayementDialog*>();
         // A dialog that has been closed may still be found as a child of the window, so it is
         // ruled out here.
         if (!dialog || dialog->isClosed()) return nullptr;
         // Selects the amount already in the field, so that typing 1000 replaces it instead of
         // adding to it.
         dialog->amountField()->lineEdit()->selectAll();
         type(dialog->amountField(), QStringLiteral("1000"));
         return dialog->withoutButton();
       },
       [this] { return db->collection<Facture>().get(9100)->payementHistorie->size(); },
       {Second::doubleClick}},
  };

  router->offAll("/comptabilite");
  idle();
  for (const FormCase& form : forms) {
    SCOPED_TRACE(form.name);
    // Opened once per form: later rounds fill whatever form the previous save left on the screen.
    form.open();
    int round = 0;
    for (const Second second : form.tries) {
      // The increment happens inside the trace, so the first `fill` gets round 1 and a failure
      // names the round it came from.
      SCOPED_TRACE(++round);
      XButton* save = form.fill(round);
      ASSERT_NE(save, nullptr);
      const std::size_t before = form.count();
      ToastQueue::instance().clear();
      if (second == Second::doubleClick) {
        doubleClick(save);
      } else {
        // Guarded pointers, because the save may replace the form: a deleted button or field then
        // reads as null when the overlay goes.
        QPointer<XButton> again(save);
        QPointer<QWidget> typed = QApplication::focusWidget();
        // Hooked up before the click below, so the overlay's disappearance cannot be missed.
        whenTheOverlayGoes([again, typed, second] {
          if (second == Second::enterDuringSave) {
            ASSERT_FALSE(typed.isNull());
            QTest::keyClick(typed, Qt::Key_Return);
          } else if (again) {
            // Skipped when the button is already gone, as there is then nothing left to click a
            // second time.
            test::clickInWindow(again);
          }
        });
        reveal(save);
        test::clickInWindow(save);
      }
      // A picture goes up before its save.
      waitFor([&] { return form.count() > before; });
      // The wait above ends at the first new record. Waiting for the overlay as well gives a
      // second save, if one had started, time to store its record and be counted.
      waitSaved();
      // With 3 records before, 4 must follow: 3 means the save was lost, 5 that it ran twice.
      EXPECT_EQ(form.count(), before + 1);
      // The form shown afterwards refuses nothing: no second click reached it.
      for (XTextFieldText* field : router->currentScreen()->findChildren<XTextFieldText*>()) {
        // Hidden fields are passed over, and each visible one must carry no error text.
        if (field->isVisible()) {
          EXPECT_EQ(field->errorText(), "") << field->objectName().toStdString();
        }
      }
    }
  }
  // Five pictures for five products, each sent once.
  EXPECT_EQ(backend.uploads().size(), 6u);
}

// A save the store refuses (a full category) gives the button back: the next
// click, the category left out, stores the product.
TEST_F(SaveOnceTest, AFailedSaveGivesTheButtonBack) {
  // One item out of a maximum of one: the category has no room for the product saved below.
  Category full{.structureId = kStructureId, .titre = "Quincaillerie", .qteItem = 1,
                .maxItem = 1, .categoryType = CategoryType::PRODUIT};
  test::runTask(CategoryServices().insertCategory(full));
  router->offAll("/comptabilite");
  idle();
  tapMenu(QStringLiteral("Désignation/ produit"));
  auto* form = shown<EquipementCardAdd>();
  ASSERT_NE(form, nullptr);
  type(form->nameField(), QStringLiteral("Vis 6mm"));
  type(form->qteInitialField(), QStringLiteral("50"));
  type(form->prixField(), QStringLiteral("25"));
  // Set straight on the form's record instead of through the page. The id is read from `full` only
  // after the insert has run.
  form->equipement()->categoryId = full.id;
  doubleClick(form->saveButton());
  waitSaved();
  EXPECT_EQ(live<Equipement>(), 0u);
  // The button must have left its saving state, or the second click further down would do nothing.
  EXPECT_FALSE(form->saveButton()->saving());

  // Only the category is taken out. The name, quantity and price are not typed again, so the
  // refused save must have left them in the form.
  form->equipement()->categoryId.reset();
  reveal(form->saveButton());
  test::clickInWindow(form->saveButton());
  waitSaved();
  // Exactly one product: the refused attempt left nothing behind, and the single click stored its
  // record once.
  EXPECT_EQ(live<Equipement>(), 1u);
}

}  // namespace
}  // namespace zelvora
