/*
 * Turns a CalendarDataSource into the local days and minutes that the layout works with, and holds
 * the date arithmetic behind paging. Model::read is the one place that touches the source. stepped
 * moves the display date by a page and visibleDays gives the days around it, so the two must agree
 * on how long a page is. Weeks run from Sunday to Saturday.
 */
#include "presentation/gestion_taches/calendar/calendar_model.h"

#include <algorithm>
#include <unordered_set>

namespace zelvora::calendar {

QDate dayOf(const DateTime& at) {
  const DateTimeFields f = at.toLocal().fields();
  return QDate(f.year, f.month, f.day);
}

DateTime startOfDay(const QDate& day, int minute) {
  return DateTime::local(day.year(), day.month(), day.day(), minute / 60, minute % 60);
}

// Qt numbers Monday 1 to Sunday 7, so % 7 turns Sunday into 0: a Wednesday goes back 3 days, a
// Sunday stays.
QDate weekStart(const QDate& day) { return day.addDays(-(day.dayOfWeek() % 7)); }

int weekNumber(const QDate& day) { return weekStart(day).addDays(1).weekNumber(); }

Model Model::read(const CalendarDataSource* source) {
  Model m;
  if (!source) return m;
  const int count = source->appointmentCount();
  // A negative count must not reach the cast, where it would become a huge size.
  m.entries.reserve(static_cast<std::size_t>(std::max(0, count)));
  for (int i = 0; i < count; ++i) {
    Entry e;
    e.index = i;
    e.subject = source->subject(i);
    const DateTime start = source->startTime(i);
    DateTime end = source->endTime(i);
    if (end.isBefore(start)) end = start;
    e.startUs = start.microsecondsSinceEpoch();
    e.endUs = end.microsecondsSinceEpoch();
    const DateTimeFields s = start.toLocal().fields();
    e.startDay = QDate(s.year, s.month, s.day);
    e.startMinute = s.hour * 60 + s.minute;
    const DateTimeFields f = end.toLocal().fields();
    e.endDay = QDate(f.year, f.month, f.day);
    e.endMinute = f.hour * 60 + f.minute;
    // 22:00 to 00:00 becomes the start day at minute 1440, so the next day gets no empty piece.
    // The day test keeps an appointment of under a second at midnight from ending before its start
    // day.
    if (e.endUs > e.startUs && e.endMinute == 0 && f.second == 0 && e.endDay > e.startDay) {
      e.endDay = e.endDay.addDays(-1);
      e.endMinute = 1440;
    }
    e.allDay = source->isAllDay(i);
    e.color = source->color(i);
    e.resourceIds = source->resourceIds(i);
    m.entries.push_back(std::move(e));
  }
  std::unordered_set<std::int64_t> seen;
  for (const CalendarResource& r : source->resources()) {
    if (seen.insert(r.id).second) m.resources.push_back(r);
  }
  return m;
}

DayRange visibleDays(CalendarViewKind view, const QDate& display) {
  const QDate sunday = weekStart(display);
  switch (view) {
    case CalendarViewKind::Day:
    case CalendarViewKind::TimelineDay:
      return {display, display};
    case CalendarViewKind::Week:
    case CalendarViewKind::TimelineWeek:
      return {sunday, sunday.addDays(6)};
    case CalendarViewKind::WorkWeek:
    case CalendarViewKind::TimelineWorkWeek:
      // A Sunday display date gives the Monday to Friday after it, so the range need not hold
      // `display`.
      return {sunday.addDays(1), sunday.addDays(5)};
    case CalendarViewKind::Month:
      // Five whole weeks from the week of `display`, wherever the month begins.
      return {sunday, sunday.addDays(5 * 7 - 1)};
    case CalendarViewKind::TimelineMonth: {
      const QDate first(display.year(), display.month(), 1);
      return {first, first.addDays(first.daysInMonth() - 1)};
    }
    case CalendarViewKind::Schedule:
      return {display, display};
  }
  return {display, display};
}

QDate stepped(CalendarViewKind view, const QDate& display, int steps) {
  switch (view) {
    case CalendarViewKind::Day:
    case CalendarViewKind::TimelineDay:
      return display.addDays(steps);
    case CalendarViewKind::Week:
    case CalendarViewKind::WorkWeek:
    case CalendarViewKind::TimelineWeek:
    case CalendarViewKind::TimelineWorkWeek:
      return display.addDays(7 * steps);
    case CalendarViewKind::Month:
      // The same 35 days as visibleDays shows, so pages neither overlap nor skip a week.
      return display.addDays(5 * 7 * steps);
    case CalendarViewKind::TimelineMonth:
      // addMonths shortens the day where needed: one step from 31 January gives the last day of
      // February.
      return display.addMonths(steps);
    case CalendarViewKind::Schedule:
      return display;
  }
  return display;
}

bool isTimeline(CalendarViewKind view) {
  return view == CalendarViewKind::TimelineDay || view == CalendarViewKind::TimelineWeek ||
         view == CalendarViewKind::TimelineWorkWeek || view == CalendarViewKind::TimelineMonth;
}

bool isDayColumns(CalendarViewKind view) {
  return view == CalendarViewKind::Day || view == CalendarViewKind::Week ||
         view == CalendarViewKind::WorkWeek;
}

}  // namespace zelvora::calendar
