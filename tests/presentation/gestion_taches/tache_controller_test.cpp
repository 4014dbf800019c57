#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "core/service_locator.h"
#include "presentation/core/custom_toast.h"
#include "presentation/core/date_format.h"
#include "presentation/gestion_taches/tache_data_source.h"
#include "presentation/gestion_taches/tache_fixture.h"
#include "support/pull_count.h"

namespace zelvora {
namespace {

class TacheControllerTest : public test::TacheFixture {
 protected:
  // The strip's counts by day text, "*" for "Tout".
  std::map<QString, int> marks() const {
    std::map<QString, int> m;
    for (const DayEntry& e : controller->days) m[e.day] = e.marked;
    return m;
  }
};

DateTime local(int month, int day, int hour = 10) { return DateTime::local(2026, month, day, hour); }

// The strip and the day filter compare whole local dates: a task of another
// month with the same day numbers is not counted, a task over the end of a
// month shows on each of its days, and a date stored in UTC counts on its
// local day.
TEST_F(TacheControllerTest, StripAndDayFilterCompareWholeLocalDates) {
  storeTache(1, local(4, 1), local(4, 2));     // April: not on 1 and 2 June
  storeTache(2, local(5, 30), local(6, 2));    // over the month's end
  storeTache(3, local(4, 30), std::nullopt);   // 30 April, no end
  storeTache(4, std::nullopt, std::nullopt);   // today
  storeTache(5, local(6, 1), std::nullopt);    // its start day only
  // 31 May 23:30 UTC is 1 June 00:30 here.
  storeTache(6, DateTime::utc(2026, 5, 31, 23, 30), DateTime::utc(2026, 5, 31, 23, 45));
  storeTache(7, local(4, 30, 8), local(4, 30, 9));
  controller->calendarTapped(local(5, 29, 9));
  test::runTask(controller->getAllTache());

  ASSERT_EQ(controller->days.size(), 11u);
  EXPECT_EQ(controller->days[0].dayString, QStringLiteral("Tout"));
  EXPECT_EQ(controller->days[1].dayString, QStringLiteral("Ven"));  // 29 May 2026
  const std::map<QString, int> expected{{"*", 7},  {"29", 0}, {"30", 1}, {"31", 1}, {"01", 3},
                                        {"02", 1}, {"03", 0}, {"04", 0}, {"05", 0}, {"06", 0},
                                        {"07", 0}};
  EXPECT_EQ(marks(), expected);

  struct Case {
    std::optional<QDate> day;
    std::vector<std::int64_t> shown;
  };
  for (const Case& c : {Case{QDate(2026, 5, 30), {2}}, Case{QDate(2026, 6, 1), {2, 5, 6}},
                        Case{QDate(2026, 4, 30), {3, 7}}, Case{QDate(2026, 5, 15), {4}},
                        Case{std::nullopt, {1, 2, 3, 4, 5, 6, 7}}}) {
    controller->selectDay(c.day);
    std::vector<std::int64_t> shown = displayedIds();
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, c.shown) << (c.day ? c.day->toString().toStdString() : "Tout");
  }
}

// The planning shows every role every task, and so does a reload while its
// form is on screen; where the page on screen is refused to the role (a
// collaborator on "/plannings/details"), only the tasks assigned to them or
// that they created, also as the store reports them.
TEST_F(TacheControllerTest, EveryRoleSeesEveryTaskOnThePlanning) {
  storeTache(1, local(5, 15), std::nullopt, 2, 3);
  storeTache(2, local(5, 15), std::nullopt, kUserId, 3);
  storeTache(3, local(5, 15), std::nullopt, 3, kUserId);
  storeTache(4, local(5, 15), std::nullopt, std::nullopt, 2);
  const std::vector<std::int64_t> all{1, 2, 3, 4};
  struct Case {
    UserRole role;
    const char* route;
    std::vector<std::int64_t> seen;
  };
  for (const Case& c : {Case{UserRole::MANAGER, "/plannings", all},
                        Case{UserRole::GERANT, "/plannings", all},
                        Case{UserRole::COMPTABLE, "/plannings", all},
                        Case{UserRole::EMPLOYER, "/plannings", all},
                        Case{UserRole::EMPLOYER, "/plannings/create", all},
                        Case{UserRole::COMPTABLE, "/plannings/details", all},
                        Case{UserRole::EMPLOYER, "/plannings/details", {2, 3}}}) {
    signIn(c.role);
    router->offAll(c.route);
    test::runTask(controller->getAllTache());
    std::vector<std::int64_t> seen = displayedIds();
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, c.seen) << enumName(c.role) << " " << c.route;
    EXPECT_EQ(controller->calendarResources.size(), c.seen.size());
  }
  // Still on the page refused: a task of others stored meanwhile stays out.
  storeTache(5, local(5, 15), std::nullopt, 2, 3);
  idle();
  std::vector<std::int64_t> seen = displayedIds();
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::int64_t>{2, 3}));
}

TEST_F(TacheControllerTest, NewTaskIsStoredToComeAndItsAssigneeNotifiedAfterward) {
  Tache tache;
  tache.label = "Essayage robe";
  tache.startAt = local(5, 20, 14);
  tache.tacheStatus = TacheStatus::TERMINE;
  tache.employeAccountId = 2;
  tache.employeAccount = person(2, "Binta", "#FF43A047");
  test::runTask(controller->addNewTache(tache, false));

  ASSERT_EQ(controller->listTache.size(), 1u);
  const Tache stored = *db->collection<Tache>().get(*controller->listTache[0].id);
  EXPECT_EQ(stored.tacheStatus, TacheStatus::A_VENIR);
  EXPECT_EQ(stored.reference.value_or("").size(), 6u);
  EXPECT_EQ(stored.createAccountId, kUserId);
  EXPECT_EQ(stored.structureId, kStructureId);
  const auto sent = notifications();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].userId, 2);
  EXPECT_EQ(sent[0].route, "/plannings");
  EXPECT_EQ(sent[0].subtitle, "Essayage robe");
  EXPECT_EQ(sent[0].title, "Vous avez une tache non termine le: " +
                               getLocalFullFormatDateTime1().format(local(5, 20, 14)) + " ");
  EXPECT_NE(sent[0].title.value_or("").find("20 mai 2026 14:00"), std::string::npos);
  // Both forms start again from a task of the signed-in user.
  EXPECT_FALSE(controller->tacheEdit().id);
  EXPECT_EQ(controller->tacheSideForm().employeAccountId, kUserId);
  // The calendar reads the same tasks, in local time and the assignee's colour.
  TacheDataSource source(controller->listTache, controller->calendarResources);
  ASSERT_EQ(source.appointmentCount(), 1);
  EXPECT_EQ(source.startTime(0), local(5, 20, 14));
  EXPECT_EQ(source.endTime(0), local(5, 20, 14));
  EXPECT_EQ(source.color(0), QColor(0x43, 0xA0, 0x47));
  EXPECT_EQ(source.resourceIds(0), (std::vector<std::int64_t>{2}));
  EXPECT_EQ(source.resources()[0].displayName, QStringLiteral("Binta"));
}

// The list, the strip and the calendar follow the store: a save or a
// deletion reads nothing again, and tasks stored or deleted by another
// device (a pull) show at once.
TEST_F(TacheControllerTest, ListStripAndCalendarFollowTheStore) {
  storeTache(1, local(5, 15), std::nullopt, 2);
  test::runTask(controller->getAllTache());
  idle();
  backend.clearJournal();
  Tache tache;
  tache.label = "Essayage robe";
  tache.startAt = local(5, 16);
  test::runTask(controller->addNewTache(tache, false));
  EXPECT_EQ(controller->listTache.size(), 2u);
  EXPECT_EQ(controller->calendarResources.size(), 2u);
  EXPECT_EQ(marks()[QStringLiteral("*")], 2);

  storeTache(3, local(5, 15), std::nullopt, 3);
  Tache gone = *db->collection<Tache>().get(1);
  gone.deleteAt = local(5, 15);
  db->collection<Tache>().put(gone);
  idle();
  std::vector<std::int64_t> ids = displayedIds();
  std::sort(ids.begin(), ids.end());
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_EQ(ids.front(), 3);
  TacheDataSource source(controller->listTache, controller->calendarResources);
  EXPECT_EQ(source.appointmentCount(), 2);
  EXPECT_EQ(marks()[QStringLiteral("15")], 1);

  test::runTask(controller->deletedTache(*db->collection<Tache>().get(3)));
  idle();
  EXPECT_EQ(controller->listTache.size(), 1u);
  EXPECT_EQ(test::pullsOf(backend, "taches"), 0);
}

// An edit stores the task under its id and keeps what only its creation
// sets: status, reference, creator and creation time.
TEST_F(TacheControllerTest, EditKeepsStatusReferenceAndCreator) {
  Tache stored = storeTache(40, local(5, 18), local(5, 19), 2, 3);
  stored.tacheStatus = TacheStatus::EN_COURS;
  stored.reference = "Ab12Cd";
  db->collection<Tache>().put(stored);
  test::runTask(controller->getAllTache());
  Tache edited = controller->listTache[0];
  edited.label = "Retouche";
  test::runTask(controller->addNewTache(edited));

  const Tache after = *db->collection<Tache>().get(40);
  EXPECT_EQ(after.label, "Retouche");
  EXPECT_EQ(after.tacheStatus, TacheStatus::EN_COURS);
  EXPECT_EQ(after.reference, "Ab12Cd");
  EXPECT_EQ(after.createAccountId, 3);
  EXPECT_EQ(after.createAt->millisecondsSinceEpoch(), stored.createAt->millisecondsSinceEpoch());
  EXPECT_EQ(db->collection<Tache>().getAll().size(), 1u);
}

// A store that fails tells the user and nobody else.
class FailingTaches final : public TacheRepository {
 public:
  QCoro::Task<> sync(std::int64_t) override { co_return; }
  QCoro::Task<std::vector<Tache>> findAllTaches(Reading) override { co_return std::vector<Tache>{}; }
  QCoro::Task<std::vector<Tache>> findAllTacheByEmployeAccountId(std::int64_t, Reading) override {
    co_return std::vector<Tache>{};
  }

 protected:
  QCoro::Task<std::int64_t> insert(Tache&) override { co_return 0; }
  QCoro::Task<std::int64_t> update(Tache&) override { co_return 0; }
  QCoro::Task<bool> remove(Tache&) override { co_return false; }
};

TEST_F(TacheControllerTest, FailedStoreNotifiesNobodyAndKeepsTheForm) {
  ServiceLocator::instance().remove<TacheRepository>();
  ServiceLocator::instance().put<TacheRepository>(std::make_shared<FailingTaches>());
  controller = std::make_shared<TacheController>(std::make_shared<TacheServices>());
  Tache tache = TacheController::defaultTache();
  tache.label = "Livraison";
  tache.startAt = local(5, 16);
  controller->tacheEdit.set(tache);
  test::runTask(controller->addNewTache(tache));
  EXPECT_TRUE(notifications().empty());
  EXPECT_TRUE(CustomToast::errorToastOpen());
  EXPECT_EQ(controller->tacheEdit().label, "Livraison");
  ServiceLocator::instance().remove<TacheRepository>();
}

TEST_F(TacheControllerTest, SearchLooksAtLabelAndDescriptionOfEveryTask) {
  storeTache(1, local(5, 15), std::nullopt, std::nullopt, kUserId, "Coupe Tissu");
  Tache t = storeTache(2, local(5, 20), std::nullopt, std::nullopt, kUserId, "Livraison");
  t.description = "tissu wax";
  db->collection<Tache>().put(t);
  storeTache(3, local(5, 15), std::nullopt, std::nullopt, kUserId, "Essayage");
  test::runTask(controller->getAllTache());
  controller->selectDay(QDate(2026, 5, 15));
  controller->searchTache(QStringLiteral("TISSU"));
  std::vector<std::int64_t> shown = displayedIds();
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, (std::vector<std::int64_t>{1, 2}));
  controller->searchTache(QString());
  EXPECT_EQ(controller->listTacheDisplay.size(), 3u);
  // The counts stay those of the loaded tasks.
  EXPECT_EQ(controller->days[0].marked, 3);
}

}  // namespace
}  // namespace zelvora
