#pragma once

#include <QColor>
#include <QDate>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "core/date_time.h"
#include "presentation/gestion_taches/calendar/planning_calendar.h"

namespace zelvora::calendar {

// One appointment as the calendar draws it, read once from the data source.
// Days and minutes are local. An appointment whose end is not after its start
// lasts no time; one ending at midnight ends on the day before, at minute 1440.
struct Entry {
  int index = 0;
  QString subject;
  std::int64_t startUs = 0;
  std::int64_t endUs = 0;
  QDate startDay;
  QDate endDay;
  int startMinute = 0;  // 0..1439
  int endMinute = 0;    // 0..1440
  bool allDay = false;
  QColor color;
  std::vector<std::int64_t> resourceIds;

  bool lastsNoTime() const { return endUs <= startUs; }
  // Shown in the all-day band of the day views (all day, or over a day long).
  bool spansDays() const { return allDay || endUs - startUs >= 86'400'000'000LL; }
};

// What the calendar read of its data source: the appointments in source order
// and one resource per distinct id (the first one given for it).
struct Model {
  std::vector<Entry> entries;
  std::vector<CalendarResource> resources;

  static Model read(const CalendarDataSource* source);
};

// Local calendar helpers.
QDate dayOf(const DateTime& at);
DateTime startOfDay(const QDate& day, int minute = 0);
// The Sunday on or before `day`.
QDate weekStart(const QDate& day);
// The number of the Sunday-to-Saturday week holding `day`: the ISO number of
// its Monday.
int weekNumber(const QDate& day);

// The first and last day a view shows around `display`.
struct DayRange {
  QDate first;
  QDate last;
  bool contains(const QDate& d) const { return d >= first && d <= last; }
};
DayRange visibleDays(CalendarViewKind view, const QDate& display);
// `display` moved one page forward (steps > 0) or back; the schedule view has
// no pages and gives `display` back.
QDate stepped(CalendarViewKind view, const QDate& display, int steps);
bool isTimeline(CalendarViewKind view);
bool isDayColumns(CalendarViewKind view);

}  // namespace zelvora::calendar
