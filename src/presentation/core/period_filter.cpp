/*
 * Works out where a period starts and whether a record falls in it, with calendar days counted in
 * local time.
 */
#include "presentation/core/period_filter.h"

#include "core/clock.h"

namespace zelvora {

DateTime periodStart(int id, DateTime now) {
  const DateTime local = now.toLocal();
  const DateTimeFields f = local.fields();
  switch (id) {
    case 0:
      return DateTime::local(f.year, f.month, f.day);
    case 1:
      // Days out of range carry over into the previous month or year.
      return DateTime::local(f.year, f.month, f.day - (f.weekday - 1));
    case 2:
      return DateTime::local(f.year, f.month, 1);
    case 3:
      return DateTime::local(f.year, 1, 1);
    default:
      return DateTime::local(0, f.month, f.day, f.hour, f.minute, f.second, f.millisecond,
                             f.microsecond);
  }
}

PeriodRange periodRange(int id) {
  const DateTime now = Clock::now().toLocal();
  return {periodStart(id, now), now};
}

bool createdInPeriod(const std::optional<DateTime>& createAt, int id) {
  const DateTime end = Clock::now();
  // A record without a date counts as instant 0, so in practice only the period reaching back to
  // year 0 keeps it. Both bounds are included and come from one clock reading.
  const std::int64_t at = createAt ? createAt->microsecondsSinceEpoch() : 0;
  return at >= periodStart(id, end).microsecondsSinceEpoch() && at <= end.microsecondsSinceEpoch();
}

}  // namespace zelvora
