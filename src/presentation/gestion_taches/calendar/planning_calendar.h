#pragma once

#include <QColor>
#include <QDate>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/date_time.h"

class QDialog;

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
// Weeks start on Sunday; Saturday and Sunday are shaded as non-working days.
// A tap on a slot or cell selects it; a tap on the date beside the tasks of
// the month's agenda or the schedule opens that date in the day view.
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

  // The header's actions: a page back or on (within the navigable range),
  // today, the date picker (its OK moves the display date), the list of views.
  void showPrevious();
  void showNext();
  void showToday();
  bool canShowPrevious() const;
  bool canShowNext() const;
  QDialog* openDatePicker();
  void openViewSwitcher();

  // The first and last day the view shows (the schedule: the days it lists).
  QDate firstVisibleDay() const;
  QDate lastVisibleDay() const;

  // Where things show in drawingArea(), scrolled into sight first: an
  // appointment, the slot or cell holding a date (in a resource's row on the
  // timelines), the date beside the tasks of the month's agenda or the schedule.
  QWidget* drawingArea() const;
  std::optional<QPoint> revealAppointment(int index);
  std::optional<QPoint> revealDate(DateTime at, std::optional<std::int64_t> resourceId = {});
  std::optional<QPoint> revealDayOpener(QDate day);

 signals:
  void tapped(const zelvora::CalendarTap& tap);
  void viewChanged(zelvora::CalendarViewKind view);
  void displayDateChanged(zelvora::DateTime date);

 private:
  // Lays the view out again; `toDisplay` scrolls to the display date.
  void refresh(bool toDisplay);

  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace zelvora
