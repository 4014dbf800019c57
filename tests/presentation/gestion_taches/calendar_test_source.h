/*
 * Feeds a calendar from two public vectors that a test fills directly. Each query reads them on
 * the spot, so an appointment's index in list is its identity and later changes show at the next
 * query.
 */
#pragma once

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

#include "core/clock.h"
#include "presentation/gestion_taches/calendar/planning_calendar.h"

namespace zelvora::test {

// A small data source for the calendar's tests: a missing start is now, a
// missing end is the start (or now).
struct CalendarAppointment {
  QString subject;
  std::optional<DateTime> start;
  std::optional<DateTime> end;
  std::int64_t resource = 0;
  bool allDay = false;
  QColor color = QColor(0x1E, 0x88, 0xE5);
};

class CalendarTestSource final : public CalendarDataSource {
 public:
  int appointmentCount() const override { return static_cast<int>(list.size()); }
  QString subject(int i) const override { return at(i).subject; }
  // The clock is asked at each call, so an undated task moves with it.
  DateTime startTime(int i) const override { return at(i).start.value_or(Clock::now()); }
  DateTime endTime(int i) const override {
    return at(i).end ? *at(i).end : at(i).start.value_or(Clock::now());
  }
  bool isAllDay(int i) const override { return at(i).allDay; }
  QColor color(int i) const override { return at(i).color; }
  QString notes(int) const override { return {}; }
  // Gives exactly one id, 0 when the test set none.
  std::vector<std::int64_t> resourceIds(int i) const override { return {at(i).resource}; }
  const std::vector<CalendarResource>& resources() const override { return people; }

  std::vector<CalendarAppointment> list;
  std::vector<CalendarResource> people;

 private:
  // Unchecked: i must lie between 0 and appointmentCount() - 1.
  const CalendarAppointment& at(int i) const { return list[static_cast<std::size_t>(i)]; }
};

}  // namespace zelvora::test
