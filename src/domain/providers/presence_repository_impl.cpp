/*
 * Keeps attendance records by user, structure and UTC day number. Readings pull first, except the
 * stored one, then look up the newest record of the day; today's is created when missing,
 * yesterday's is not. An update of the day reuses the identity of today's record, so the
 * collaborator keeps one record per day.
 */
#include "domain/providers/presence_repository_impl.h"

namespace zelvora {

namespace {
constexpr std::int64_t kMillisecondsPerDay = 86'400'000;
constexpr std::size_t kPresenceListLimit = 100;
}  // namespace

std::int64_t PresenceRepositoryImpl::dayNumber(const DateTime& at) {
  // 86,399,999 ms gives day 0 and 86,400,000 ms gives day 1.
  return at.millisecondsSinceEpoch() / kMillisecondsPerDay;
}

std::int64_t PresenceRepositoryImpl::getDayId() { return dayNumber(Clock::now()); }

std::int64_t PresenceRepositoryImpl::getLastDayId() {
  // Days here are exactly 86,400 seconds long, so going back that far lands on the previous day
  // number.
  return dayNumber(Clock::now().addSeconds(-86'400));
}

QCoro::Task<std::int64_t> PresenceRepositoryImpl::insert(Presence& presence) {
  // The stamp runs after the common fields are set and before storing. It reads the current
  // structure without a check, so one must be set.
  co_return insertRecord(presence, [this](Presence& p) {
    p.dayId = getDayId();
    p.structureId = SessionState::shared()->currentStructure->id;
  });
}

QCoro::Task<std::int64_t> PresenceRepositoryImpl::update(Presence& presence) {
  if (!presence.createAt) presence.createAt = Clock::now();
  // Only a missing day is filled, so editing an older record leaves it on its own day.
  if (!presence.dayId) presence.dayId = getDayId();
  co_return updateRecord(presence);
}

// Several records can exist for one day, for instance from two devices; the latest change is then
// the one returned.
std::optional<Presence> PresenceRepositoryImpl::recordOfDay(std::int64_t userAccountId,
                                                            std::int64_t dayId) const {
  return query()
      .deleteAtIsNull()
      .structureIdEqualTo(SessionState::shared()->currentStructure->id)
      .userAccountIdEqualTo(userAccountId)
      .dayIdEqualTo(dayId)
      .sortByUpdateAtDesc()
      .findFirst();
}

Presence PresenceRepositoryImpl::todayOrCreate(std::int64_t userAccountId) {
  if (auto today = recordOfDay(userAccountId, getDayId())) return *today;
  Presence fresh;
  fresh.userAccountId = userAccountId;
  const std::int64_t id = insertRecord(fresh, [this](Presence& p) {
    p.dayId = getDayId();
    p.structureId = SessionState::shared()->currentStructure->id;
  });
  // Read back by id, so the caller gets the record as stored; an empty one stands in if it is not
  // found.
  return database->collection<Presence>().get(id).value_or(Presence{});
}

QCoro::Task<Presence> PresenceRepositoryImpl::findPresenceForDay(std::int64_t userAccountId,
                                                                 Reading reading) {
  // Pulling before the lookup lets a record made on another device be found instead of a second
  // one being created.
  co_await pull(reading);
  co_return todayOrCreate(userAccountId);
}

std::optional<Presence> PresenceRepositoryImpl::storedPresenceForDay(
    std::int64_t userAccountId) {
  return recordOfDay(userAccountId, getDayId());
}

QCoro::Task<std::optional<Presence>> PresenceRepositoryImpl::findPresenceForHier(
    std::int64_t userAccountId) {
  co_await syncRecord(0);
  co_return recordOfDay(userAccountId, getLastDayId());
}

QCoro::Task<Presence> PresenceRepositoryImpl::updateOrCreatePresenceForDay(
    std::int64_t userAccountId, Presence presence) {
  co_await syncRecord(0);
  const Presence today = todayOrCreate(userAccountId);
  // Taking over today's id makes the update land on that record rather than add one; its day and
  // creation date replace whatever the caller passed.
  presence.id = today.id;
  presence.dayId = today.dayId;
  presence.createAt = today.createAt;
  co_await updatePresence(presence);
  co_return presence;
}

QCoro::Task<std::vector<Presence>> PresenceRepositoryImpl::findAllPresences(
    std::int64_t userAccountId) {
  co_await syncRecord(0);
  co_return query()
      .deleteAtIsNull()
      .structureIdEqualTo(SessionState::shared()->currentStructure->id)
      .userAccountIdEqualTo(userAccountId)
      .sortByUpdateAtDesc()
      .limit(kPresenceListLimit)
      .findAll();
}

}  // namespace zelvora
