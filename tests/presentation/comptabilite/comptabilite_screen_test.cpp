// The dashboard page over stored records: what each panel shows, the pending
// badge, the period drop-down, pages opened from it, and its pictures.
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QListView>
#include <QTest>

#include "presentation/comptabilite/comptabilite_fixture.h"
#include "support/geometry_checks.h"
#include "presentation/comptabilite/comptabilite_screen.h"
#include "presentation/comptabilite/widgets/chart.h"
#include "presentation/comptabilite/widgets/export_data_widget.h"
#include "presentation/core/components/global_stats.h"
#include "core/list/record_list_model.h"
#include "presentation/core/components/latest_records.h"
#include "presentation/comptabilite/widgets/select_user_account_nulable.h"
#include "presentation/core/components/stock_info_list.h"
#include "presentation/comptabilite/widgets/stock_stats_details.h"
#include "presentation/core/app_fonts.h"
#include "presentation/core/no_data_widget.h"
#include "presentation/core/popover.h"
#include "presentation/core/stat_card.h"
#include "presentation/core/x_button.h"
#include "presentation/core/x_drop_down_simple.h"
#include "app/feature_pages.h"
#include "presentation/main/frame_slots.h"

#ifndef ZELVORA_SCREENSHOT_DIR
// Used when the build defines no directory of its own. The path is relative, so the pictures then
// land under the directory the test is run from.
#define ZELVORA_SCREENSHOT_DIR "screenshots"
#endif

namespace zelvora {
namespace {

// Each test fills the store first, then calls open(), which loads the controller and builds the
// page over that data. The window, router, store helpers and clock come from the base fixture.
class ComptabiliteScreenTest : public test::ComptabiliteFixture {
 protected:
  void SetUp() override {
    AppFonts::install();
    ComptabiliteFixture::SetUp();
    registerFeaturePages(registry);
  }
  void TearDown() override {
    // Both slots are global and outlive a test. The order hook in particular can hold a lambda
    // that captures a test's local vector by reference, so it must be cleared before another test
    // could call it.
    FrameSlots::instance().setExportDataWidget(nullptr);
    launchCommandeWhatsapp() = nullptr;
    ComptabiliteFixture::TearDown();
  }

  // Opens the dashboard with its controller registered as start-up does.
  ComptabiliteScreen* open() {
    // The controller is registered and its figures loaded before the route opens, so the page is
    // built over complete data. It is also kept in the fixture so that tests can read its values
    // directly.
    controller = ServiceLocator::instance().put(makeController());
    test::runTask(controller->provideData());
    router->offAll("/comptabilite");
    idle();
    auto* screen = router->currentScreen()->findChild<ComptabiliteScreen*>();
    // A fatal ASSERT cannot be used in a function that returns a value, so this only records the
    // failure. Callers that go on to use the page check the pointer themselves.
    EXPECT_NE(screen, nullptr);
    return screen;
  }

  // Saves the window as <name>.png, replacing a picture of the same name, and then checks its
  // layout. The ASSERT leaves only this helper, so the calling test goes on after a failed mkpath.
  void shoot(const QString& name) {
    test::settle();
    QTest::qWait(300);  // the donut's animation ends
    window->repaint();
    const QString dir = QStringLiteral(ZELVORA_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(dir));
    EXPECT_TRUE(window->grab().save(dir + "/" + name + ".png"));
    // What the picture shows: every label, button and field whole and in view.
    EXPECT_EQ(test::joined(test::cutControlsScrolling(window.get())), "") << name.toStdString();
  }

  // A day of a small shop: sales, expenses, tasks, stock.
  void storeADay() {
    // The counts here are chosen against the panels' limits and are asserted by number in several
    // tests: five invoices, five validated expenses, two pending ones, three tasks, four products
    // and two users. Changing one means changing those expectations.
    const DateTime t = DateTime::local(2024, 5, 2, 8);
    for (std::int64_t i = 1; i <= 5; ++i) {
      // Odd ids are PAYE with nothing left, even ones AVANCES with 2500 left: invoice 2 has a
      // total of 20000 and invoice 3 one of 30000. The list thus mixes both states.
      Facture f = facture(i, 10000 * i, i % 2 ? 0 : 2500, i % 2 ? FactureStatus::PAYE : FactureStatus::AVANCES,
                          t.addSeconds(i * 60));
      f.reference = "F-00" + std::to_string(i);
      f.montantMainOeuvre = 1000;
      store(f);
    }
    for (std::int64_t i = 1; i <= 5; ++i) {
      // Expense ids start at 11. For i from 1 to 5, i % 6 is i itself, so each expense gets a
      // different type.
      Depense d = depense(10 + i, 2000 * i, DemandeDepenseState::VALIDE,
                          static_cast<DepenseType>(i % 6), t.addSeconds(i * 30));
      d.label = "Depense " + std::to_string(i);
      store(d);
    }
    // These two pending expenses are what the badge counts, hence its "2". The five above are
    // VALIDE and do not add to it.
    depense(30, 1000, DemandeDepenseState::EN_ATTENTTE, DepenseType::LOYER, t);
    depense(31, 1000, DemandeDepenseState::EN_ATTENTTE, DepenseType::LOYER, t);
    for (std::int64_t i = 1; i <= 3; ++i) {
      store(Tache{.id = 40 + i, .label = "Retouche " + std::to_string(i), .startAt = t,
                  .endAt = t.addSeconds(3600 * i), .createAt = t});
    }
    auto supplier = std::make_shared<FourniseurEmbedded>();
    supplier->nom = "Sodeco";
    supplier->adresse = "Akwa";
    // The four products cover the stock cases: wax (2 left, alert at 5) and thread (1 left, alert
    // at 3) are low and share a supplier, buttons are at 0 without a supplier, and scissors (30
    // left, alert at 2) are well stocked.
    store(Equipement{.id = 50, .fourniseurId = 3, .fourniseurUserAccount = supplier,
                     .name = "Tissu wax", .qteRestante = 2, .qteAlertStock = 5,
                     .nbreArticleVendu = 40, .unite = "m", .prix = 3000,
                     .equipementType = EquipementType::PRODUIT, .createAt = t});
    store(Equipement{.id = 51, .fourniseurId = 3, .fourniseurUserAccount = supplier,
                     .name = "Fil", .qteRestante = 1, .qteAlertStock = 3, .nbreArticleVendu = 12,
                     .prix = 500, .equipementType = EquipementType::PRODUIT, .createAt = t});
    store(Equipement{.id = 52, .name = "Boutons", .qteRestante = 0, .prix = 100,
                     .equipementType = EquipementType::PRODUIT, .createAt = t});
    store(Equipement{.id = 53, .name = "Ciseaux", .qteRestante = 30, .qteAlertStock = 2,
                     .nbreArticleVendu = 3, .prix = 8000,
                     .equipementType = EquipementType::PRODUIT, .createAt = t});
    // No presence is stored for these two users, so the dashboard counts both as absent and none
    // as present.
    user(7, "Paul");
    user(8, "Marie");
  }

  std::shared_ptr<ComptabiliteController> controller;
};

TEST_F(ComptabiliteScreenTest, PanelsShowAtMostTheirShareOfTheLists) {
  storeADay();
  ComptabiliteScreen* screen = open();
  ASSERT_NE(screen, nullptr);
  // Five validated expenses and five invoices are stored, so a count of 4 proves that the panel
  // cuts its list. The agenda is cut in the same way, from three tasks to two.
  EXPECT_EQ(screen->latestDepenses()->model()->rowCount(), 4);
  EXPECT_EQ(screen->latestRecettes()->model()->rowCount(), 4);
  EXPECT_EQ(screen->agenda()->findChildren<QWidget*>("tache").size(), 2);
  EXPECT_EQ(screen->globalStats()->findChildren<StatCard*>().size(), 4);
  EXPECT_EQ(screen->absentLabel()->text(), "2");
  EXPECT_EQ(screen->presentLabel()->text(), "0");
  EXPECT_TRUE(screen->pendingBadge()->isVisibleTo(screen));
  EXPECT_EQ(screen->pendingBadge()->text(), "2");
  EXPECT_EQ(screen->stockDetails()->chart()->countLabel()->text(), "4");
  const auto sellers = screen->stockDetails()->findChildren<QWidget*>("bestSeller");
  // Fatal because the lines below index into the list, which would be out of range with fewer
  // entries.
  ASSERT_EQ(sellers.size(), 4);
  // The wax first; products without a supplier offer no order.
  EXPECT_EQ(sellers[0]->findChild<QLabel*>("name")->text(), "Tissu wax");
  EXPECT_NE(sellers[0]->findChild<XButton*>("commander"), nullptr);
  // Units sold are 40, 12, 3 and unset, so the two products of Sodeco come first and index 2 falls
  // on one without a supplier.
  EXPECT_EQ(sellers[2]->findChild<XButton*>("commander"), nullptr);
}

TEST_F(ComptabiliteScreenTest, OneSupplierEntryForItsProductsAtAlert) {
  storeADay();
  ComptabiliteScreen* screen = open();
  std::vector<std::string> ordered;
  // Replaces the real launch with a recorder. The supplier's name is pushed once per call,
  // followed by its items, so a second call for the thread would show up as a second "Sodeco" in
  // the final comparison.
  launchCommandeWhatsapp() = [&](const Fourniseur& f, const std::vector<Equipement>& items, QWidget*) {
    ordered.push_back(f.nom.value_or(""));
    for (const Equipement& e : items) ordered.push_back(e.name.value_or(""));
  };
  const auto rows = screen->stockDetails()->findChildren<StockInfoList*>();
  ASSERT_EQ(rows.size(), 3);
  // Out of stock: only a product without supplier, so no button.
  EXPECT_EQ(rows[0]->orderButton(), nullptr);
  EXPECT_EQ(rows[2]->orderButton(), nullptr);
  ASSERT_NE(rows[1]->orderButton(), nullptr);
  QTest::mouseClick(rows[1]->orderButton(), Qt::LeftButton);
  ASSERT_NE(rows[1]->menu(), nullptr);
  shoot("comptabilite-commander-menu");
  // Index 0 is the supplier's single entry. It has to order both low products together, although
  // each is at its own alert level.
  rows[1]->choose(0);
  EXPECT_EQ(ordered, (std::vector<std::string>{"Sodeco", "Tissu wax", "Fil"}));
}

TEST_F(ComptabiliteScreenTest, EmptyPanelsOfferToRetryAndTheBadgeGoes) {
  ComptabiliteScreen* screen = open();
  EXPECT_FALSE(screen->pendingBadge()->isVisibleTo(screen));
  EXPECT_NE(screen->agenda()->findChild<NoDataWidget*>(), nullptr);
  int empties = 0;
  // The search also returns widgets that are present but hidden, so each adds 1 only if it would
  // show with the page. isVisibleTo does not require the page itself to be on screen.
  for (NoDataWidget* w : screen->findChildren<NoDataWidget*>()) empties += w->isVisibleTo(screen);
  EXPECT_EQ(empties, 3) << "agenda, expenses and receipts";
  EXPECT_EQ(screen->absentLabel()->text(), "0") << "the tiles always show";
}

// Counts the resizes and layout requests of the widgets within `root`.
class RelayoutCounter final : public QObject {
 public:
  // Installed on the application rather than on each widget, so that widgets created after the
  // counter are seen too. The price is that events of every object pass through, which is why
  // eventFilter has to sort them.
  explicit RelayoutCounter(QWidget* root) : root_(root) { qApp->installEventFilter(this); }
  ~RelayoutCounter() override { qApp->removeEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The widget check must come before the cast, since an application filter also receives events
    // of plain QObjects. isAncestorOf is false for the root itself, so resizing the window is not
    // counted.
    if ((event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest) &&
        watched->isWidgetType() && root_->isAncestorOf(static_cast<QWidget*>(watched))) {
      ++count;
    }
    // Returning false lets the event go on to its receiver. Returning true would swallow the
    // layout work being measured and make every page look settled.
    return false;
  }

 private:
  QWidget* root_;
};

// Left alone, the dashboard of a shop without sales settles: once shown,
// nothing keeps changing size (the empty panels' fitted texts, the stat
// cards' grid and the scroll bars each depend on the others' sizes). The
// loading overlay's own pass and the page's first ones are let through.
TEST_F(ComptabiliteScreenTest, AnIdleDashboardOfAShopWithoutSalesSettles) {
  for (const QSize size : {QSize(1366, 900), QSize(1280, 800), QSize(851, 650)}) {
    window->resize(size);
    pages->setGeometry(window->rect());
    // As a start opens it: the page first, then its figures.
    controller = ServiceLocator::instance().put(makeController());
    router->offAll("/comptabilite");
    test::settle();
    test::runTask(controller->provideData(false, Reading::StoreOnly));
    auto* screen = router->currentScreen()->findChild<ComptabiliteScreen*>();
    ASSERT_NE(screen, nullptr);
    QTest::qWait(400);
    // Counting starts only after the 400 ms wait, so the first layout passes are left out. A
    // layout that keeps feeding itself would go far beyond 2 events in the 1.2 s that follow.
    RelayoutCounter counter(window.get());
    QTest::qWait(1200);
    EXPECT_LE(counter.count, 2) << size.width() << "x" << size.height();
  }
}

TEST_F(ComptabiliteScreenTest, PeriodAndCollaboratorReload) {
  storeADay();
  // Yesterday: only the whole history shows it.
  facture(60, 50000, 0, FactureStatus::PAYE, DateTime::local(2024, 5, 1, 9));
  ComptabiliteScreen* screen = open();
  auto* period = dynamic_cast<XDropDownSimple<int>*>(screen->periodDropDown());
  ASSERT_NE(period, nullptr);
  EXPECT_EQ(period->value(), 4);
  // Value 4 is the whole history: the five invoices of the day plus yesterday's. Choosing value 0
  // below drops yesterday's and leaves five.
  EXPECT_EQ(controller->factures.value().size(), 6u);
  period->choose(0);
  idle();
  EXPECT_EQ(controller->selectedPeriod.value(), 0);
  EXPECT_EQ(controller->factures.value().size(), 5u);

  SelectUserAccountNulable* picker = screen->userPicker();
  idle();
  // The two stored users plus the leading "TOUT" entry, which makes index 1 the first real
  // collaborator.
  ASSERT_EQ(picker->entries().size(), 3u);
  EXPECT_EQ(picker->entries()[0].firstName, "TOUT");
  picker->dropDown()->choose(1);
  idle();
  EXPECT_EQ(controller->selectedUser.value().id, picker->entries()[1].id);
  EXPECT_TRUE(controller->factures.value().ids.empty()) << "these collaborators sold nothing";
  // The two pending expenses are still stored, but they do not belong to the chosen collaborator,
  // so the badge has to follow the filter and hide.
  EXPECT_FALSE(screen->pendingBadge()->isVisibleTo(screen));
}

TEST_F(ComptabiliteScreenTest, APageClosedWithAResultReloads) {
  ComptabiliteScreen* screen = open();
  EXPECT_TRUE(controller->depensesValidees.empty());
  screen->openPage("/depenses");
  idle();
  EXPECT_EQ(router->currentRoute(), "/depenses");
  // Stored while the other page is on top. The first return carries no result, so the new expense
  // can reach the dashboard only through the store's change report.
  depense(90, 500, DemandeDepenseState::VALIDE, DepenseType::FACTURE, now().addSeconds(-5));
  router->back();
  idle();
  EXPECT_EQ(controller->depensesValidees.size(), 1u) << "the store's report recomputes";
  screen->openPage("/depenses");
  idle();
  // This return carries a result, which asks for a reload. The count staying at 1 shows that
  // reloading replaces the list rather than appending to it.
  router->back(QVariant(true));
  idle();
  EXPECT_EQ(controller->depensesValidees.size(), 1u);
}

TEST_F(ComptabiliteScreenTest, Screenshots) {
  storeADay();
  // Set before open(), so that the slot is already filled when the page and its frame are built.
  // TearDown empties it again.
  FrameSlots::instance().setExportDataWidget(
      [](QWidget* icon) -> QWidget* { return new ExportDataWidget(icon, ExportServices::make()); });
  window->resize(851, 650);
  pages->setGeometry(window->rect());
  ComptabiliteScreen* screen = open();
  ASSERT_NE(screen, nullptr);
  // The figures show at the top of the page, the stock panel under them or beside.
  const auto figuresInView = [&](ComptabiliteScreen::Arrangement arrangement) {
    EXPECT_EQ(screen->arrangement(), arrangement);
    const auto cards = screen->globalStats()->findChildren<StatCard*>();
    EXPECT_EQ(cards.size(), 4);
    for (const StatCard* card : cards) {
      // The card's rectangle is translated to window coordinates, because contains() must compare
      // both in the same system. It passes only if the whole card fits, not just a corner.
      const QRect at(card->mapTo(window.get(), QPoint(0, 0)), card->size());
      EXPECT_TRUE(card->isVisible() && window->rect().contains(at));
    }
  };
  shoot("comptabilite-desktop-851x650");
  figuresInView(ComptabiliteScreen::Arrangement::column);
  window->resize(1280, 800);
  pages->setGeometry(window->rect());
  shoot("comptabilite-desktop-1280x800");
  figuresInView(ComptabiliteScreen::Arrangement::twoColumns);
  auto* exportWidget = router->currentScreen()->findChild<ExportDataWidget*>();
  ASSERT_NE(exportWidget, nullptr);
  exportWidget->openMenu();
  shoot("comptabilite-export-menu");
  ASSERT_NE(exportWidget->popover(), nullptr);
  EXPECT_TRUE(exportWidget->popover()->isVisible());
  // Closes the export menu, so that the phone page does not start under an open popover.
  Navigator::instance().backPage();

  // Holds until the end of the test. It must precede offAll, which builds the page again for the
  // phone. open() is not needed here, as the controller is already registered and loaded.
  ScopedPlatformKind phone(PlatformKind::phone);
  window->resize(420, 820);
  pages->setGeometry(window->rect());
  router->offAll("/comptabilite");
  idle();
  screen = router->currentScreen()->findChild<ComptabiliteScreen*>();
  ASSERT_NE(screen, nullptr);
  shoot("comptabilite-phone");
  figuresInView(ComptabiliteScreen::Arrangement::column);
}

}  // namespace
}  // namespace zelvora
