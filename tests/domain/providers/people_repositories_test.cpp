// Repositories of attendance, tasks, notes and notifications: their own
// stamps and queries over a real database with the loopback backend.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/clock.h"
#include "domain/providers/notes_repository_impl.h"
#include "domain/providers/notification_message_repository_impl.h"
#include "domain/providers/presence_repository_impl.h"
#include "domain/providers/tache_repository_impl.h"
#include "support/tz.h"
#include "sync_fixture.h"

namespace zelvora {
namespace {

using test::kStructureId;
using test::kUserId;
using test::runTask;

// Runs each repository's own writes and queries under a controlled clock, then reads the records
// back from the database or the backend. Tests usually write while connected, wait until
// synchronisation is idle, then go offline and store rows directly, so that later queries are
// judged on known data. Rows that must stay out of a list differ from the wanted ones by
// recipient, structure, deletion or a similar field. peopleIdsOf() reduces a list to its ids in
// order and needs records that have one.
template <class R>
std::vector<std::int64_t> peopleIdsOf(const std::vector<R>& records) {
  std::vector<std::int64_t> ids;
  for (const R& r : records) ids.push_back(*r.id);
  return ids;
}

class PeopleRepositoriesTest : public test::SyncFixture {
 protected:
  const DateTime now = DateTime::utc(2024, 5, 1, 8, 0).toLocal();
  // now and tick are declared before clock because its function reads both through this.
  std::int64_t tick = 0;
  // Each reading is one microsecond after the last, so time moves on in a predictable way without
  // depending on the real clock.
  ScopedClock clock{[this] { return now.addMicroseconds(tick++); }};
};

// The attendance day changes at midnight UTC whatever the zone: in Douala a
// check-in at 00:30 belongs to the UTC day before, in New York one at 20:00
// to the UTC day after; yesterday is the day before, also over a change of
// the clocks.
TEST_F(PeopleRepositoriesTest, DayNumbersChangeAtMidnightUtc) {
  struct Case {
    const char* tz;
    int month, day, hour, minute;  // local wall time in 2024 under tz
    std::int64_t dayId;
  };
  // A day number counts whole UTC days since the epoch. 1 May 2024 at midnight divides exactly and
  // gives 19844; 31 March is 31 days earlier, 19813.
  const std::int64_t may1 = DateTime::utc(2024, 5, 1, 0, 0).millisecondsSinceEpoch() / 86'400'000;
  const std::int64_t mar31 = may1 - 31;
  const std::vector<Case> cases{
      {"Africa/Douala", 5, 1, 0, 30, may1 - 1},  // 23:30 UTC on 30 April
      {"Africa/Douala", 5, 1, 0, 59, may1 - 1},
      {"Africa/Douala", 5, 1, 1, 0, may1},       // midnight UTC
      {"Africa/Douala", 5, 1, 23, 59, may1},
      {"America/New_York", 4, 30, 19, 59, may1 - 1},  // 23:59 UTC (summer time)
      {"America/New_York", 4, 30, 20, 0, may1},       // midnight UTC
      {"UTC", 5, 1, 0, 0, may1},
      {"Europe/Paris", 3, 31, 3, 30, mar31},  // the first hour after the clocks go forward
  };
  for (const Case& c : cases) {
    // The zone must be in force before the local time below is built, or the wall time would be
    // read in another zone.
    test::ScopedTz tz(c.tz);
    ScopedClock at(DateTime::local(2024, c.month, c.day, c.hour, c.minute));
    PresenceRepositoryImpl repository;
    EXPECT_EQ(repository.getDayId(), c.dayId) << c.tz << " " << Clock::now().toString();
    EXPECT_EQ(repository.getLastDayId(), c.dayId - 1);
  }
}

TEST_F(PeopleRepositoriesTest, RecordOfTheDayIsCreatedOnceAndKeptByUpdates) {
  auto repository = sharedRepository<PresenceRepository, PresenceRepositoryImpl>();
  // Asking for yesterday's record finds nothing and, unlike asking for today's, creates nothing;
  // the counts below confirm it.
  EXPECT_FALSE(runTask(repository->findPresenceForHier(7)));

  // Two readings in flight at once create one record.
  auto both = [&]() -> QCoro::Task<std::pair<Presence, Presence>> {
    // A QCoro task starts running when it is called, so both searches are under way before the
    // first is awaited. Each could find no record and create its own.
    auto a = repository->findPresenceForDay(7);
    auto b = repository->findPresenceForDay(7);
    Presence first = co_await std::move(a);
    co_return std::pair{first, co_await std::move(b)};
  };
  // The lambda is a named variable because its coroutine uses the captures, which must live until
  // the task ends.
  const auto [first, second] = runTask(both());
  EXPECT_EQ(first.id, second.id);
  EXPECT_EQ(first.userAccountId, 7);
  EXPECT_EQ(first.dayId, repository->getDayId());
  EXPECT_EQ(first.structureId, kStructureId);
  EXPECT_EQ(runTask(repository->findPresenceForDay(7)).id, first.id);
  EXPECT_EQ(db->collection<Presence>().count(), 1u);
  EXPECT_FALSE(runTask(repository->findPresenceForHier(7)));
  EXPECT_EQ(db->collection<Presence>().count(), 1u);

  // The given record's values, under today's id, dayId and createAt.
  Presence given{.id = 999,
                 .structureId = kStructureId,
                 .userAccountId = 7,
                 .dayId = 3,
                 .heureCumuleDuJour = 4.5,
                 .createAt = now.addSeconds(-5000)};
  // The given id 999, dayId 3 and createAt must all give way to those of today's record, while the
  // hours are taken over.
  const Presence copy = runTask(repository->updateOrCreatePresenceForDay(7, given));
  EXPECT_EQ(copy.id, first.id);
  EXPECT_EQ(copy.dayId, first.dayId);
  // The backend's copy (to the millisecond) may have replaced the local one.
  EXPECT_EQ(copy.createAt->millisecondsSinceEpoch(), first.createAt->millisecondsSinceEpoch());
  EXPECT_EQ(stored<Presence>(*first.id).heureCumuleDuJour, 4.5);
  // The values went into the existing record; none was added under the given id.
  EXPECT_FALSE(db->collection<Presence>().get(999));

  // Yesterday's record, found the next day.
  ScopedClock tomorrow(now.addSeconds(86'400));
  EXPECT_EQ(runTask(repository->findPresenceForHier(7))->id, first.id);
  waitIdle();
  // All these calls leave a single record on the backend too.
  EXPECT_EQ(backend.records("presences").size(), 1u);
}

TEST_F(PeopleRepositoriesTest, PresenceStampsAndListLimit) {
  auto repository = sharedRepository<PresenceRepository, PresenceRepositoryImpl>();
  Presence p{.structureId = 99, .userAccountId = 7, .dayId = 3};
  // An insert replaces the given structure 99 and dayId 3 with the current ones, in the caller's
  // record.
  runTask(repository->insertPresence(p));
  EXPECT_EQ(p.structureId, kStructureId);
  EXPECT_EQ(p.dayId, repository->getDayId());

  Presence kept{.id = 5,
                .structureId = kStructureId,
                .userAccountId = 7,
                .dayId = 3,
                .createAt = now.addSeconds(-60)};
  // An update keeps a dayId and createAt that are present; the bare record further down shows that
  // missing ones are filled in.
  runTask(repository->updatePresence(kept));
  EXPECT_EQ(stored<Presence>(5).dayId, 3);
  EXPECT_EQ(stored<Presence>(5).createAt, now.addSeconds(-60));
  Presence bare{.id = 6, .structureId = kStructureId, .userAccountId = 8};
  runTask(repository->updatePresence(bare));
  EXPECT_EQ(stored<Presence>(6).dayId, repository->getDayId());
  EXPECT_TRUE(stored<Presence>(6).createAt);

  // Pending pushes finish before the connection goes down, so they cannot interfere with the rows
  // stored next.
  waitIdle();
  probe->setConnected(false);
  // Ids 1001 to 1150 for account 9, which has no other records, with change times rising with the
  // id.
  for (std::int64_t i = 1; i <= 150; ++i) {
    store(Presence{.id = 1000 + i,
                   .structureId = kStructureId,
                   .userAccountId = 9,
                   .updateAt = now.addSeconds(i)});
  }
  // This deleted record and the next one, of another structure, have the latest change times, so
  // they would head the list if they were not filtered out.
  store(Presence{.id = 2000,
                 .structureId = kStructureId,
                 .userAccountId = 9,
                 .updateAt = now.addSeconds(500),
                 .deleteAt = now});
  store(
      Presence{.id = 2001, .structureId = 11, .userAccountId = 9, .updateAt = now.addSeconds(500)});
  const auto ids = peopleIdsOf(runTask(repository->findAllPresences(9)));
  // The list stops at 100 of the 150 records, latest change first: 1150 down to 1051.
  ASSERT_EQ(ids.size(), 100u);
  EXPECT_EQ(ids.front(), 1150);
  EXPECT_EQ(ids.back(), 1051);
}

TEST_F(PeopleRepositoriesTest, TasksOfACollaborator) {
  auto repository = sharedRepository<TacheRepository, TacheRepositoryImpl>();
  Tache mine{.structureId = kStructureId, .createAccountId = 42};
  // The creator given by the caller, 42, is replaced by the current user.
  runTask(repository->insertTache(mine));
  EXPECT_EQ(mine.createAccountId, kUserId);

  waitIdle();
  probe->setConnected(false);
  struct Row {
    std::int64_t id;
    std::int64_t structure;
    std::optional<std::int64_t> employe, creator;
    bool deleted;
  };
  // Row 1 is assigned to 7. Row 2 is assigned to 8 but created by kUserId. Row 3 has neither, 4 is
  // deleted, 5 belongs to another structure, and 6 has no accounts at all.
  for (const Row& r : {Row{1, kStructureId, 7, 3, false}, Row{2, kStructureId, 8, kUserId, false},
                       Row{3, kStructureId, 8, 3, false}, Row{4, kStructureId, 7, 3, true},
                       Row{5, 11, 7, kUserId, false}, Row{6, kStructureId, {}, {}, false}}) {
    Tache t{.id = r.id, .structureId = r.structure, .updateAt = now.addSeconds(r.id)};
    t.employeAccountId = r.employe;
    t.createAccountId = r.creator;
    if (r.deleted) t.deleteAt = now;
    store(t);
  }
  auto ids = peopleIdsOf(runTask(repository->findAllTacheByEmployeAccountId(7)));
  // The task inserted first was also created by kUserId; it is taken out so that only the rows
  // with known ids are compared.
  std::erase(ids, *mine.id);
  EXPECT_EQ(ids, (std::vector<std::int64_t>{2, 1}));
  // The inserted task and rows 1, 2, 3 and 6: this list ignores who a task is for.
  EXPECT_EQ(runTask(repository->findAllTaches()).size(), 5u);
}

TEST_F(PeopleRepositoriesTest, UnseenNotificationsOfARecipient) {
  auto repository =
      sharedRepository<NotificationMessageRepository, NotificationMessageRepositoryImpl>();
  // Already seen, so the list for recipient 7 must leave it out although recipient and structure
  // match.
  NotificationMessage read{.id = 9, .structureId = kStructureId, .userId = 7, .see = true};
  runTask(repository->updateNotificationMessage(read));
  EXPECT_EQ(stored<NotificationMessage>(9).createAt, now);  // set when empty
  waitIdle();
  probe->setConnected(false);
  store(NotificationMessage{.id = 1, .structureId = kStructureId, .userId = 7, .see = false});
  store(NotificationMessage{.id = 2, .structureId = kStructureId, .userId = 8, .see = false});
  store(NotificationMessage{.id = 3, .structureId = 11, .userId = 7, .see = false});
  // Only 1 is left: 2 has another recipient and 3 another structure.
  EXPECT_EQ(peopleIdsOf(runTask(repository->findAllNotificationMessageByUserId(7))),
            (std::vector<std::int64_t>{1}));
}

TEST_F(PeopleRepositoriesTest, AnEditedNoteKeepsItsCreationDate) {
  auto repository = sharedRepository<NotesRepository, NotesRepositoryImpl>();
  Notes note{.structureId = kStructureId, .note = "Relancer"};
  runTask(repository->insertNotes(note));
  // insertNotes() stamps the caller's record, so the date can be read from it straight away.
  const DateTime created = *note.createAt;

  ScopedClock later(now.addSeconds(3600));
  // Has the stored note's id but no createAt. For a known id, insertNotes() acts as an update and
  // takes the creation date from the stored note; only updateAt moves on.
  Notes edit{.id = note.id, .structureId = kStructureId, .note = "Relancer mardi"};
  runTask(repository->insertNotes(edit));
  EXPECT_EQ(stored<Notes>(*note.id).createAt, created);
  EXPECT_EQ(stored<Notes>(*note.id).updateAt, now.addSeconds(3600));
  // Without an id this is a new note, so its creation date is the later clock's.
  Notes fresh{.structureId = kStructureId, .note = "Nouvelle"};
  runTask(repository->insertNotes(fresh));
  EXPECT_EQ(fresh.createAt, now.addSeconds(3600));

  // The deleted note no longer appears in the list, which leaves the fresh one.
  EXPECT_TRUE(runTask(repository->deleteNotes(note)));
  EXPECT_EQ(peopleIdsOf(runTask(repository->findAllNotes())), (std::vector<std::int64_t>{*fresh.id}));
}

}  // namespace
}  // namespace zelvora
