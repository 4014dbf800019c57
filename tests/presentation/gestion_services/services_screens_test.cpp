/*
 * Drives the services pages as a user would: a test stores services through the fixture, opens a
 * route, types and clicks in the real widgets, then checks the widgets, the route and the database
 * record. Platform kind, role and session structure are set before the screen or form that depends
 * on them is built. Work started by a click or a navigation is finished with idle before its
 * results are read, except where a test looks at the state in between. Two tests build
 * ServicesCardAdd without a page, and one checks the card's texts alone.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QTest>

#include "core/list/record_list_model.h"
#include "core/platform.h"
#include "presentation/core/app_fonts.h"
#include "presentation/core/no_data_widget.h"
#include "presentation/core/popover.h"
#include "presentation/core/print_price.h"
#include "presentation/core/x_button.h"
#include "presentation/core/x_drop_down_simple.h"
#include "presentation/core/x_text_field_text.h"
#include "presentation/core/x_text_search.h"
#include "presentation/gestion_services/gestion_services_screen.h"
#include "presentation/gestion_services/services_fixture.h"
#include "presentation/gestion_services/widgets/services_card.h"
#include "presentation/gestion_services/widgets/services_card_add.h"
#include "app/feature_pages.h"
#include "support/card_clicks.h"
#include "support/geometry_checks.h"

namespace zelvora {
namespace {

class ServicesScreensTest : public test::ServicesFixture {
 protected:
  // The pages have to be registered before a test navigates, since openList reaches the list
  // through its route.
  void SetUp() override {
    AppFonts::install();
    ServicesFixture::SetUp();
    registerFeaturePages(registry);
  }

  // Returns null when the current screen holds no services list, so callers assert on the result
  // first. After another navigation, call it again rather than keep the old pointer.
  GestionServicesScreen* openList() {
    router->offAll("/services");
    idle();
    return router->currentScreen()->findChild<GestionServicesScreen*>();
  }

  // The controller is looked up in the service locator, because the pages do not use the one the
  // fixture builds for itself in its controller member.
  std::shared_ptr<ServicesController> pageController() {
    return ServiceLocator::instance().find<ServicesController>();
  }

  // The row is found by id, so a test does not depend on the order of the list. The rectangle is
  // in the coordinates of the list's viewport.
  QRect rowOf(GestionServicesScreen* screen, std::int64_t id) {
    return screen->list()->visualRect(screen->model()->index(screen->model()->rowOfId(id), 0));
  }
  // Clicks the action named `action` of the card of service `id`.
  void clickCard(GestionServicesScreen* screen, std::int64_t id, const char* action) {
    const QModelIndex index = screen->model()->index(screen->model()->rowOfId(id), 0);
    // A failed ASSERT leaves only this helper, not the test that called it; the test is marked as
    // failed but runs on.
    ASSERT_TRUE(test::clickCardAction(screen->list(), index, action));
  }

  // Replaces the field's content: the old text is selected first, so the first key typed
  // overwrites it. A field with a multi-line editor is handled in its own branch, the others go
  // through their line edit.
  static void type(XTextFieldText* field, const QString& text) {
    if (QPlainTextEdit* multi = field->textEdit()) {
      multi->setFocus();
      multi->selectAll();
      QTest::keyClicks(multi, text);
      return;
    }
    QLineEdit* line = field->lineEdit();
    line->setFocus();
    line->selectAll();
    // keyClicks with an empty string sends no key and would leave the selected text in place, so
    // clearing needs a real Backspace.
    if (text.isEmpty()) {
      QTest::keyClick(line, Qt::Key_Backspace);
    } else {
      QTest::keyClicks(line, text);
    }
  }

  void shoot(const QString& name) {
    test::settle();
    window->repaint();
    const QString dir = QStringLiteral(ZELVORA_SCREENSHOT_DIR);
    // The folder is created when it does not exist yet; mkpath also succeeds when it is already
    // there.
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString path = dir + "/" + name + ".png";
    EXPECT_TRUE(window->grab().save(path)) << path.toStdString();
  }

  // The pages area is given the window's new rectangle explicitly, then settle runs before the
  // test looks at or clicks anything.
  void resize(QSize size) {
    window->resize(size);
    pages->setGeometry(window->rect());
    test::settle();
  }
};

// Typed in the desktop panel, a service is stored with what is on screen, and
// the panel starts again from an empty service. The list shows every service,
// its search field emptied with the search.
TEST_F(ServicesScreensTest, DesktopPanelCreatesAService) {
  resize({1000, 700});
  GestionServicesScreen* screen = openList();
  ASSERT_NE(screen, nullptr);
  // The search is left filled with a text that the new service does not match. Without a reset of
  // the search by the save, the row count of 1 checked at the end would be 0.
  QTest::keyClicks(screen->search()->lineEdit(), QStringLiteral("zzz"));
  idle();
  ServicesCardAdd* form = screen->sideForm();
  ASSERT_NE(form, nullptr);
  type(form->field("serviceName"), QStringLiteral("Couture robe"));
  type(form->field("serviceDescription"), QStringLiteral("Sur mesure"));
  type(form->field("serviceCost"), QStringLiteral("12.5"));
  EXPECT_EQ(form->record().prix, 12.5);
  // The choice is by position: 2 is the daily mode, as the saved record shows below, just as 1 is
  // the hourly mode and 4 the monthly one in FormOpensFromTheRecord.
  form->rangeType()->choose(2);
  idle();
  // Built again from the record: the cost shows with two decimals.
  EXPECT_EQ(form->field("serviceCost")->text(), QStringLiteral("12.50"));
  EXPECT_EQ(form->field("serviceName")->text(), QStringLiteral("Couture robe"));
  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  idle();

  const auto controller = pageController();
  ASSERT_EQ(controller->listServices.size(), 1u);
  const auto saved = stored(controller->listServices[0].id.value_or(0));
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->name, "Couture robe");
  EXPECT_EQ(saved->description, "Sur mesure");
  EXPECT_EQ(saved->prix, 12.5);
  EXPECT_EQ(saved->serviceRangeType, ServiceRangeType::MAIN_OEUVRE_PAR_JOUR);
  EXPECT_EQ(router->currentRoute(), "/services");
  EXPECT_EQ(screen->model()->rowCount(), 1);
  EXPECT_TRUE(screen->search()->lineEdit()->text().isEmpty());
  EXPECT_TRUE(form->field("serviceName")->text().isEmpty());
  EXPECT_TRUE(form->field("serviceCost")->text().isEmpty());
  // The record behind the form must be empty as well as its fields, or the next save could carry
  // over the previous service's name.
  EXPECT_FALSE(form->record().name);
}

TEST_F(ServicesScreensTest, FormRefusesAMissingNameOrCost) {
  Equipement service;
  // No page or controller is involved: the callback only counts the saves the form lets through.
  // The source is declared before the form and so outlives it, as locals are destroyed in reverse
  // order.
  Observable<Equipement> source{service};
  int saves = 0;
  ServicesCardAdd form(source, [&saves](const Equipement&) { ++saves; });
  form.resize(400, 500);
  form.show();
  // One attempt must report both fields at once, not stop at the first missing one.
  form.save();
  EXPECT_EQ(saves, 0);
  EXPECT_EQ(form.field("serviceName")->errorText(), QStringLiteral("Le nom est requis"));
  EXPECT_EQ(form.field("serviceCost")->errorText(), QStringLiteral("Le cout du service est requis"));

  type(form.field("serviceName"), QStringLiteral("Retouche"));
  // A number is typed before the field is cleared, so that the record has a cost to lose; clearing
  // a field that was never filled would prove nothing.
  type(form.field("serviceCost"), QStringLiteral("5"));
  type(form.field("serviceCost"), QString());
  // Cleared: the record holds no cost (never the last number), the form does not save.
  EXPECT_FALSE(form.record().prix);
  form.save();
  EXPECT_EQ(saves, 0);
  EXPECT_EQ(form.field("serviceCost")->errorText(), QStringLiteral("Le cout du service est requis"));

  // A lone point reads as no cost either, with the same message.
  type(form.field("serviceCost"), QStringLiteral("."));
  EXPECT_FALSE(form.record().prix);
  form.save();
  EXPECT_EQ(saves, 0);
  EXPECT_EQ(form.field("serviceCost")->errorText(), QStringLiteral("Le cout du service est requis"));
  type(form.field("serviceCost"), QStringLiteral("7.25"));
  form.save();
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(form.record().prix, 7.25);
}

// What the form shows of a record as it opens.
TEST_F(ServicesScreensTest, FormOpensFromTheRecord) {
  // A cost of 0.0 opens as an empty field, exactly like a missing cost, while 12.5 opens as 12.50.
  // A missing mode is displayed as position 0, so the position alone does not tell whether a mode
  // was chosen.
  const struct {
    std::optional<double> prix;
    std::optional<ServiceRangeType> mode;
    QString cost;
    int shownMode;
  } cases[] = {
      {std::nullopt, std::nullopt, QString(), 0},
      {0.0, ServiceRangeType::MAIN_OEUVRE_PAR_MOIS, QString(), 4},
      {1500.0, ServiceRangeType::MAIN_OEUVRE_PAR_HEURE, QStringLiteral("1500.00"), 1},
      {12.5, std::nullopt, QStringLiteral("12.50"), 0},
  };
  for (const auto& c : cases) {
    Equipement service;
    service.name = "Couture";
    service.prix = c.prix;
    service.serviceRangeType = c.mode;
    Observable<Equipement> source{service};
    ServicesCardAdd form(source, {});
    EXPECT_EQ(form.field("serviceCost")->text(), c.cost);
    EXPECT_EQ(form.rangeType()->currentIndex(), c.shownMode);
    // A mode never chosen is not written by opening the form.
    EXPECT_EQ(form.record().serviceRangeType, c.mode);
  }
  // The currency beside the cost comes from the session's structure, so it is set before the form
  // is built. An empty record is enough here.
  state->updateSessionStructureInfo(Structure{.id = kStructureId, .currencyCode = "EUR"});
  Observable<Equipement> source{Equipement{}};
  ServicesCardAdd form(source, {});
  const auto* currency = form.field("serviceCost")->findChild<QLabel*>(QStringLiteral("serviceCurrency"));
  ASSERT_NE(currency, nullptr);
  EXPECT_EQ(currency->text(), QStringLiteral("EUR"));
}

// The second amount is the cost with the service's margin, else the
// structure's; no tax is added.
TEST_F(ServicesScreensTest, CardAmountsUseTheMargin) {
  state->updateSessionStructureInfo(
      Structure{.id = kStructureId, .margeProduit = 20.0, .tva = 19.25});
  // With a structure margin of 20, a service of 100 with its own margin of 10 gives 110, and one
  // without a margin gives 120. A margin of 0.0 counts as set and gives 100, so it must not fall
  // back to the structure's. A missing cost counts as 0. The tax rate of 19.25 is there to be
  // ignored: adding it would turn 110 into 131.175.
  const struct {
    std::optional<double> prix;
    std::optional<double> marge;
    double cost;
    double withMargin;
  } cases[] = {
      {100.0, 10.0, 100.0, 110.0},
      {100.0, std::nullopt, 100.0, 120.0},
      {100.0, 0.0, 100.0, 100.0},
      {std::nullopt, 10.0, 0.0, 0.0},
  };
  for (const auto& c : cases) {
    Equipement service;
    service.prix = c.prix;
    service.margeProduit = c.marge;
    service.equipementType = EquipementType::SERVICE;
    // The expected texts go through printPrice too, so this test checks the amounts and not the
    // way prices are formatted.
    EXPECT_EQ(ServicesCard::costText(service),
              QString::fromStdString(printPrice(c.cost, {.full = true})));
    EXPECT_EQ(ServicesCard::costWithMarginText(service),
              QString::fromStdString(printPrice(c.withMargin, {.full = true})));
  }
}

// "Supprimer" asks first; "Continuer" takes the card away at once.
TEST_F(ServicesScreensTest, CardDeletesAfterConfirmation) {
  storeService(1, "Couture");
  storeService(2, "Retouche");
  resize({1000, 700});
  GestionServicesScreen* screen = openList();
  ASSERT_NE(screen, nullptr);
  ASSERT_EQ(screen->model()->rowCount(), 2);
  clickCard(screen, 1, "remove");
  ASSERT_NE(screen->cards()->confirmation(), nullptr);
  Popover* popover = screen->cards()->confirmation()->popover();
  ASSERT_NE(popover, nullptr);
  QTest::mouseClick(popover->findChild<XButton*>(QStringLiteral("cancel")), Qt::LeftButton);
  idle();
  // Cancelling must leave the stored record without a deletion date.
  EXPECT_FALSE(stored(1)->deleteAt);

  clickCard(screen, 1, "remove");
  // The popover is read again after the second click, because the pointer above belongs to the
  // confirmation that was cancelled.
  popover = screen->cards()->confirmation()->popover();
  ASSERT_NE(popover, nullptr);
  QTest::mouseClick(popover->findChild<XButton*>(QStringLiteral("continue")), Qt::LeftButton);
  // Before the reload: the card shows nothing.
  EXPECT_EQ(rowOf(screen, 1).height(), 0);
  idle();
  // Deleting only marks the record: it can still be read from the database, now with a deletion
  // date, while the model goes from two rows to one.
  EXPECT_TRUE(stored(1)->deleteAt);
  EXPECT_EQ(screen->model()->rowCount(), 1);
  EXPECT_EQ(router->currentRoute(), "/services");
}

// "Modifer" opens the form page on that service; its save closes the page
// and keeps the service's id and creation date.
TEST_F(ServicesScreensTest, CardEditsOnTheFormPage) {
  const Equipement original = storeService(1, "Couture", "robe", 1500.0);
  resize({1000, 700});
  GestionServicesScreen* screen = openList();
  ASSERT_NE(screen, nullptr);
  clickCard(screen, 1, "edit");
  idle();
  ASSERT_EQ(router->currentRoute(), "/services/create");
  // The form is now on a page of its own, so it is looked up in the new current screen and not
  // through the list. Once the save has closed that page, these pointers must not be used.
  auto* page = router->currentScreen()->findChild<AddServicesScreen*>();
  ASSERT_NE(page, nullptr);
  ServicesCardAdd* form = page->form();
  EXPECT_EQ(form->field("serviceName")->text(), QStringLiteral("Couture"));
  EXPECT_EQ(form->field("serviceCost")->text(), QStringLiteral("1500.00"));
  type(form->field("serviceName"), QStringLiteral("Couture fine"));
  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  idle();

  EXPECT_EQ(router->currentRoute(), "/services");
  const auto saved = stored(1);
  EXPECT_EQ(saved->name, "Couture fine");
  EXPECT_EQ(saved->createAt, original.createAt);
  // A single record proves that the edit replaced service 1 instead of storing a second one beside
  // it.
  EXPECT_EQ(db->collection<Equipement>().getAll().size(), 1u);
}

// A COMPTABLE sees and searches the list and may delete, but the forms show
// the no-permission view; on phones the "+" stays, since the list is allowed.
TEST_F(ServicesScreensTest, AccountantSeesTheListButNotTheForm) {
  // The role is changed before any screen opens, so both the side panel and the form page are
  // built for the accountant.
  signIn(UserRole::COMPTABLE);
  storeService(1, "Couture");
  resize({1000, 700});
  GestionServicesScreen* screen = openList();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->model()->rowCount(), 1);
  EXPECT_TRUE(screen->sideForm()->showsBrokenLink());

  router->push("/services/create");
  idle();
  auto* page = router->currentScreen()->findChild<AddServicesScreen*>();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->form()->showsBrokenLink());

  // The phone kind holds until the end of the test. The list is opened again after the change,
  // since the earlier screen was built for the desktop.
  ScopedPlatformKind phone(PlatformKind::phone);
  screen = openList();
  ASSERT_NE(screen, nullptr);
  EXPECT_NE(screen->addButton(), nullptr);
}

TEST_F(ServicesScreensTest, EmptyListRetriesFromTheEmptyView) {
  resize({1000, 700});
  GestionServicesScreen* screen = openList();
  ASSERT_NE(screen, nullptr);
  // isVisibleTo asks whether the widget would show if the screen did, so the check does not depend
  // on the window being visible.
  EXPECT_TRUE(screen->noData()->isVisibleTo(screen));
  storeService(1, "Couture");
  QTest::mouseClick(screen->noData()->retryButton(), Qt::LeftButton);
  idle();
  EXPECT_TRUE(screen->list()->isVisibleTo(screen));
  EXPECT_EQ(screen->model()->rowCount(), 1);
}

TEST_F(ServicesScreensTest, PhonePlusOpensAnEmptyForm) {
  storeService(1, "Couture");
  // The kind is set before the list opens because it decides the layout: on a phone there is no
  // side panel, so sideForm is null and the "+" is the way to the form.
  ScopedPlatformKind phone(PlatformKind::phone);
  resize({390, 800});
  GestionServicesScreen* screen = openList();
  ASSERT_NE(screen, nullptr);
  ASSERT_NE(screen->addButton(), nullptr);
  EXPECT_EQ(screen->sideForm(), nullptr);
  QTest::mouseClick(screen->addButton(), Qt::LeftButton);
  idle();
  ASSERT_EQ(router->currentRoute(), "/services/create");
  auto* page = router->currentScreen()->findChild<AddServicesScreen*>();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->form()->field("serviceName")->text().isEmpty());
  type(page->form()->field("serviceName"), QStringLiteral("Repassage"));
  type(page->form()->field("serviceCost"), QStringLiteral("300"));
  QTest::mouseClick(page->form()->saveButton(), Qt::LeftButton);
  idle();
  EXPECT_EQ(router->currentRoute(), "/services");
  // The service stored at the start and the one just created make two.
  EXPECT_EQ(pageController()->listServices.size(), 2u);
}

TEST_F(ServicesScreensTest, Screenshots) {
  state->updateSessionStructureInfo(
      Structure{.id = kStructureId, .name = "Atelier Soleil", .margeProduit = 10.0});
  storeService(1, "Couture robe de soirée", "Robe longue sur mesure, doublure comprise", 45000.0);
  Equipement hourly = storeService(2, "Retouche", std::nullopt, 1500.0);
  hourly.serviceRangeType = ServiceRangeType::MAIN_OEUVRE_PAR_HEURE;
  // An explicit margin of 0.0 keeps this card's second amount at 1500, whereas service 1, without
  // a margin, takes the structure's 10 percent and goes from 45000 to 49500.
  hourly.margeProduit = 0.0;
  // storeService has already written service 2; putting the same id again replaces it with the
  // hourly version.
  db->collection<Equipement>().put(hourly);
  storeService(3, "Broderie de logo sur tenue de travail", "Logo de l'entreprise, deux couleurs",
               2500.0);

  resize({851, 650});
  GestionServicesScreen* screen = openList();
  ASSERT_NE(screen, nullptr);
  shoot("gestion_services-list-desktop");
  ServicesCardAdd* side = screen->sideForm();
  // True for the widgets inside the side form but not for the form itself, as isAncestorOf does
  // not count a widget as its own ancestor. Only the desktop list has this panel; the checks
  // further down pass no such condition.
  const auto inSide = [side](const QWidget* w) { return side->isAncestorOf(w); };
  // Comparing the joined text with an empty string makes a failure print the controls that were
  // found.
  EXPECT_EQ(test::joined(test::cutControls(screen, inSide)), "");

  clickCard(screen, 1, "edit");
  idle();
  shoot("gestion_services-form-desktop");
  const auto* page = router->currentScreen()->findChild<AddServicesScreen*>();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(test::joined(test::cutControls(page)), "");

  ScopedPlatformKind phone(PlatformKind::phone);
  resize({390, 800});
  // The desktop run ended on the form page, so the list is opened afresh, this time for the phone,
  // and the old screen pointer is replaced before the next click.
  screen = openList();
  ASSERT_NE(screen, nullptr);
  shoot("gestion_services-list-phone");
  EXPECT_EQ(test::joined(test::cutControls(router->currentScreen())), "");
  clickCard(screen, 1, "edit");
  idle();
  shoot("gestion_services-form-phone");
  EXPECT_EQ(test::joined(test::cutControls(router->currentScreen())), "");
}

}  // namespace
}  // namespace zelvora
