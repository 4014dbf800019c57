/*
 * Derives the attendance figures from day records: the state to signal, the hours between two
 * instants and the month's total. The helpers work only on their arguments, while presenceOfDay
 * fetches the records from the service and combines them.
 */
#include "presentation/gestion_presences/presence_day.h"

#include <set>

#include "core/clock.h"
#include "core/log.h"
#include "domain/providers/presence_repository_impl.h"
#include "infrastructure/dal/services/presence_services.h"

namespace zelvora {

namespace {

// Gives 0 to 1439 and drops the seconds: 08:30:59 local time becomes 510.
int minuteOfDay(const DateTime& at) {
  const DateTimeFields f = at.toLocal().fields();
  return f.hour * 60 + f.minute;
}

}  // namespace

CheckState getCheckState(const Presence& today, const UserAccount& user, const DateTime& now) {
  // A missing planned start becomes now, so the arrival is signalled at once.
  const int start = minuteOfDay(user.checkInAt.value_or(now));
  const int end = minuteOfDay(user.checkOutAt.value_or(now));
  const int at = minuteOfDay(now);
  logLine("getCheckState start " + std::to_string(start) + " end " + std::to_string(end) +
          " now " + std::to_string(at));
  if (!today.checkInAt) return at >= start ? CheckState::arrival : CheckState::none;
  // Without a planned end, at work until the check-out.
  if (!today.checkOutAt) {
    // With a planned end of 17:00, minute 1019 still counts as at work and minute 1020 does not.
    return !user.checkOutAt || at < end ? CheckState::atWork : CheckState::none;
  }
  return CheckState::none;
}

double dayHours(const DateTime& start, const DateTime& end) {
  const std::int64_t minutes =
      (end.microsecondsSinceEpoch() - start.microsecondsSinceEpoch()) / 60'000'000;
  return static_cast<double>(minutes) / 60.0;
}

std::int64_t monthStartDayId(const DateTime& at) {
  const DateTimeFields f = at.toUtc().fields();
  return PresenceRepositoryImpl::dayNumber(DateTime::utc(f.year, f.month, 1));
}

double monthHoursBefore(const std::vector<Presence>& records, std::int64_t monthStart,
                        std::int64_t dayId) {
  std::set<std::int64_t> counted;
  double hours = 0;
  for (const Presence& p : records) {
    if (!p.dayId || *p.dayId < monthStart || *p.dayId >= dayId || p.deleteAt) continue;
    // insert reports false for a day already counted. Testing after the filter above matters: a
    // deleted record does not use up its day.
    if (!counted.insert(*p.dayId).second) continue;
    hours += p.heureCumuleDuJour.value_or(0);
  }
  return hours;
}

QCoro::Task<PresenceOfDay> presenceOfDay(PresenceServices& services, std::int64_t userId) {
  PresenceOfDay out;
  out.today = co_await services.findPresenceForDay(userId);
  const std::vector<Presence> records = co_await services.findAllPresences(userId);
  const std::int64_t day = out.today.dayId.value_or(0);
  // The listed records stop before today, whose hours come from its own record, so today is not
  // counted twice.
  out.monthHours = monthHoursBefore(records, monthStartDayId(Clock::now()), day) +
                   out.today.heureCumuleDuJour.value_or(0);
  co_return out;
}

}  // namespace zelvora
