// The expenses pages as their users work them: requests from the side form and
// the form page, validation and recurrence from the card's menus, edits,
// deletions, the search and the periods, and what each role gets.
#include <gtest/gtest.h>

#include <QDir>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "core/clock.h"
#include "core/list/record_list_filter.h"
#include "core/list/record_list_model.h"
#include "presentation/core/broken_link.h"
#include "presentation/core/components/depense_card.h"
#include "presentation/core/components/depense_card_add.h"
#include "presentation/core/custom_toast.h"
#include "presentation/core/popover.h"
#include "presentation/core/select_user_account.h"
#include "presentation/core/x_button.h"
#include "presentation/core/x_text_field_text.h"
#include "presentation/core/x_text_search.h"
#include "presentation/gestion_depenses/controllers/gestion_depense_controller.h"
#include "presentation/gestion_depenses/gestion_depense_screen.h"
#include "app/feature_pages.h"
#include "presentation/main/screen_frame.h"
#include "presentation/main/menu_fixture.h"
#include "support/card_clicks.h"
#include "support/pull_count.h"
#include "support/run_task.h"
#include "support/tz.h"

#ifndef ZELVORA_SCREENSHOT_DIR
// Must stay a string literal, because shoot() joins it to "/" at compile time. The relative
// default is resolved against the working directory of the test run.
#define ZELVORA_SCREENSHOT_DIR "screenshots"
#endif

namespace zelvora {
namespace {

// The second account, used as the requester so that it can be told apart from the acting user,
// kUserId.
constexpr std::int64_t kPaulId = 2;

// Fixture for the pages and for controllers built by hand. It seeds a manager, Awa, and an
// employee, Paul, holds the time zone and the clock, and gives helpers that drive the widgets or
// read the store directly, so a test can compare what is shown with what is kept.
class ExpensesPagesTest : public test::MenuFixture {
 protected:
  void SetUp() override {
    test::MenuFixture::SetUp();
    registerFeaturePages(registry);
    for (UserAccount u : {UserAccount{.id = kUserId,
                                      .apiObjetId = kAccount,
                                      .structureId = kStructureId,
                                      .firstName = "Awa",
                                      .lastName = "Ndiaye",
                                      .role = UserRole::MANAGER},
                          UserAccount{.id = kPaulId,
                                      .apiObjetId = kAccount,
                                      .structureId = kStructureId,
                                      .firstName = "Paul",
                                      .lastName = "Ekane",
                                      .role = UserRole::EMPLOYER}}) {
      db->collection<UserAccount>().put(u);
    }
  }

  // The platform kind is set through a static call and would outlast the test that chose the
  // phone. It is reset here and not in the test because TearDown also runs after a failed ASSERT.
  void TearDown() override {
    Platform::setKind(std::nullopt);
    test::MenuFixture::TearDown();
  }

  void open(const std::string& route) {
    router->push(route);
    idle();
  }
  // Looked up in the current screen at each call, and null when that screen holds no such page.
  // Call it again after navigating instead of keeping an older pointer.
  GestionDepenseScreen* listScreen() {
    return router->currentScreen()->findChild<GestionDepenseScreen*>();
  }
  AddDepenseScreen* formScreen() { return router->currentScreen()->findChild<AddDepenseScreen*>(); }
  std::shared_ptr<DepenseController> controller() {
    return ServiceLocator::instance().find<DepenseController>();
  }
  // Reads the store itself, not the list on the page, so expenses marked as deleted are included.
  std::vector<Depense> expenses() { return db->collection<Depense>().getAll(); }
  std::vector<NotificationMessage> notifications() {
    return db->collection<NotificationMessage>().getAll();
  }

  // Clicks the action named `action` of the card of `row`.
  void clickCard(GestionDepenseScreen* screen, const char* action, int row = 0) {
    // An ASSERT in this helper returns from the helper only; the calling test goes on with its
    // next line. The same holds in chooseMenuEntry.
    QListView* list = screen->listView();
    ASSERT_TRUE(test::clickCardAction(list, list->model()->index(row, 0), action));
    test::settle();
  }
  // Clicks an entry of the open card menu.
  void chooseMenuEntry(GestionDepenseScreen* screen, int entry) {
    Popover* menu = screen->cards()->openPopover();
    ASSERT_NE(menu, nullptr);
    // Entries are found by object name, so entry 1 is the button named "entry1", whatever its
    // label.
    auto* button = menu->findChild<QPushButton*>(QStringLiteral("entry%1").arg(entry));
    ASSERT_NE(button, nullptr);
    button->click();
    idle();
  }
  // Replaces the field's content. The text goes in as key events, so whatever the field does to
  // typed characters applies as it does for a user; an empty text just clears the field.
  void type(XTextFieldText* field, const QString& text) {
    field->lineEdit() ? field->lineEdit()->clear() : field->textEdit()->clear();
    // A field has either a one-line or a multi-line editor. The casts give both branches the same
    // pointer type, which the conditional operator needs.
    QWidget* editor = field->lineEdit() ? static_cast<QWidget*>(field->lineEdit())
                                        : static_cast<QWidget*>(field->textEdit());
    QTest::keyClicks(editor, text);
  }

  // The pictures are for people to look at: nothing is compared, and a picture that cannot be
  // written does not fail the test.
  void shoot(QWidget* w, const QString& name) {
    QDir().mkpath(QStringLiteral(ZELVORA_SCREENSHOT_DIR));
    w->grab().save(QStringLiteral(ZELVORA_SCREENSHOT_DIR "/") + name + QStringLiteral(".png"));
  }

  // Puts a pending expense straight into the store, past the controller and its rules. A smaller
  // id means a more recent record: with the clock at 10:00, id 2 is created at 08:00:00, changed
  // at 09:59:58 and asks for 2000. An empty comment leaves the field unset.
  Depense stored(std::int64_t id, std::string label, std::string comment = {}) {
    Depense d;
    d.id = id;
    d.structureId = kStructureId;
    d.label = std::move(label);
    if (!comment.empty()) d.commentaire = std::move(comment);
    d.createAt = Clock::now().addSeconds(-id * 3600);
    d.updateAt = Clock::now().addSeconds(-id);
    d.sommeDepense = 1000.0 * static_cast<double>(id);
    d.depenseState = DemandeDepenseState::EN_ATTENTTE;
    db->collection<Depense>().put(d);
    return d;
  }

  // Declared before the clock because members are initialised in declaration order: the local
  // 10:00 below has to be worked out in this zone.
  test::ScopedTz tz{"Africa/Douala"};
  ScopedClock clock{DateTime::local(2024, 5, 2, 10, 0)};
};

// "Modifer", a change, then the close button: the card, the edit holder and
// the store keep the stored expense, and the form opens on it again.
TEST_F(ExpensesPagesTest, AFormClosedWithoutSavingLeavesTheStoredExpense) {
  stored(2, "Loyer boutique");
  open("/depenses");
  GestionDepenseScreen* screen = listScreen();
  ASSERT_NE(screen, nullptr);
  // Reads the first row from the list's model on each call, so it gives what the page holds at
  // that moment and not a copy taken before the edit.
  const auto shown = [&] {
    QAbstractItemModel* rows = screen->listView()->model();
    return RecordListModel::recordAt<Depense>(rows->index(0, 0))->label.value_or("");
  };
  // The second round is what shows that the form reopens on the stored label: text left over from
  // the first round would appear in its first check.
  for (int round = 0; round < 2; ++round) {
    clickCard(screen, "edit");
    // clickCard only settles the list; the form page opened by the action needs this further wait
    // before it can be looked up.
    idle();
    ASSERT_NE(formScreen(), nullptr);
    EXPECT_EQ(formScreen()->form()->field("objectif")->text(), QStringLiteral("Loyer boutique"));
    type(formScreen()->form()->field("objectif"), "Typed");
    QTest::mouseClick(router->currentScreen()->findChild<QWidget*>(QStringLiteral("close")),
                      Qt::LeftButton);
    idle();
    ASSERT_EQ(router->currentRoute(), "/depenses");
    EXPECT_EQ(shown(), "Loyer boutique");
    // The edit holder is checked apart from the store, since a form writing straight into it would
    // change the label without any save.
    EXPECT_EQ(controller()->depenseEdit()->label, "Loyer boutique");
    EXPECT_EQ(db->collection<Depense>().get(2)->label, "Loyer boutique");
  }
}

TEST_F(ExpensesPagesTest, ManagerRequestsValidatesEditsAndDeletesAnExpense) {
  window->resize(851, 650);
  pages->setGeometry(window->rect());
  open("/depenses");
  GestionDepenseScreen* screen = listScreen();
  ASSERT_NE(screen, nullptr);
  EXPECT_TRUE(screen->showsNoData());

  // A request from the side form, for Paul.
  DepenseCardAdd* side = screen->sideForm();
  ASSERT_NE(side, nullptr);
  type(side->field("objectif"), "Loyer boutique");
  type(side->field("sommeDepense"), "15000");
  // Only the type is chosen here; the monthly recurrence checked below comes with it.
  side->typeDropDown()->choose(side->typeDropDown()->indexOf(DepenseType::LOYER));
  ASSERT_NE(side->requesterPicker()->dropDown(), nullptr);
  // Entry 1 of the picker is Paul; entry 0 is the signed-in user.
  side->requesterPicker()->dropDown()->choose(1);
  QTest::mouseClick(side->saveButton(), Qt::LeftButton);
  idle();

  ASSERT_EQ(expenses().size(), 1u);
  Depense saved = expenses().front();
  EXPECT_EQ(saved.depenseState, DemandeDepenseState::EN_ATTENTTE);
  EXPECT_EQ(saved.depenseType, DepenseType::LOYER);
  EXPECT_EQ(saved.recurrencePeriod, RecurrencePeriod::MENSUELLE) << "a type brings monthly";
  EXPECT_EQ(saved.sommeDepense, 15000.0);
  EXPECT_EQ(saved.neededByAccountId, kPaulId);
  EXPECT_EQ(router->currentRoute(), "/depenses") << "the side form keeps the page";
  // Saving puts a new form in place of the old one, so the pointer in side is out of date from
  // here on and the form has to be asked for again.
  ASSERT_NE(screen->sideForm(), side);
  EXPECT_TRUE(screen->sideForm()->field("objectif")->text().isEmpty()) << "a new empty form";
  EXPECT_FALSE(screen->showsNoData());
  ASSERT_EQ(notifications().size(), 1u);
  EXPECT_EQ(notifications()[0].userId, kPaulId);
  EXPECT_EQ(notifications()[0].route, "/depenses");
  // The title carries the amount with one decimal and only the first four characters of the label,
  // "Loye" for "Loyer boutique".
  EXPECT_EQ(notifications()[0].title, "Paul demande 15000.0 pour: Loye");

  // Validation from the state menu records the acting manager.
  clickCard(screen, "state");
  shoot(window.get(), QStringLiteral("depenses_desktop_state_menu"));
  chooseMenuEntry(screen, 1);
  saved = expenses().front();
  EXPECT_EQ(saved.depenseState, DemandeDepenseState::VALIDE);
  EXPECT_EQ(saved.validateByAccountId, kUserId);
  // The approver is kept twice, as an id and as an embedded account that gives the name; both have
  // to be filled.
  ASSERT_TRUE(saved.validateBy);
  EXPECT_EQ(saved.validateBy->firstName, "Awa");

  // The recurrence menu.
  clickCard(screen, "recurrence");
  shoot(window.get(), QStringLiteral("depenses_desktop_recurrence_menu"));
  // Entry 1 is the yearly choice; the expense was monthly until now, so the change is visible.
  chooseMenuEntry(screen, 1);
  EXPECT_EQ(expenses().front().recurrencePeriod, RecurrencePeriod::ANNUELLE);
  shoot(window.get(), QStringLiteral("depenses_desktop"));

  // "Modifer" opens the form page on the expense; saving sends it back to
  // pending, keeps its approver and requester, and tells the requester again.
  clickCard(screen, "edit");
  idle();
  ASSERT_EQ(router->currentRoute(), "/depenses/create");
  AddDepenseScreen* form = formScreen();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->form()->field("objectif")->text(), QStringLiteral("Loyer boutique"));
  shoot(window.get(), QStringLiteral("depenses_desktop_form"));
  type(form->form()->field("commentaire"), "Mois de mai");
  QTest::mouseClick(form->form()->saveButton(), Qt::LeftButton);
  idle();
  EXPECT_EQ(router->currentRoute(), "/depenses");
  ASSERT_EQ(expenses().size(), 1u);
  saved = expenses().front();
  // The expense was validated above, so pending here is the result of the edit, while the approver
  // checked below stays from that validation.
  EXPECT_EQ(saved.depenseState, DemandeDepenseState::EN_ATTENTTE);
  EXPECT_EQ(saved.commentaire, "Mois de mai");
  EXPECT_EQ(saved.validateByAccountId, kUserId);
  EXPECT_EQ(saved.neededByAccountId, kPaulId);
  EXPECT_EQ(*saved.createAt, Clock::now());
  ASSERT_EQ(notifications().size(), 2u);

  // The delete button asks first.
  screen = listScreen();
  clickCard(screen, "remove");
  Popover* confirm = screen->cards()->openPopover();
  ASSERT_NE(confirm, nullptr);
  auto* go = confirm->findChild<XButton*>(QStringLiteral("continue"));
  ASSERT_NE(go, nullptr);
  QTest::mouseClick(go, Qt::LeftButton);
  idle();
  // Deletion only marks the record: it is still the first one in the store, with its deletion date
  // set, while the list no longer shows it.
  EXPECT_TRUE(expenses().front().deleteAt);
  EXPECT_TRUE(screen->showsNoData());
}

// A request that could not be stored tells nobody and keeps the form.
class FailingDepenses final : public DepenseRepository {
 public:
  // The reads answer with nothing and do not fail, so the only error a test meets is the one
  // thrown by insert.
  QCoro::Task<> sync(std::int64_t) override { co_return; }
  QCoro::Task<std::vector<Depense>> findAllDepenses() override { co_return {}; }
  QCoro::Task<std::vector<Depense>> findAllDepensesByCreateDateBetween(DateTime,
                                                                       DateTime) override {
    co_return {};
  }
  QCoro::Task<std::vector<Depense>> findAllDepensesByCreateDateBetweenByState(
      DemandeDepenseState, DateTime, DateTime, Reading) override {
    co_return {};
  }
  QCoro::Task<std::vector<Depense>> findAllDepensesByCreateDateBetweenByStateByAccount(
      DemandeDepenseState, DateTime, DateTime, std::int64_t, Reading) override {
    co_return {};
  }
  QCoro::Task<std::vector<Depense>> findAllDepensesByCommandeId(std::int64_t) override {
    co_return {};
  }
  QCoro::Task<bool> insertDepenseRepeat(Depense&, const Depense&) override { co_return false; }

 protected:
  QCoro::Task<std::int64_t> insert(Depense&) override {
    throw std::runtime_error("disk full");
    // Not reached, but the co_return is what makes this function a coroutine. The error is then
    // kept in the task and comes out when the task is awaited; without it the function would throw
    // at the call itself.
    co_return 0;
  }
  QCoro::Task<std::int64_t> update(Depense&) override { co_return 0; }
  QCoro::Task<bool> remove(Depense&) override { co_return false; }
};

TEST_F(ExpensesPagesTest, AFailedStoreSendsNoNotificationAndKeepsTheForm) {
  // Put in the locator before the services are built, so that the failing repository is found
  // whether they look it up at construction or later.
  ServiceLocator::instance().put<DepenseRepository>(std::make_shared<FailingDepenses>());
  DepenseController c(std::make_shared<DepenseServices>());
  int closed = 0;
  // Counts the requests to close the page in place of any navigation, as no page is open in this
  // test.
  c.setBack([&] { ++closed; });
  const auto edited = c.depenseEdit();
  Depense d;
  d.label = "Carburant";
  d.neededByAccountId = kPaulId;
  // A requester is given so that there is somebody to notify: the missing notification below is
  // then due to the failed store and not to an empty recipient.
  d.neededBy = std::make_shared<UserAccountEmbedded>(UserAccountEmbedded{.id = kPaulId});
  // The controller turns the exception into the result 0; a successful save returns the expense's
  // id, which is above zero.
  EXPECT_EQ(test::runTask(c.addNewDepense(d)), 0);
  idle();
  EXPECT_TRUE(notifications().empty());
  EXPECT_EQ(closed, 0);
  EXPECT_EQ(c.depenseEdit(), edited) << "what was typed stays";
  EXPECT_TRUE(CustomToast::errorToastOpen());
}

TEST_F(ExpensesPagesTest, SavingFillsTheFixedFields) {
  DepenseController c(std::make_shared<DepenseServices>());
  int closed = 0;
  c.setBack([&] { ++closed; });
  Depense untyped;
  untyped.label = "Sans type";
  // A refused state and no type at all: the save has to overwrite the first with pending and fill
  // the second with OTHER.
  untyped.depenseState = DemandeDepenseState::REGETE;
  // With false as second argument the save succeeds without running the back callback, hence
  // closed stays at 0 below.
  const std::int64_t id = test::runTask(c.addNewDepense(untyped, false));
  idle();
  // Has to be an ASSERT: the next line dereferences the record found under this id.
  ASSERT_GT(id, 0);
  const Depense saved = *db->collection<Depense>().get(id);
  EXPECT_EQ(saved.depenseType, DepenseType::OTHER);
  EXPECT_EQ(saved.depenseState, DemandeDepenseState::EN_ATTENTTE);
  EXPECT_EQ(saved.structureId, kStructureId);
  EXPECT_TRUE(notifications().empty()) << "no requester, nobody to tell";
  EXPECT_EQ(closed, 0);
  // After a save the edit form and the side form share the same empty expense, so neither starts
  // from what was just stored.
  EXPECT_EQ(c.depenseEdit(), c.depenseSideForm()) << "one shared new holder";
  EXPECT_FALSE(c.depenseEdit()->label);
}

// An edit goes back to pending and keeps its creation date; the list follows
// the store's reports (an expense another device stored included) and reads
// nothing again.
TEST_F(ExpensesPagesTest, AnEditKeepsItsCreationDateAndTheListFollowsTheStore) {
  // Created two hours before the clock's time, so a creation date stamped again at saving would
  // differ from the one kept here.
  const Depense first = stored(2, "Loyer boutique");
  DepenseController c(std::make_shared<DepenseServices>());
  c.setBack([] {});
  test::runTask(c.getAllDepense());
  idle();
  // Cleared after the first load, so the count of pulls at the end covers only the edit, the
  // outside change and the deletion.
  backend.clearJournal();
  Depense edited = first;
  edited.commentaire = "Mois de mai";
  edited.depenseState = DemandeDepenseState::VALIDE;
  // The result is the id of the existing expense, which shows that the record was updated and not
  // added a second time.
  ASSERT_EQ(test::runTask(c.addNewDepense(edited, false)), 2);
  const Depense saved = *db->collection<Depense>().get(2);
  EXPECT_EQ(saved.createAt, first.createAt);
  EXPECT_EQ(saved.depenseState, DemandeDepenseState::EN_ATTENTTE);
  ASSERT_EQ(c.rows->rowCount(), 1);
  EXPECT_EQ(c.rows->record<Depense>(0).commentaire, "Mois de mai");

  // Written past the controller, as a change from elsewhere would be. The row has to appear from
  // the store's report alone, since getAllDepense is not called again.
  stored(3, "Carburant");
  idle();
  EXPECT_EQ(c.shown->rowCount(), 2);
  test::runTask(c.deletedDepense(*RecordListModel::recordAt<Depense>(c.shown->index(0, 0))));
  idle();
  EXPECT_EQ(c.shown->rowCount(), 1);
  EXPECT_EQ(test::pullsOf(backend, "depenses"), 0);
}

TEST_F(ExpensesPagesTest, SearchesLabelThenCommentAndAReloadKeepsTheSearch) {
  // The word searched for is in the label of the first expense and, in capitals, in the comment of
  // the second, so one search covers both fields and the letter case.
  stored(1, "Loyer boutique");
  stored(2, "Carburant", "Livraison LOYER client");
  stored(3, "Salaires");
  DepenseController c(std::make_shared<DepenseServices>());
  test::runTask(c.getAllDepense());
  // Labels in the order shown. Each expense was changed its id in seconds ago, so ids 1, 2, 3 are
  // already newest first.
  auto labels = [&] {
    std::vector<std::string> out;
    for (int row = 0; row < c.shown->rowCount(); ++row) {
      out.push_back(RecordListModel::recordAt<Depense>(c.shown->index(row, 0))->label.value_or(""));
    }
    return out;
  };
  ASSERT_EQ(labels(), (std::vector<std::string>{"Loyer boutique", "Carburant", "Salaires"}))
      << "newest change first";
  struct Case {
    QString text;
    std::vector<std::string> shown;
  };
  // The cases run on one controller, in order: the empty text comes after a search without result
  // and has to bring every expense back.
  for (const Case& s : {Case{"loyer", {"Loyer boutique", "Carburant"}},
                        Case{"SALAIRE", {"Salaires"}},
                        Case{"zzz", {}},
                        Case{"", {"Loyer boutique", "Carburant", "Salaires"}}}) {
    c.searchDepense(s.text);
    EXPECT_EQ(labels(), s.shown) << s.text.toStdString();
  }
  // The search is set before the reload, which must refill the list without dropping the filter;
  // otherwise all three labels would come back.
  c.searchDepense("sal");
  test::runTask(c.getAllDepense());
  EXPECT_EQ(labels(), std::vector<std::string>{"Salaires"});
}

// The current time is passed in, so these cases do not depend on the fixture's clock. Periods 0 to
// 3 start at midnight of a local day, the week on its Monday.
TEST_F(ExpensesPagesTest, PeriodStarts) {
  struct Case {
    const char* what;
    DateTime now;
    int period;
    DateTime start;
  };
  const DateTime thursday = DateTime::local(2024, 5, 2, 14, 30);
  const std::vector<Case> cases{
      {"today", thursday, 0, DateTime::local(2024, 5, 2)},
      {"week from a Thursday", thursday, 1, DateTime::local(2024, 4, 29)},
      {"week from a Sunday", DateTime::local(2024, 5, 5, 9), 1, DateTime::local(2024, 4, 29)},
      {"week over a new year", DateTime::local(2025, 1, 2, 9), 1, DateTime::local(2024, 12, 30)},
      {"week on a Monday", DateTime::local(2024, 4, 29, 9), 1, DateTime::local(2024, 4, 29)},
      {"month", thursday, 2, DateTime::local(2024, 5, 1)},
      {"year", thursday, 3, DateTime::local(2024, 1, 1)},
      {"since the start", thursday, 4, DateTime::local(0, 5, 2, 14, 30)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DepenseController::periodStart(c.period, c.now), c.start) << c.what;
  }
}

// What the card offers, by role, state and the callbacks its page gives.
TEST_F(ExpensesPagesTest, CardActionsByRoleStateAndCallbacks) {
  // Does nothing when called; what counts for the card is whether a callback is given at all.
  const auto any = [](const Depense&) {};
  struct Case {
    const char* what;
    UserRole role;
    bool callbacks;
    DemandeDepenseState state;
    bool menus;
    bool buttons;
  };
  // The menus depend on the role and the callbacks. The edit and remove buttons also depend on the
  // state for an employee, who keeps them only while the expense is pending. Without callbacks
  // even a manager gets neither.
  const std::vector<Case> cases{
      {"manager, pending", UserRole::MANAGER, true, DemandeDepenseState::EN_ATTENTTE, true, true},
      {"accountant, validated", UserRole::COMPTABLE, true, DemandeDepenseState::VALIDE, true,
       true},
      {"employee, pending", UserRole::EMPLOYER, true, DemandeDepenseState::EN_ATTENTTE, false,
       true},
      {"employee, validated", UserRole::EMPLOYER, true, DemandeDepenseState::VALIDE, false, false},
      {"read-only card", UserRole::MANAGER, false, DemandeDepenseState::EN_ATTENTTE, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The role is set before the card is built and measured, so each case is judged for its own
    // user.
    signIn(c.role);
    DepenseCard::Callbacks callbacks;
    if (c.callbacks) callbacks = {any, any, any};
    DepenseCard card(callbacks, "/depenses");
    Depense d;
    d.depenseState = c.state;
    // A button that is not offered has an empty rectangle, so the geometry tells both what is
    // drawn and what can be clicked.
    const DepenseCard::Geometry g = card.geometryOf(QRect(0, 0, 500, 190), d);
    EXPECT_EQ(card.menusEnabled(), c.menus);
    EXPECT_EQ(!g.edit.isEmpty(), c.buttons);
    EXPECT_EQ(!g.remove.isEmpty(), c.buttons);
  }
  // With no person to name, the text keeps its spaces and the role in brackets.
  EXPECT_EQ(DepenseCard::personText(nullptr), QStringLiteral("   (Vendeur)"));
}

TEST_F(ExpensesPagesTest, EveryMenuChoiceRecordsTheActingUserAsApprover) {
  std::vector<Depense> updates;
  // Only the update callback is given, and it keeps a copy of each expense, so the two choices can
  // be checked separately afterwards.
  DepenseCard card({.onUpdate = [&](const Depense& d) { updates.push_back(d); }}, "/depenses");
  Depense validated;
  validated.depenseState = DemandeDepenseState::VALIDE;
  // Already approved by Paul, so the checks below can tell a newly recorded approver from one left
  // in place. This includes the move back to pending, which records the acting user too.
  validated.validateByAccountId = kPaulId;
  card.chooseState(validated, DemandeDepenseState::EN_ATTENTTE);
  card.chooseRecurrence(validated, RecurrencePeriod::JOURNALIERE);
  ASSERT_EQ(updates.size(), 2u);
  EXPECT_EQ(updates[0].depenseState, DemandeDepenseState::EN_ATTENTTE);
  EXPECT_EQ(updates[1].recurrencePeriod, RecurrencePeriod::JOURNALIERE);
  for (const Depense& d : updates) {
    EXPECT_EQ(d.validateByAccountId, kUserId);
    ASSERT_TRUE(d.validateBy);
    EXPECT_EQ(d.validateBy->firstName, "Awa");
  }
}

// "Somme voulue" typed as a person types it, then TERMINER: the stored sum is
// the one the field shows, or nothing is saved and the field tells why.
TEST_F(ExpensesPagesTest, TheStoredSumIsTheSumTheFieldShows) {
  window->resize(851, 650);
  pages->setGeometry(window->rect());
  open("/depenses");
  GestionDepenseScreen* screen = listScreen();
  ASSERT_NE(screen, nullptr);
  // The field drops spaces and letters as they are typed but keeps every point. A text with
  // several points, or a point alone, therefore stays visible and is refused at saving:
  // "1.500.000" is not stored as 1.5.
  const struct {
    const char* typed;
    const char* shown;
    std::optional<double> stored;  // none: nothing saved
  } cases[] = {
      {"1 500", "1500", 1500.0},
      {"12a50", "1250", 1250.0},
      {"2 500.75", "2500.75", 2500.75},
      {"1.2.3", "1.2.3", std::nullopt},
      {".", ".", std::nullopt},
      {"1.500.000", "1.500.000", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // Fetched in each round because a successful save replaces the side form.
    DepenseCardAdd* side = screen->sideForm();
    ASSERT_NE(side, nullptr);
    const std::size_t before = expenses().size();
    // The typed text makes the objective different in each case, and the stored expense is found
    // again by it below.
    type(side->field("objectif"), QStringLiteral("Achat ") + c.typed);
    type(side->field("sommeDepense"), c.typed);
    EXPECT_EQ(side->field("sommeDepense")->text(), c.shown);
    QTest::mouseClick(side->saveButton(), Qt::LeftButton);
    idle();
    if (!c.stored) {
      EXPECT_EQ(expenses().size(), before);
      // An amount that cannot be read gets the same message as a missing one.
      EXPECT_EQ(side->field("sommeDepense")->errorText(),
                QStringLiteral("La somme a depenser est requise"));
      continue;
    }
    ASSERT_EQ(expenses().size(), before + 1);
    for (const Depense& d : expenses()) {
      if (d.label == "Achat " + std::string(c.typed)) {
        EXPECT_EQ(d.sommeDepense, c.stored);
      }
    }
  }
}

TEST_F(ExpensesPagesTest, RequestFormRules) {
  // The requester picker offers the accounts loaded here; this test opens no expenses page.
  test::runTask(menu->getAllUser());
  std::vector<Depense> saves;
  // Stands in for the controller: keeps a copy of each expense the form lets through, so the size
  // of saves tells whether a click was accepted.
  auto onSave = [&](Depense& d) { saves.push_back(d); };

  // Untouched amount: 0.00 passes the required rule, and no amount is stored.
  auto* fresh = place(new DepenseCardAdd(std::make_shared<Depense>(), onSave), QSize(420, 700));
  idle();  // the accounts load under the loading overlay
  EXPECT_EQ(fresh->field("sommeDepense")->text(), QStringLiteral("0.00"));
  fresh->saveButton()->click();
  EXPECT_TRUE(saves.empty()) << "the objective is required";
  EXPECT_EQ(fresh->field("objectif")->errorText(), QStringLiteral("L'objectif est requis"));
  type(fresh->field("objectif"), "Papier");
  fresh->saveButton()->click();
  ASSERT_EQ(saves.size(), 1u);
  // The 0.00 on display is only the field's starting text: it satisfies the rule, yet the expense
  // keeps an unset amount and not a zero.
  EXPECT_FALSE(saves[0].sommeDepense);
  EXPECT_EQ(saves[0].neededByAccountId, kUserId) << "an untouched form asks for the signed-in user";
  // Clearing the field is not the same as leaving it untouched: an empty text breaks the required
  // rule, so the next click adds no save.
  type(fresh->field("sommeDepense"), "");
  fresh->saveButton()->click();
  EXPECT_EQ(saves.size(), 1u);
  EXPECT_EQ(fresh->field("sommeDepense")->errorText(), QStringLiteral("La somme a depenser est requise"));

  // An edit keeps a requester who is no longer among the accounts...
  auto gone = std::make_shared<Depense>();
  gone->label = "Ancien";
  // No seeded account has the id 77, so the picker has no entry for it; the name can come only
  // from the account embedded in the expense.
  gone->neededByAccountId = 77;
  gone->neededBy = std::make_shared<UserAccountEmbedded>(
      UserAccountEmbedded{.id = 77, .firstName = "Marc", .role = UserRole::EMPLOYER});
  auto* edit = place(new DepenseCardAdd(gone, onSave), QSize(420, 700));
  idle();
  edit->saveButton()->click();
  ASSERT_EQ(saves.size(), 2u);
  EXPECT_EQ(saves[1].neededByAccountId, 77);
  EXPECT_EQ(saves[1].neededBy->firstName, "Marc");
  // ...until another is chosen.
  edit->requesterPicker()->dropDown()->choose(0);
  edit->saveButton()->click();
  ASSERT_EQ(saves.size(), 3u);
  EXPECT_EQ(saves[2].neededByAccountId, kUserId);

  // A type brings the monthly recurrence, which can be changed after.
  edit->recurrenceDropDown()->choose(edit->recurrenceDropDown()->indexOf(RecurrencePeriod::AUCUNE));
  edit->typeDropDown()->choose(edit->typeDropDown()->indexOf(DepenseType::SALAIRE));
  EXPECT_EQ(edit->depense()->recurrencePeriod, RecurrencePeriod::MENSUELLE);
  // The expense and the drop-down are checked separately: both have to follow the type, or the
  // form would show one recurrence and save another.
  EXPECT_EQ(edit->recurrenceDropDown()->value(), RecurrencePeriod::MENSUELLE);
}

TEST_F(ExpensesPagesTest, AccountantAndEmployeeViews) {
  signIn(UserRole::COMPTABLE);
  stored(1, "Loyer");
  open("/depenses");
  GestionDepenseScreen* screen = listScreen();
  ASSERT_NE(screen, nullptr);
  // The accountant still gets a side panel, but with a broken-link notice in place of the fields.
  ASSERT_NE(screen->sideForm(), nullptr);
  EXPECT_EQ(screen->sideForm()->field("objectif"), nullptr) << "no request form";
  EXPECT_NE(screen->sideForm()->findChild<BrokenLink*>(), nullptr);
  EXPECT_TRUE(screen->cards()->menusEnabled()) << "validation stays with the accountant";
  open("/depenses/create");
  auto* frame = dynamic_cast<ScreenFrame*>(router->currentScreen());
  ASSERT_NE(frame, nullptr);
  EXPECT_FALSE(frame->gateOpen());

  signIn(UserRole::EMPLOYER);
  // Replaces the whole stack, so the page is built again under the new role and not reused from
  // the accountant's visit.
  router->offAll("/depenses");
  idle();
  // Taken again because the earlier frame belonged to a screen that offAll has replaced.
  frame = dynamic_cast<ScreenFrame*>(router->currentScreen());
  ASSERT_NE(frame, nullptr);
  EXPECT_FALSE(frame->gateOpen());
}

TEST_F(ExpensesPagesTest, PhoneFormPageClosesAfterSaving) {
  // Set before the page opens, since the layout depends on it: a phone gets an add button in place
  // of the side form. TearDown removes the setting.
  Platform::setKind(PlatformKind::phone);
  window->resize(390, 800);
  pages->setGeometry(window->rect());
  stored(1, "Loyer boutique", "Mois d'avril");
  stored(2, "Carburant");
  open("/depenses");
  GestionDepenseScreen* screen = listScreen();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->sideForm(), nullptr);
  ASSERT_NE(screen->addButton(), nullptr);
  shoot(window.get(), QStringLiteral("depenses_phone"));
  clickCard(screen, "state");
  shoot(window.get(), QStringLiteral("depenses_phone_state_menu"));
  // Going back closes the state menu and not the page, so the click on the add button below
  // reaches the button.
  Navigator::instance().back();
  test::settle();

  QTest::mouseClick(screen->addButton(), Qt::LeftButton);
  idle();
  ASSERT_EQ(router->currentRoute(), "/depenses/create");
  DepenseCardAdd* form = formScreen()->form();
  shoot(window.get(), QStringLiteral("depenses_phone_form"));
  type(form->field("objectif"), "Taxi");
  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  idle();
  EXPECT_EQ(router->currentRoute(), "/depenses");
  // The two stored expenses and the new one; no amount was typed, which the form accepts.
  EXPECT_EQ(expenses().size(), 3u);
}

}  // namespace
}  // namespace zelvora
