#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "core/date_time.h"

namespace zelvora {

// One entry of the period drop-downs (dashboard, expenses, cash desk,
// invoices): figures and lists cover the records created from the start of
// the period up to now.
struct Period {
  int id;
  std::string_view label;
};

// The five periods, in the order the drop-downs show them.
inline constexpr std::array<Period, 5> kPeriods{{
    {0, "Aujourdhui"},
    {1, "Cette semaine jusqu'ici"},
    {2, "Ce mois jusqu'ici"},
    {3, "Cette annee jusqu'ici"},
    {4, "Depuis le debut"},
}};

// A period's bounds in local time, both included; start <= end.
struct PeriodRange {
  DateTime start;
  DateTime end;
};

// The start of period `id` for the local date-time `now`: midnight today (0),
// midnight on Monday of this week (1), the 1st of the month (2), 1 January
// (3), or `now` with its year set to 0 (4, before every record). An unknown
// id gives the start of period 4.
DateTime periodStart(int id, DateTime now);

// (start of `id`, now), with now read once from the clock.
PeriodRange periodRange(int id);

// Whether a record created at `createAt` (none: the epoch) falls in period `id`
// as it stands now: what the period's lists keep when the store reports it.
bool createdInPeriod(const std::optional<DateTime>& createAt, int id);

}  // namespace zelvora
