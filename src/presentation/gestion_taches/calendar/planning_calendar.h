#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/date_time.h"

namespace zelvora {

// The nine views, in the order the header's view switcher offers them.
enum class CalendarViewKind {
  Day,
  Week,
  WorkWeek,
  Month,
  TimelineDay,
  TimelineWeek,
  TimelineWorkWeek,
  TimelineMonth,
  Schedule,
};

// A row of the timeline views. `image` is a URL or an asset path.
struct CalendarResource {
  QString displayName;
  std::int64_t id = 0;
  QColor color;
  QString image;
};

// What the calendar reads of its appointments and resources. The source owns
// the data; the calendar only reads it, and re-reads it on reload().
class CalendarDataSource {
 public:
  virtual ~CalendarDataSource() = default;
  virtual int appointmentCount() const = 0;
  virtual QString subject(int index) const = 0;
  virtual DateTime startTime(int index) const = 0;
  virtual DateTime endTime(int index) const = 0;
  virtual bool isAllDay(int index) const = 0;
  virtual QColor color(int index) const = 0;
  virtual QString notes(int index) const = 0;
  virtual std::vector<std::int64_t> resourceIds(int index) const = 0;
  virtual const std::vector<CalendarResource>& resources() const = 0;
};

// Any tap or long press the calendar reports. `date` is empty when the tap
// carries no date (a header, an empty area); `appointment` is the tapped
// appointment's index, -1 for none.
struct CalendarTap {
  std::optional<DateTime> date;
  int appointment = -1;
  std::optional<std::int64_t> resourceId;
};

// The planning's calendar: a header (arrows, date with a date picker, today,
// week number, view switcher) above the current view. Drawn with QPainter.
class PlanningCalendar : public QWidget {
  Q_OBJECT
 public:
  explicit PlanningCalendar(QWidget* parent = nullptr);
  ~PlanningCalendar() override;

  // Not owned; must outlive the calendar or be replaced before it goes.
  void setDataSource(const CalendarDataSource* source);
  // Re-reads the data source.
  void reload();

  void setView(CalendarViewKind view);
  CalendarViewKind view() const;
  void setDisplayDate(DateTime date);
  DateTime displayDate() const;
  void setSelectedDate(std::optional<DateTime> date);
  std::optional<DateTime> selectedDate() const;
  // Dates outside the range cannot be reached by navigation.
  void setNavigableRange(DateTime min, DateTime max);
  // Today's date and the selected cell's outline.
  void setAccentColor(QColor color);

 signals:
  void tapped(const zelvora::CalendarTap& tap);
  void viewChanged(zelvora::CalendarViewKind view);
  void displayDateChanged(zelvora::DateTime date);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace zelvora
