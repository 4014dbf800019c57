// The repeats of recurring expenses: when an expense is due, how many repeats
// a run makes and how they are dated, the hourly guard, and two devices that
// repeat the same expense.
#include <gtest/gtest.h>

#include <QSettings>
#include <algorithm>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/clock.h"
#include "domain/providers/sync_fixture.h"
#include "presentation/comptabilite/controllers/comptabilite_controller.h"
#include "support/tz.h"

namespace zelvora {
namespace {

// Fixes the clock at one instant, stores expenses of chosen ages in a local database, runs the
// controller's recurring pass and reads back what it left. A pass leaves three traces: the new
// expenses, the flag on each expense that has been repeated, and the time of the run in the
// preferences. The tests vary the age, the state or the stored time, and the last one swaps whole
// devices in and out of the shared service locator. The preferences go into the locator before a
// controller is built, and each pass works on whatever the locator holds then.
constexpr const char* kLastRun = "lastScheduledPeriodiqueDepenseDate";
// In seconds, like the ages given to expense(); the stored time of the last run is in
// milliseconds.
constexpr std::int64_t kDay = 86'400;
constexpr std::int64_t kSourceId = 500;

class RecurringExpensesTest : public test::SyncFixture {
 protected:
  void SetUp() override {
    test::SyncFixture::SetUp();
    preferences = std::make_shared<QSettings>(
        QString::fromStdString((dir.path() / "prefs.ini").string()), QSettings::IniFormat);
    ServiceLocator::instance().put(preferences);
    controller = std::make_unique<ComptabiliteController>(std::make_shared<ComptabiliteServices>());
  }

  // The controller goes first, while the database and services it was built over still stand.
  void TearDown() override {
    controller.reset();
    test::SyncFixture::TearDown();
  }

  // A valid expense of the current structure, so that a test changes only the field it is about.
  // The age counts back from the fixed clock: 30 * kDay is created exactly 30 days ago, and a
  // negative age lies ahead, so -3600 gives 11:00 on the same day.
  Depense expense(std::int64_t id, RecurrencePeriod period, std::int64_t ageSeconds) {
    Depense d;
    d.id = id;
    d.apiObjetId = test::kAccount;
    d.structureId = test::kStructureId;
    d.label = "Loyer boutique";
    d.sommeDepense = 150000;
    d.depenseType = DepenseType::LOYER;
    d.depenseState = DemandeDepenseState::VALIDE;
    d.recurrencePeriod = period;
    d.neededByAccountId = test::kUserId;
    d.createAt = now.addSeconds(-ageSeconds);
    d.updateAt = d.createAt;
    return d;
  }

  // The pass may leave a sync running behind it, so the helper returns only once the fixture is
  // idle and the records can be read.
  void run() {
    test::runTask(controller->schedulePeriodiqueDepense());
    waitIdle();
  }

  // Sorted by creation date, so the source, older than its repeats, comes first and the repeats
  // follow from oldest to newest. Every stored expense must have a creation date, as the
  // comparison dereferences it.
  std::vector<Depense> allStored() {
    std::vector<Depense> out = db->collection<Depense>().getAll();
    std::sort(out.begin(), out.end(), [](const Depense& a, const Depense& b) {
      return a.createAt->microsecondsSinceEpoch() < b.createAt->microsecondsSinceEpoch();
    });
    return out;
  }

  // The order of these members matters: the time zone is set before the local time is computed,
  // and that time is known before the clock is fixed to it. Douala keeps one offset all year, so
  // whole days taken off in seconds land on 10:00 local time again.
  test::ScopedTz tz{"Africa/Douala"};
  const DateTime now = DateTime::local(2024, 5, 2, 10, 0);
  ScopedClock clock{now};
  std::shared_ptr<QSettings> preferences;
  std::unique_ptr<ComptabiliteController> controller;
};

TEST_F(RecurringExpensesTest, RepeatsEveryPeriodThatHasPassedDatedAtItsDueDay) {
  struct Case {
    const char* what;
    RecurrencePeriod period;
    std::int64_t ageSeconds;
    std::vector<std::int64_t> repeatAgesInDays;  // age of each repeat, oldest first
  };
  // A period is 1, 30 or 365 days and is due from its last second on. Each repeat is dated one
  // period after the one before, until the next date would lie ahead. At 95 days the repeats are
  // 95 - 30 = 65, then 35, then 5 days old; the following one would be due in 25 days, so the
  // chain stops.
  const std::vector<Case> cases{
      {"monthly, 29 days", RecurrencePeriod::MENSUELLE, 29 * kDay, {}},
      {"monthly, 30 days", RecurrencePeriod::MENSUELLE, 30 * kDay, {0}},
      {"monthly, 31 days: the due day was missed", RecurrencePeriod::MENSUELLE, 31 * kDay, {1}},
      {"monthly, 95 days: three periods", RecurrencePeriod::MENSUELLE, 95 * kDay, {65, 35, 5}},
      {"monthly, one second short of 30 days", RecurrencePeriod::MENSUELLE, 30 * kDay - 1, {}},
      {"daily, yesterday", RecurrencePeriod::JOURNALIERE, kDay, {0}},
      {"daily, two days: the day-1 run was missed", RecurrencePeriod::JOURNALIERE, 2 * kDay,
       {1, 0}},
      {"daily, created later today", RecurrencePeriod::JOURNALIERE, -3600, {}},
      {"annual, 364 days", RecurrencePeriod::ANNUELLE, 364 * kDay, {}},
      {"annual, 365 days", RecurrencePeriod::ANNUELLE, 365 * kDay, {0}},
      {"no recurrence", RecurrencePeriod::AUCUNE, 400 * kDay, {}},
  };
  probe->setConnected(false);  // each case on its own records
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    db->collection<Depense>().clear();
    // The clock stands still between the cases, so the time left by the previous one would be zero
    // minutes old and the hourly guard would skip this run.
    preferences->remove(kLastRun);
    store(expense(kSourceId, c.period, c.ageSeconds));

    run();

    const std::vector<Depense> stored = allStored();
    // Stops the test here on a wrong count, because the loop below indexes one record past the
    // source for each expected repeat.
    ASSERT_EQ(stored.size(), c.repeatAgesInDays.size() + 1);
    const Depense& source = stored.front();
    EXPECT_EQ(*source.id, kSourceId);
    EXPECT_EQ(source.alreadyDuplicate.value_or(false), !c.repeatAgesInDays.empty());
    for (std::size_t i = 0; i < c.repeatAgesInDays.size(); ++i) {
      const Depense& repeat = stored[i + 1];
      // The date is that of the due day, not of the run: at 31 days the repeat is dated yesterday.
      EXPECT_EQ(*repeat.createAt, now.addSeconds(-c.repeatAgesInDays[i] * kDay)) << i;
      EXPECT_EQ(repeat.label, source.label);
      EXPECT_EQ(repeat.sommeDepense, source.sommeDepense);
      EXPECT_EQ(repeat.depenseState, source.depenseState);
      EXPECT_EQ(repeat.recurrencePeriod, source.recurrencePeriod);
      EXPECT_EQ(repeat.neededByAccountId, source.neededByAccountId);
      EXPECT_EQ(repeat.structureId, source.structureId);
      EXPECT_EQ(repeat.apiObjetId, std::optional<std::string>(test::kAccount));
      // Only the newest repeat waits for its own period.
      EXPECT_EQ(repeat.alreadyDuplicate.value_or(false), i + 1 < c.repeatAgesInDays.size()) << i;
    }
    // The time is stored even when nothing was due.
    EXPECT_EQ(preferences->value(kLastRun).toLongLong(), now.millisecondsSinceEpoch());
  }
}

// All four expenses are old enough to be due, so age cannot explain why one is left out: only its
// deletion, its flag or its structure can. A rejected state does not hold an expense back, and the
// repeat keeps that state.
TEST_F(RecurringExpensesTest, StateAndDeletionDecideWhatIsRepeated) {
  Depense rejected = expense(1, RecurrencePeriod::MENSUELLE, 30 * kDay);
  rejected.depenseState = DemandeDepenseState::REGETE;
  Depense deleted = expense(2, RecurrencePeriod::MENSUELLE, 30 * kDay);
  deleted.deleteAt = now.addSeconds(-kDay);
  Depense repeated = expense(3, RecurrencePeriod::MENSUELLE, 40 * kDay);
  repeated.alreadyDuplicate = true;
  Depense otherStructure = expense(4, RecurrencePeriod::MENSUELLE, 30 * kDay);
  otherStructure.structureId = test::kStructureId + 1;
  for (const Depense& d : {rejected, deleted, repeated, otherStructure}) store(d);

  run();

  std::vector<Depense> repeats;
  for (const Depense& d : db->collection<Depense>().getAll()) {
    // The stored sources have the ids 1 to 4, so a greater id marks a repeat made by the run.
    if (*d.id > 4) repeats.push_back(d);
  }
  ASSERT_EQ(repeats.size(), 1u) << "only the rejected expense is repeated";
  EXPECT_EQ(repeats[0].depenseState, DemandeDepenseState::REGETE);
  EXPECT_EQ(repeats[0].label, rejected.label);
  EXPECT_TRUE(stored<Depense>(1).alreadyDuplicate.value_or(false));
  EXPECT_FALSE(stored<Depense>(2).alreadyDuplicate.value_or(false));
  EXPECT_FALSE(stored<Depense>(4).alreadyDuplicate.value_or(false));
}

TEST_F(RecurringExpensesTest, RunsAtMostOnceAnHourAndWaitsOutAClockSetBack) {
  struct Case {
    const char* what;
    // Negative when the stored time lies ahead of the clock: -120 is stored as now plus 7,200,000
    // ms.
    std::optional<std::int64_t> lastRunMinutesAgo;  // none: never ran
    bool runs;
  };
  const std::vector<Case> cases{
      {"never ran", std::nullopt, true},
      {"59 minutes ago", 59, false},
      {"60 minutes ago", 60, true},
      {"clock set back: last run 2 hours ahead", -120, false},
      {"clock set back: a minute before the stored time", -1, false},
  };
  probe->setConnected(false);  // each case on its own records
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    db->collection<Depense>().clear();
    preferences->remove(kLastRun);
    std::int64_t lastRun = 0;
    if (c.lastRunMinutesAgo) {
      lastRun = now.millisecondsSinceEpoch() - *c.lastRunMinutesAgo * 60'000;
      // Wrapped as qint64 because std::int64_t may be a plain long, for which the choice of
      // QVariant constructor is ambiguous.
      preferences->setValue(kLastRun, QVariant::fromValue<qint64>(lastRun));
    }
    store(expense(kSourceId, RecurrencePeriod::MENSUELLE, 30 * kDay));

    run();

    EXPECT_EQ(db->collection<Depense>().getAll().size(), c.runs ? 2u : 1u);
    // A skipped run must leave the stored time as it was; moving it would push the next run back
    // with every attempt.
    EXPECT_EQ(preferences->value(kLastRun, 0).toLongLong(),
              c.runs ? now.millisecondsSinceEpoch() : lastRun);
  }
}

TEST_F(RecurringExpensesTest, SecondRunOnTheSameDayMakesNoSecondRepeat) {
  store(expense(kSourceId, RecurrencePeriod::MENSUELLE, 30 * kDay));
  run();
  ASSERT_EQ(db->collection<Depense>().getAll().size(), 2u);
  {
    // Three hours later the hourly guard lets the run through, so what prevents a second repeat is
    // the flag on the source and the age of the first repeat, far short of 30 days.
    ScopedClock later(now.addSeconds(3 * 3600));
    run();
  }
  EXPECT_EQ(db->collection<Depense>().getAll().size(), 2u);
  EXPECT_EQ(backend.records("depenses").size(), 2u);
}

// Two devices of one account, each with its own database and preferences,
// both repeat the same expense before either hears of the other's repeat.
TEST_F(RecurringExpensesTest, TwoDevicesRepeatingOneExpenseLeaveOneRepeat) {
  // Put on the backend alone: each device has to pull it into its own database.
  Depense source = expense(kSourceId, RecurrencePeriod::MENSUELLE, 30 * kDay);
  backend.putRecord("depenses", record::toJson(source));

  struct Device {
    std::shared_ptr<objectdb::ObjectDb> db;
    std::shared_ptr<SynchronisationSmartRepositoryImpl> synchroniser;
    std::shared_ptr<QSettings> preferences;
    std::unique_ptr<ComptabiliteController> controller;
  };
  ServiceLocator& locator = ServiceLocator::instance();
  // Makes one device current by replacing its three services in the locator. The expense
  // repository is reached through each controller's own services, so it needs no swap here.
  auto useDevice = [&](Device& d) {
    locator.remove<objectdb::ObjectDb>();
    locator.put(d.db);
    locator.remove<SynchronisationSmartRepository>();
    locator.put<SynchronisationSmartRepository>(d.synchroniser);
    locator.remove<QSettings>();
    locator.put(d.preferences);
  };
  test::TempDir otherDir;
  // Takes over the fixture's controller, whose member stays empty until it is moved back at the
  // end.
  Device first{db, synchroniser, preferences, std::move(controller)};
  Device second;
  {
    objectdb::ObjectDb::Options o;
    o.directory = otherDir.path();
    o.name = "zelvora";
    o.maxSizeMiB = 64;
    second.db = std::shared_ptr<objectdb::ObjectDb>(
        objectdb::ObjectDb::open(o, store::localDatabaseSchemas()));
    // Both synchronisers share the fixture's client and so talk to the same backend; only the
    // database differs.
    second.synchroniser = std::make_shared<SynchronisationSmartRepositoryImpl>(second.db, client);
    second.preferences = std::make_shared<QSettings>(
        QString::fromStdString((otherDir.path() / "prefs.ini").string()), QSettings::IniFormat);
    useDevice(second);
    // The repositories of the second device, over its own database.
    locator.remove<DepenseRepository>();
    locator.remove<EquipementRepository>();
    locator.remove<FactureRepository>();
    locator.remove<TacheRepository>();
    locator.remove<UserAccountRepository>();
    second.controller =
        std::make_unique<ComptabiliteController>(std::make_shared<ComptabiliteServices>());
  }

  // Both devices pull the expense while online, then repeat it offline.
  for (Device* d : {&first, &second}) {
    useDevice(*d);
    test::runTask(d->controller->comptabiliteServices->depense->sync(0));
    ASSERT_TRUE(d->db->collection<Depense>().get(kSourceId)) << "pulled";
  }
  // Offline, neither repeat can reach the backend before the other device has made its own.
  probe->setConnected(false);
  for (Device* d : {&first, &second}) {
    useDevice(*d);
    test::runTask(d->controller->schedulePeriodiqueDepense());
    ASSERT_EQ(d->db->collection<Depense>().getAll().size(), 2u);
  }
  probe->setConnected(true);
  // Forgets the requests of the first pull, so that the journal holds only what is sent from here
  // on.
  backend.clearJournal();
  for (Device* d : {&first, &second}) {
    useDevice(*d);
    test::runTask(d->controller->comptabiliteServices->depense->sync(0));
  }

  // Each device sent its repeat, under the same id; the backend holds one.
  std::multiset<std::int64_t> sentRepeats;
  // The source can be among the records sent, as its flag has changed, and is left out. A multiset
  // keeps both copies of an equal id, which a set would merge into one.
  for (const test::RecordedRequest& r : backend.requestsTo("/api/sync/depenses")) {
    for (const Json& record : r.jsonBody()) {
      if (record["id"].get<std::int64_t>() != kSourceId) {
        sentRepeats.insert(record["id"].get<std::int64_t>());
      }
    }
  }
  // Two entries, with the smallest id counted twice, can only be one id sent by both devices.
  ASSERT_EQ(sentRepeats.size(), 2u);
  EXPECT_EQ(sentRepeats.count(*sentRepeats.begin()), 2u) << "the same id from both devices";
  EXPECT_EQ(backend.records("depenses").size(), 2u) << "the expense and one repeat";

  // Back to the fixture's own device for its tear-down; the second one's exchanges end first,
  // so that none is left waiting on a reply when the client goes.
  useDevice(first);
  controller = std::move(first.controller);
  second.controller.reset();
  // Measured on the steady clock, since the application's clock is fixed and would never reach a
  // limit.
  const auto limit = std::chrono::steady_clock::now() + test::kEventCeiling;
  while (second.synchroniser->exchange()->busy() > 0 && std::chrono::steady_clock::now() < limit) {
    test::spinEventLoop(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(second.synchroniser->exchange()->busy(), 0) << "the second device's sync still runs";
  second.synchroniser.reset();
}

}  // namespace
}  // namespace zelvora
