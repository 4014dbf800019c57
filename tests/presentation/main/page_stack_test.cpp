// The page stack over the application's own pages, opened from the side menu:
// the page under the top keeps what was typed in it, so does a deeper page
// whose form holds unsaved text, and an entry of the side menu on its route
// shows that very form again, the focus in it; other deeper pages come back
// built again with what the store holds now, and none of them pulls for it.
// The start page stays at the bottom.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <iterator>
#include <vector>

#include "infrastructure/dal/services/category_services.h"
#include "infrastructure/dal/services/client_services.h"
#include "presentation/core/components/client_card_add.h"
#include "presentation/core/components/depense_card_add.h"
#include "presentation/core/components/list_page.h"
#include "presentation/core/app_loading_overlay.h"
#include "presentation/core/date_picker_dialog.h"
#include "presentation/core/navigator.h"
#include "presentation/core/popover.h"
#include "presentation/core/time_picker_dialog.h"
#include "presentation/core/unsaved_input.h"
#include "presentation/core/x_button.h"
#include "presentation/core/x_date_and_time_picker.h"
#include "presentation/core/x_drop_down_simple.h"
#include "presentation/core/x_text_field_text.h"
#include "presentation/core/x_text_search.h"
#include "presentation/gestion_equipements/widgets/equipement_card_add.h"
#include "presentation/gestion_services/widgets/services_card_add.h"
#include "presentation/gestion_taches/widgets/tache_card_add.h"
#include "presentation/main/side_menu_fixture.h"

namespace zelvora {
namespace {

class PageStackTest : public test::SideMenuFixture {
 protected:
  // Keys then go where the window's focus is, as a person's do.
  void activate() {
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
  void typeInWindow(const std::string& text) {
    for (const char c : text) QTest::keyClick(window->windowHandle(), c);
    test::settle();
  }

  // Closes the page on top with its close mark.
  void closeWithMark() {
    ScreenFrame* shown = frame();
    ASSERT_NE(shown, nullptr) << router->currentRoute();
    auto* mark = shown->findChild<QToolButton*>(QStringLiteral("close"));
    ASSERT_NE(mark, nullptr) << router->currentRoute();
    mark->click();
    idle();
  }

  // The name field of the client side form on top; null without one.
  QLineEdit* clientName() const {
    auto* form = router->currentScreen()->findChild<ClientCardAdd*>();
    return form && form->field("nomComplet") ? form->field("nomComplet")->lineEdit() : nullptr;
  }

  QLineEdit* clientSearch() const {
    auto* search = router->currentScreen()->findChild<XTextSearch*>(QStringLiteral("search"));
    return search ? search->lineEdit() : nullptr;
  }
  int shownClients() const {
    auto* list = router->currentScreen()->findChild<ListPage*>();
    return list ? list->shownModel()->rowCount() : -1;
  }

  void seedClient(const char* name) {
    Client c{.structureId = kStructureId, .nomComplet = std::string(name)};
    ClientServices services;
    test::runTask(services.insertClient(c));
    idle();
  }
  // The exchanges with the backend's collections (a pull is one).
  std::size_t pulls() const {
    std::size_t n = 0;
    for (const test::RecordedRequest& r : backend.journal()) {
      if (r.path.starts_with("/api/sync/")) ++n;
    }
    return n;
  }
};

TEST_F(PageStackTest, ThePageUnderKeepsWhatWasTypedAndTheStoresChanges) {
  seedClient("Awa Diallo");
  seedClient("Koffi Mensah");
  router->offAll("/notes");
  idle();
  tapMenu(QStringLiteral("Clients"));
  ASSERT_EQ(router->currentRoute(), "/clients");
  ASSERT_NE(clientSearch(), nullptr);
  QTest::keyClicks(clientSearch(), QStringLiteral("Aw"));
  idle();
  ASSERT_EQ(shownClients(), 1);

  // Another page over it, where a client is saved meanwhile.
  tapMenu(QStringLiteral("Fournisseurs"));
  ASSERT_EQ(router->currentRoute(), "/fournisseur");
  seedClient("Awa Ndiaye");
  const std::size_t before = pulls();

  EXPECT_TRUE(Navigator::instance().backPage());
  idle();
  EXPECT_EQ(router->currentRoute(), "/clients");
  ASSERT_NE(clientSearch(), nullptr);
  EXPECT_EQ(clientSearch()->text(), "Aw");
  EXPECT_EQ(shownClients(), 2);
  EXPECT_EQ(pulls(), before);
}

TEST_F(PageStackTest, TwentyPagesDeepEachPageComesBackWithTheStoresData) {
  seedClient("Awa Diallo");
  const QString entries[] = {QStringLiteral("Clients"),
                             QStringLiteral("Fournisseurs"),
                             QStringLiteral("Pense bête"),
                             QStringLiteral("Collaborateurs"),
                             QStringLiteral("Commandes"),
                             QStringLiteral("Services/ Main oeuvre"),
                             QStringLiteral("Planning"),
                             QStringLiteral("Désignation/ produit"),
                             QStringLiteral("Profile"),
                             QStringLiteral("Vos structure/ reglages")};
  router->offAll("/comptabilite");
  idle();
  seedClient("Koffi Mensah");
  for (int i = 0; i < 20; ++i) {
    tapMenu(entries[i % 10]);
    // The clients screen holding a name typed stays built: under the first
    // clients page, then under the second, which shows it.
    ASSERT_LE(pages->count(), static_cast<int>(Router::kBuiltPages) + 1) << i;
    // A search and a name typed on the clients page, which goes deep.
    if (i == 0) {
      QTest::keyClicks(clientSearch(), QStringLiteral("Aw"));
      ASSERT_NE(clientName(), nullptr);
      QTest::keyClicks(clientName(), QStringLiteral("Awa Bello"));
    }
  }
  ASSERT_EQ(router->depth(), 21u);
  const std::vector<std::string> routes = router->routes();
  seedClient("Awa Traore");
  const std::size_t before = pulls();

  for (std::size_t depth = 21; depth > 1; --depth) {
    ASSERT_TRUE(Navigator::instance().backPage());
    idle();
    const std::string& route = routes[depth - 2];
    ASSERT_NE(frame(), nullptr) << route;
    EXPECT_EQ(frame()->route(), route);
    EXPECT_EQ(pages->currentWidget(), router->currentScreen()) << route;
    EXPECT_LE(pages->count(), static_cast<int>(Router::kBuiltPages) + 1) << route;
    if (route == "/clients" && depth == 13) {
      // The second one shows the screen typed in on the first, its search too.
      ASSERT_NE(clientName(), nullptr);
      EXPECT_EQ(clientName()->text(), "Awa Bello");
      EXPECT_EQ(clientSearch()->text(), "Aw");
    } else if (route == "/clients") {
      // Built anew: its form is empty; its field shows the search the
      // controller keeps, over the store's clients it holds.
      EXPECT_EQ(clientName()->text(), "") << depth;
      EXPECT_EQ(clientSearch()->text(), "Aw") << depth;
      EXPECT_EQ(shownClients(), 2) << depth;
    }
  }
  EXPECT_EQ(router->currentRoute(), "/comptabilite");
  EXPECT_EQ(pulls(), before);
}

TEST_F(PageStackTest, TextTypedInAFormComesBackFromUnderThreeAndFivePages) {
  struct FormCase {
    const char* route;
    std::function<void()> open;
    std::function<QLineEdit*(QWidget* screen)> field;
  };
  const FormCase forms[] = {
      {"/clients", [this] { tapMenu(QStringLiteral("Clients")); },
       [](QWidget* screen) {
         auto* form = screen->findChild<ClientCardAdd*>();
         return form ? form->field("nomComplet")->lineEdit() : nullptr;
       }},
      {"/depenses",
       [this] { openExpensesFromComptabilite(); },
       [](QWidget* screen) {
         auto* form = screen->findChild<DepenseCardAdd*>();
         return form ? form->field("objectif")->lineEdit() : nullptr;
       }},
  };
  const std::vector<QString> three = {QStringLiteral("Profile"),
                                      QStringLiteral("Vos structure/ reglages"),
                                      QStringLiteral("Profile")};
  // Pages with a close mark.
  const std::vector<QString> five = {QStringLiteral("Profile"),
                                     QStringLiteral("Vos structure/ reglages"),
                                     QStringLiteral("Profile"),
                                     QStringLiteral("Vos structure/ reglages"),
                                     QStringLiteral("Profile")};
  activate();
  for (const FormCase& form : forms) {
    SCOPED_TRACE(form.route);
    router->offAll("/comptabilite");
    idle();
    form.open();
    ASSERT_EQ(router->currentRoute(), form.route);
    QLineEdit* typed = form.field(router->currentScreen());
    ASSERT_NE(typed, nullptr);
    test::clickInWindow(typed);
    std::string text = "Awa Bello";
    typeInWindow(text);

    for (const std::vector<QString>& above : {three, five}) {
      for (const QString& entry : above) tapMenu(entry);
      ASSERT_EQ(router->depth(), 2 + above.size());
      for (std::size_t i = 0; i < above.size(); ++i) closeWithMark();
      ASSERT_EQ(router->currentRoute(), form.route) << above.size();
      QLineEdit* shown = form.field(router->currentScreen());
      ASSERT_NE(shown, nullptr) << above.size();
      EXPECT_EQ(shown->text().toStdString(), text) << above.size();
      // The keys go on into the field, unclicked.
      typeInWindow(" N");
      text += " N";
      EXPECT_EQ(shown->text().toStdString(), text) << above.size();
    }
  }
}

// Typed in the clients' side form, then another entry of the side menu, then
// "Clients": the page opened shows that very form with its choice, and the
// keys go on into the field that had the focus. Nothing pulls for it.
TEST_F(PageStackTest, ADraftIsReachedFromTheSideMenuWhereItWasLeft) {
  activate();
  const QString between[] = {QStringLiteral("Ventes"), QStringLiteral("Planning"),
                             QStringLiteral("Désignation/ produit"),
                             QStringLiteral("Services/ Main oeuvre"), QStringLiteral("Commandes")};
  for (const QString& entry : between) {
    SCOPED_TRACE(entry.toStdString());
    router->offAll("/comptabilite");
    idle();
    tapMenu(QStringLiteral("Clients"));
    auto* form = router->currentScreen()->findChild<ClientCardAdd*>();
    ASSERT_NE(form, nullptr);
    test::clickInWindow(form->field("telephone")->lineEdit());
    typeInWindow("677112233");
    form->typeField()->choose(form->typeField()->indexOf(ClientType::ENTREPRISE));
    test::clickInWindow(clientName());
    typeInWindow("Awa Bello");

    tapMenu(entry);
    ASSERT_NE(router->currentRoute(), "/clients");
    const std::size_t before = pulls();
    tapMenu(QStringLiteral("Clients"));
    ASSERT_EQ(router->currentRoute(), "/clients");
    EXPECT_EQ(router->depth(), 4u);
    ASSERT_EQ(router->currentScreen()->findChild<ClientCardAdd*>(), form);
    EXPECT_EQ(clientName()->text(), "Awa Bello");
    EXPECT_EQ(form->field("telephone")->text(), "677112233");
    EXPECT_EQ(form->typeField()->value(), ClientType::ENTREPRISE);
    typeInWindow(" Ndiaye");
    EXPECT_EQ(clientName()->text(), "Awa Bello Ndiaye");
    // The draft moved up: the page it was typed on comes back built anew,
    // from the store.
    ASSERT_TRUE(Navigator::instance().backPage());
    ASSERT_TRUE(Navigator::instance().backPage());
    idle();
    ASSERT_EQ(router->currentRoute(), "/clients");
    ASSERT_NE(clientName(), nullptr);
    EXPECT_EQ(clientName()->text(), "");
    EXPECT_EQ(pulls(), before);
  }
}

// Typed in a form, then a click on the page's background (and a drop-down
// of the form that takes the focus), then VENTES and back by the side menu:
// keys typed without a click go on into the field typed in last.
TEST_F(PageStackTest, KeysGoOnIntoTheFieldTypedInLastAfterASideMenuRoundTrip) {
  struct FormCase {
    QString entry;
    std::function<QLineEdit*(QWidget* screen)> field;
    std::function<QWidget*(QWidget* screen)> picker;  // takes the focus on a click, or null
  };
  const FormCase forms[] = {
      {QStringLiteral("Clients"),
       [](QWidget* screen) -> QLineEdit* {
         auto* form = screen->findChild<ClientCardAdd*>();
         return form ? form->field("nomComplet")->lineEdit() : nullptr;
       },
       [](QWidget* screen) -> QWidget* {
         return screen->findChild<ClientCardAdd*>()->typeField();
       }},
      {QStringLiteral("Désignation/ produit"),
       [](QWidget* screen) -> QLineEdit* {
         auto* form = screen->findChild<EquipementCardAdd*>();
         return form ? form->nameField()->lineEdit() : nullptr;
       },
       nullptr},
      {QStringLiteral("Vos structure/ reglages"),
       [](QWidget* screen) -> QLineEdit* {
         auto* tva = screen->findChild<XTextFieldText*>(QStringLiteral("tva"));
         return tva ? tva->lineEdit() : nullptr;
       },
       nullptr},
  };
  activate();
  for (const FormCase& c : forms) {
    SCOPED_TRACE(c.entry.toStdString());
    router->offAll("/comptabilite");
    idle();
    tapMenu(c.entry);
    QLineEdit* field = c.field(router->currentScreen());
    ASSERT_NE(field, nullptr);
    const QString before = field->text();
    clickShown(field);
    typeInWindow("15");
    ASSERT_EQ(field->text(), before + "15");

    // The page's background: its top bar, the form's margin.
    test::clickInWindow(frame()->findChild<QWidget*>(QStringLiteral("topBar")), QPoint(4, 4));
    QWidget* box = field->parentWidget();
    while (box && !qobject_cast<QScrollArea*>(box->parentWidget())) box = box->parentWidget();
    ASSERT_NE(box, nullptr) << "the form's scrolled holder";
    test::clickInWindow(box, QPoint(2, 2));
    EXPECT_TRUE(field->hasFocus());
    if (c.picker) {
      QWidget* picker = c.picker(router->currentScreen());
      clickShown(picker);
      if (QWidget* popup = QApplication::activePopupWidget()) QTest::keyClick(popup, Qt::Key_Escape);
      idle();
      ASSERT_FALSE(field->hasFocus());
    }

    tapMenu(QStringLiteral("Ventes"));
    ASSERT_NE(router->currentRoute(), "");
    tapMenu(c.entry);
    ASSERT_EQ(c.field(router->currentScreen()), field);
    typeInWindow("0");
    EXPECT_EQ(field->text(), before + "150");
  }
}

// An expense typed in GESTION DEPENSE, opened by Comptabilite's own button,
// then VENTES, COMPTABILITE and GESTION DEPENSE, round after round: the very
// form shows the expense, and no second screen is kept for it.
TEST_F(PageStackTest, AnExpenseIsReachedAgainFromThePageThatOpensIt) {
  activate();
  router->offAll("/comptabilite");
  idle();
  const auto openExpenses = [this] {
    openExpensesFromComptabilite();
    ASSERT_EQ(router->currentRoute(), "/depenses");
  };
  const auto keptDrafts = [this] {
    int n = 0;
    for (int i = 0; i < pages->count(); ++i) n += unsaved_input::holds(pages->widget(i)) ? 1 : 0;
    return n;
  };
  openExpenses();
  QPointer<DepenseCardAdd> form = router->currentScreen()->findChild<DepenseCardAdd*>();
  ASSERT_NE(form, nullptr);
  form->typeDropDown()->choose(form->typeDropDown()->indexOf(DepenseType::ACHAT_MATERIEL));
  clickShown(form->field("objectif")->lineEdit());
  typeInWindow("Cable 2.5mm");
  clickShown(form->field("sommeDepense")->lineEdit());
  typeInWindow("15000");
  const QString sum = form->field("sommeDepense")->text();

  int built = 0;
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    tapMenu(QStringLiteral("Ventes"));
    tapMenu(QStringLiteral("Comptabilite"));
    ASSERT_EQ(router->currentRoute(), "/comptabilite");
    openExpenses();
    ASSERT_FALSE(form.isNull());
    ASSERT_EQ(router->currentScreen()->findChild<DepenseCardAdd*>(), form.data());
    EXPECT_EQ(form->field("objectif")->text(), "Cable 2.5mm");
    EXPECT_EQ(form->field("sommeDepense")->text(), sum);
    EXPECT_EQ(form->typeDropDown()->value(), DepenseType::ACHAT_MATERIEL);
    EXPECT_TRUE(form->field("sommeDepense")->lineEdit()->hasFocus());
    EXPECT_EQ(keptDrafts(), 1);
    test::settle();
    if (round == 0) built = pages->count();
    EXPECT_LE(pages->count(), built);
  }
}

// A choice made in a form, a menu's or a drop-down's, holds it as typed text
// does, even where the form builds its fields again for it: the side menu
// shows that form again. Once saved, the form holds nothing, and five pages
// above it its page is let go.
TEST_F(PageStackTest, AChoiceHoldsItsFormUntilItsSave) {
  Category quincaillerie{.structureId = kStructureId, .titre = "Quincaillerie",
                         .categoryType = CategoryType::PRODUIT};
  test::runTask(CategoryServices().insertCategory(quincaillerie));
  UserAccount binta{.id = 2, .structureId = kStructureId, .firstName = "Binta",
                    .lastName = "Sow", .role = UserRole::EMPLOYER};
  db->collection<UserAccount>().put(binta);
  idle();
  const auto type = [](XTextFieldText* field, const char* text) {
    ASSERT_NE(field, nullptr) << text;
    QTest::keyClicks(field->lineEdit(), QString::fromUtf8(text));
  };
  // Clicks the entry of the open menu whose text starts with `text`.
  const auto chooseInMenu = [](const QString& text) {
    auto* menu = qobject_cast<Popover*>(Navigator::instance().topOverlay());
    ASSERT_NE(menu, nullptr) << text.toStdString();
    for (QAbstractButton* b : menu->findChildren<QAbstractButton*>()) {
      bool match = b->text().startsWith(text, Qt::CaseInsensitive);
      for (QLabel* l : b->findChildren<QLabel*>()) match = match || l->text().startsWith(text);
      if (!match) continue;
      QTest::mouseClick(b, Qt::LeftButton);
      test::settle();
      return;
    }
    FAIL() << "no entry " << text.toStdString();
  };
  struct FormCase {
    QString entry;
    std::function<QWidget*()> form;
    std::function<void(QWidget*)> choose;  // nothing typed but where said
    std::function<void(QWidget*)> save;    // the rest typed, then "Enregistre"
  };
  const FormCase forms[] = {
      {QStringLiteral("Désignation/ produit"),
       [this] { return router->currentScreen()->findChild<EquipementCardAdd*>(); },
       [this, chooseInMenu](QWidget* w) {
         auto* form = static_cast<EquipementCardAdd*>(w);
         for (int i = 0; i < 50 && form->categories().empty(); ++i) idle();
         QTest::mouseClick(form->categoryPicker(), Qt::LeftButton);
         chooseInMenu(QStringLiteral("Quincaillerie"));
         EXPECT_EQ(form->equipement()->category, "Quincaillerie");
       },
       [type](QWidget* w) {
         auto* form = static_cast<EquipementCardAdd*>(w);
         type(form->nameField(), "Cable 2.5mm");
         type(form->qteInitialField(), "100");
         type(form->prixField(), "1000");
         QTest::mouseClick(form->saveButton(), Qt::LeftButton);
       }},
      // The choice builds the fields again: the name typed before it holds too.
      {QStringLiteral("Services/ Main oeuvre"),
       [this] { return router->currentScreen()->findChild<ServicesCardAdd*>(); },
       [this, type](QWidget* w) {
         auto* form = static_cast<ServicesCardAdd*>(w);
         type(form->field("serviceName"), "Couture robe");
         form->rangeType()->choose(2);
         idle();
       },
       [type](QWidget* w) {
         auto* form = static_cast<ServicesCardAdd*>(w);
         type(form->field("serviceCost"), "12.5");
         QTest::mouseClick(form->saveButton(), Qt::LeftButton);
       }},
      {QStringLiteral("Clients"),
       [this] { return router->currentScreen()->findChild<ClientCardAdd*>(); },
       [](QWidget* w) {
         auto* form = static_cast<ClientCardAdd*>(w);
         form->typeField()->choose(form->typeField()->indexOf(ClientType::ENTREPRISE));
       },
       [type](QWidget* w) {
         auto* form = static_cast<ClientCardAdd*>(w);
         type(form->field("nomComplet"), "Awa Bello");
         type(form->field("telephone"), "677112233");
         QTest::mouseClick(form->saveButton(), Qt::LeftButton);
       }},
      {QStringLiteral("Planning"),
       [this] { return router->currentScreen()->findChild<TacheCardAdd*>(); },
       [this, chooseInMenu](QWidget* w) {
         auto* form = static_cast<TacheCardAdd*>(w);
         for (int i = 0; i < 50 && form->users().size() < 2; ++i) idle();
         QTest::mouseClick(form->assigneeBox(), Qt::LeftButton);
         test::settle();
         chooseInMenu(QStringLiteral("Binta"));
         EXPECT_EQ(form->tache().employeAccountId, 2);
       },
       [type](QWidget* w) {
         auto* form = static_cast<TacheCardAdd*>(w);
         type(form->field("titre"), "Essayage robe");
         // A date picked, its day then its time.
         QTest::mouseClick(form->startPicker(), Qt::LeftButton);
         auto* day = qobject_cast<DatePickerDialog*>(form->startPicker()->openDialog());
         ASSERT_NE(day, nullptr);
         QTest::mouseClick(day->okButton(), Qt::LeftButton);
         auto* time = qobject_cast<TimePickerDialog*>(form->startPicker()->openDialog());
         ASSERT_NE(time, nullptr);
         QTest::mouseClick(time->okButton(), Qt::LeftButton);
         ASSERT_TRUE(form->tache().startAt.has_value());
         QTest::mouseClick(form->saveButton(), Qt::LeftButton);
       }},
  };
  const QString five[] = {QStringLiteral("Fournisseurs"), QStringLiteral("Pense bête"),
                          QStringLiteral("Collaborateurs"), QStringLiteral("Profile"),
                          QStringLiteral("Vos structure/ reglages")};
  for (const FormCase& c : forms) {
    SCOPED_TRACE(c.entry.toStdString());
    router->offAll("/comptabilite");
    idle();
    tapMenu(c.entry);
    QWidget* form = c.form();
    ASSERT_NE(form, nullptr);
    c.choose(form);

    tapMenu(QStringLiteral("Ventes"));
    tapMenu(c.entry);
    ASSERT_EQ(c.form(), form) << "the form holding the choice, from the side menu";
    QPointer<QWidget> screen = router->currentScreen();
    c.save(form);
    idle();
    ASSERT_FALSE(AppLoadingOverlay::instance()->isShowing());
    ASSERT_FALSE(unsaved_input::holds(screen)) << "saved";

    for (const QString& entry : five) tapMenu(entry);
    test::settle();
    EXPECT_TRUE(screen.isNull()) << "let go";
  }
}

// A name typed in the new-client form and one in the new-product form, then 60
// and 140 more side-menu opens: CLIENTS and the products' entry show them each
// time, while the pages held and the screens built stay within what the stack
// holds without them, one more each.
TEST_F(PageStackTest, DraftsOutliveAnyNumberOfSideMenuOpens) {
  const QString entries[] = {QStringLiteral("Fournisseurs"), QStringLiteral("Pense bête"),
                             QStringLiteral("Profile"), QStringLiteral("Vos structure/ reglages")};
  struct Draft {
    QString entry;
    std::function<QLineEdit*(QWidget* screen)> field;
    std::string typed;
    QPointer<QLineEdit> shown;
  };
  Draft drafts[] = {
      {QStringLiteral("Clients"),
       [](QWidget* screen) -> QLineEdit* {
         auto* form = screen->findChild<ClientCardAdd*>();
         return form ? form->field("nomComplet")->lineEdit() : nullptr;
       },
       "Awa Bello", nullptr},
      {QStringLiteral("Désignation/ produit"),
       [](QWidget* screen) -> QLineEdit* {
         auto* form = screen->findChild<EquipementCardAdd*>();
         return form ? form->nameField()->lineEdit() : nullptr;
       },
       "Cable 2.5mm", nullptr},
  };
  activate();
  router->offAll("/comptabilite");
  idle();
  for (Draft& d : drafts) {
    tapMenu(d.entry);
    d.shown = d.field(router->currentScreen());
    ASSERT_FALSE(d.shown.isNull());
    clickShown(d.shown);
    typeInWindow(d.typed);
  }

  const int kept = static_cast<int>(std::size(drafts));
  int opened = 0;
  for (const int opens : {60, 140}) {
    SCOPED_TRACE(opens);
    for (int i = 0; i < opens; ++i, ++opened) {
      tapMenu(entries[opened % 4]);
      ASSERT_LE(pages->count(), static_cast<int>(Router::kBuiltPages) + kept) << opened;
      ASSERT_LE(router->depth(), Router::kRememberedPages + kept) << opened;
    }
    for (const Draft& d : drafts) {
      tapMenu(d.entry);
      ASSERT_FALSE(d.shown.isNull()) << d.typed;
      ASSERT_EQ(d.field(router->currentScreen()), d.shown.data()) << d.typed;
      EXPECT_EQ(d.shown->text().toStdString(), d.typed);
    }
  }
  typeInWindow(" 3x");
  EXPECT_EQ(drafts[1].shown->text(), "Cable 2.5mm 3x");
}

TEST_F(PageStackTest, TheStartPageStaysAtTheBottomPastTheRememberedPages) {
  const QString entries[] = {QStringLiteral("Clients"), QStringLiteral("Fournisseurs"),
                             QStringLiteral("Profile")};
  router->offAll("/comptabilite");
  idle();
  for (std::size_t i = 0; i < Router::kRememberedPages + 2; ++i) tapMenu(entries[i % 3]);
  ASSERT_EQ(router->depth(), Router::kRememberedPages);
  EXPECT_EQ(router->routes().front(), "/comptabilite");
  // Back page after page reaches it.
  while (Navigator::instance().backPage()) {
  }
  idle();
  EXPECT_EQ(router->depth(), 1u);
  EXPECT_EQ(router->currentRoute(), "/comptabilite");
  EXPECT_EQ(pages->currentWidget(), router->currentScreen());
}

}  // namespace
}  // namespace zelvora
