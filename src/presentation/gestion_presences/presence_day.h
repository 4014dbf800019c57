#pragma once

#include <QCoroTask>
#include <cstdint>
#include <vector>

#include "core/date_time.h"
#include "domain/models/presence.h"
#include "domain/models/user_account.h"

namespace zelvora {

class PresenceServices;

// What the attendance control signals.
enum class CheckState {
  none = 0,     // nothing to signal
  arrival = 1,  // no check-in today and the planned start has come (red dot)
  atWork = 2,   // checked in, not out, before the planned end if any (green dot)
};

// The check state of today's record for `user` at `now`: the planned start
// and end are the user's checkInAt and checkOutAt (now when empty), compared
// by hour and minute of the local day.
CheckState getCheckState(const Presence& today, const UserAccount& user, const DateTime& now);

// Hours worked between two instants: the whole minutes between them
// (truncated), in hours. 08:00:00 to 16:29:59 gives 509 minutes, 8.48333 h.
double dayHours(const DateTime& start, const DateTime& end);

// The day number of the first day of the month of `at`'s day; day numbers
// count UTC days, so the month is the UTC one too.
std::int64_t monthStartDayId(const DateTime& at);

// The month's hours before the day `dayId`: the day hours of the records of
// the days from `monthStart` up to the day before, one record a day (the
// first one listed). A day without a record adds nothing and resets nothing.
double monthHoursBefore(const std::vector<Presence>& records, std::int64_t monthStart,
                        std::int64_t dayId);

// Today's attendance record of a user in the current structure (created when
// missing), with the hours of the month summed from the month's day records.
struct PresenceOfDay {
  Presence today;
  double monthHours = 0;  // the days before today plus today's day hours
};
QCoro::Task<PresenceOfDay> presenceOfDay(PresenceServices& services, std::int64_t userId);

}  // namespace zelvora
