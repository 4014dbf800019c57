/*
 * Drives the real calendar widget with mouse clicks and checks what it shows and reports. open()
 * builds it on the fixture's source and records each tapped signal in taps. The reveal methods
 * give a point in the drawing area, click() presses there, and the test reads back the recorded
 * tap, so taps is cleared before a click whose report is counted. The clock stands still at
 * Tuesday 15 December 2026, 10:30 in Paris, which is why the expected dates are constants.
 */
#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <vector>

#include "core/clock.h"
#include "presentation/core/date_picker_dialog.h"
#include "presentation/gestion_taches/calendar/planning_calendar.h"
#include "presentation/gestion_taches/calendar_test_source.h"
#include "support/tz.h"
#include "support/widget_test.h"

namespace zelvora {
namespace {

using V = CalendarViewKind;

// Converts to local time before taking the day: 23:30 UTC in December is already the next day in
// Paris.
QDate dayOf(const DateTime& at) {
  const DateTimeFields f = at.toLocal().fields();
  return QDate(f.year, f.month, f.day);
}

class PlanningCalendarTest : public test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    source.people = {{"Awa", 7, QColor(0x2E, 0x7D, 0x32), "assets/logo.svg"},
                     {"Awa", 7, QColor(0x2E, 0x7D, 0x32), "assets/logo.svg"},
                     {"Bruno", 8, QColor(0xC6, 0x28, 0x28), ""},
                     {"", 0, QColor(0x66, 0x66, 0x66), ""}};
    // Tests name these by index, 0 to 3; the reload test counts on 4 being the next one free.
    source.list = {
        {"Pose carrelage", DateTime::local(2026, 12, 15, 9), DateTime::local(2026, 12, 15, 11), 7},
        {"Livraison", DateTime::local(2026, 12, 16, 14), std::nullopt, 8},  // no end
        {"Inventaire", std::nullopt, std::nullopt, 0},                       // no dates
        {"Chantier Akwa", DateTime::local(2026, 12, 17, 8), DateTime::local(2026, 12, 19, 18), 7},
    };
  }

  // The calendar as the planning opens it: the week view on now, a year
  // either way.
  PlanningCalendar* open(QSize size = QSize(851, 650)) {
    // No view is set here: the week view is the widget's own default.
    auto* c = new PlanningCalendar();
    c->setDataSource(&source);
    c->setNavigableRange(Clock::now().addSeconds(-365LL * 86400), Clock::now().addSeconds(365LL * 86400));
    c->setDisplayDate(Clock::now());
    c->setSelectedDate(Clock::now());
    // The calendar is also the context object, so the connection ends with it.
    QObject::connect(c, &PlanningCalendar::tapped, c,
                     [this](const CalendarTap& tap) { taps.push_back(tap); });
    place(c, size);
    test::settle();
    return c;
  }

  // A missing part is reported by name, but null is still returned, because a fatal assertion
  // cannot be used in a function that returns a value. A wrong name therefore fails here first and
  // then breaks the caller that uses the pointer.
  template <class W>
  W* part(PlanningCalendar* c, const char* name) {
    auto* w = c->findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }

  // Goes through the switcher as a user does: the first click opens the choices, the second picks
  // one. The key completes the button's object name, so "workWeek" looks for
  // calendarView_workWeek.
  void chooseView(PlanningCalendar* c, const char* key) {
    QTest::mouseClick(part<QToolButton>(c, "calendarViews"), Qt::LeftButton);
    test::settle();
    // Searched from the window, not from the calendar, and only after settling, once the choices
    // are open.
    auto* entry = window->findChild<QPushButton*>(QStringLiteral("calendarView_") + key);
    ASSERT_NE(entry, nullptr) << key;
    QTest::mouseClick(entry, Qt::LeftButton);
    test::settle();
  }

  // Takes the optional as the reveal methods return it, so a place that cannot be shown fails
  // here. That failure leaves only this helper; the callers' own checks on taps or on the view
  // then catch the missing click.
  void click(PlanningCalendar* c, std::optional<QPoint> at) {
    ASSERT_TRUE(at.has_value());
    QTest::mouseClick(c->drawingArea(), Qt::LeftButton, {}, *at);
    test::settle();
  }

  // Declared before the clock, so that 10:30 is read in this zone.
  test::ScopedTz tz{"Europe/Paris"};
  ScopedClock clock{DateTime::local(2026, 12, 15, 10, 30)};  // a Tuesday
  test::CalendarTestSource source;
  std::vector<CalendarTap> taps;
};

TEST_F(PlanningCalendarTest, TheSwitcherOffersEachViewAndTheArrowsPageThroughIt) {
  // nextFirst is the first visible day after one click on the next arrow.
  struct Case {
    V view;
    const char* key;
    QDate first, last, nextFirst;
    bool weekNumber;
  };
  // Weeks start on Sunday, so the 15th lies in 13 to 19 December. The work week keeps Monday to
  // Friday, and its next page jumps from the 18th to the 21st. The month view shows five whole
  // weeks from the week of the display date, 19 days of December and 16 of January, while the
  // timeline month keeps to the calendar month.
  const std::vector<Case> cases = {
      {V::Day, "day", {2026, 12, 15}, {2026, 12, 15}, {2026, 12, 16}, true},
      {V::Week, "week", {2026, 12, 13}, {2026, 12, 19}, {2026, 12, 20}, false},
      {V::WorkWeek, "workWeek", {2026, 12, 14}, {2026, 12, 18}, {2026, 12, 21}, false},
      {V::Month, "month", {2026, 12, 13}, {2027, 1, 16}, {2027, 1, 17}, false},
      {V::TimelineDay, "timelineDay", {2026, 12, 15}, {2026, 12, 15}, {2026, 12, 16}, true},
      {V::TimelineWeek, "timelineWeek", {2026, 12, 13}, {2026, 12, 19}, {2026, 12, 20}, true},
      {V::TimelineWorkWeek, "timelineWorkWeek", {2026, 12, 14}, {2026, 12, 18}, {2026, 12, 21},
       true},
      {V::TimelineMonth, "timelineMonth", {2026, 12, 1}, {2026, 12, 31}, {2027, 1, 1}, true},
  };
  PlanningCalendar* c = open();
  EXPECT_EQ(c->view(), V::Week);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.key);
    // Each case starts from now, whatever date the paging of the case before left.
    c->setDisplayDate(Clock::now());
    chooseView(c, k.key);
    EXPECT_EQ(c->view(), k.view);
    EXPECT_EQ(c->firstVisibleDay(), k.first);
    EXPECT_EQ(c->lastVisibleDay(), k.last);
    auto* week = part<QLabel>(c, "calendarWeekNumber");
    EXPECT_EQ(week->isVisible(), k.weekNumber);
    if (k.weekNumber) {
      // 14 to 20 December 2026 is ISO week 51.
      EXPECT_EQ(week->text(), "Sem. 51");
    }
    auto* next = part<QToolButton>(c, "calendarNext");
    ASSERT_TRUE(next->isVisible());
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(c->firstVisibleDay(), k.nextFirst);
    // One page on and one page back must land on the same first day, also where pages differ in
    // length or skip a weekend.
    QTest::mouseClick(part<QToolButton>(c, "calendarPrevious"), Qt::LeftButton);
    EXPECT_EQ(c->firstVisibleDay(), k.first);
  }

  // The schedule has no pages: it lists the navigable range.
  chooseView(c, "schedule");
  EXPECT_EQ(c->view(), V::Schedule);
  EXPECT_FALSE(part<QToolButton>(c, "calendarNext")->isVisible());
  EXPECT_FALSE(part<QToolButton>(c, "calendarPrevious")->isVisible());
  EXPECT_FALSE(part<QLabel>(c, "calendarWeekNumber")->isVisible());
  EXPECT_EQ(c->firstVisibleDay(), QDate(2025, 12, 15));
  EXPECT_EQ(c->lastVisibleDay(), QDate(2027, 12, 15));
}

TEST_F(PlanningCalendarTest, NavigationStaysWithinTheRange) {
  PlanningCalendar* c = open();
  const DateTime min = Clock::now().addSeconds(-365LL * 86400);
  const DateTime max = Clock::now().addSeconds(365LL * 86400);
  auto* next = part<QToolButton>(c, "calendarNext");
  auto* previous = part<QToolButton>(c, "calendarPrevious");

  // Paging on stops at the page holding the last day.
  for (V view : {V::Day, V::Week, V::Month, V::TimelineMonth}) {
    SCOPED_TRACE(static_cast<int>(view));
    c->setView(view);
    c->setDisplayDate(Clock::now());
    int pages = 0;
    // The arrow goes disabled at the end of the range, which ends the loop. The day view needs 365
    // clicks to get there, so the cap of 400 is reached only if the arrow never stops.
    while (next->isEnabled() && pages < 400) {
      QTest::mouseClick(next, Qt::LeftButton);
      ++pages;
    }
    EXPECT_LT(pages, 400);
    EXPECT_FALSE(c->displayDate().isAfter(max));
    // The last page may run past the range, but it has to contain its last day.
    EXPECT_LE(c->firstVisibleDay(), dayOf(max));
    EXPECT_GE(c->lastVisibleDay(), dayOf(max));
    const DateTime before = c->displayDate();
    // Calls the method directly, since a click on a disabled button would prove nothing about it.
    c->showNext();
    EXPECT_EQ(c->displayDate(), before);

    // And back to the page holding the first day.
    pages = 0;
    // From one end to the other is 730 days in the day view, hence the higher cap.
    while (previous->isEnabled() && pages < 800) {
      QTest::mouseClick(previous, Qt::LeftButton);
      ++pages;
    }
    EXPECT_FALSE(c->displayDate().isBefore(min));
    EXPECT_LE(c->firstVisibleDay(), dayOf(min));
    EXPECT_GE(c->lastVisibleDay(), dayOf(min));
  }

  // A date set from outside is brought into the range; today comes back.
  c->setView(V::Day);
  c->setDisplayDate(Clock::now().addSeconds(500LL * 86400));
  // 500 days exceed the 365 allowed, and the result is the limit itself, time of day included.
  EXPECT_EQ(c->displayDate(), max);
  c->setDisplayDate(DateTime::local(2020, 1, 1));
  EXPECT_EQ(c->displayDate(), min);
  QTest::mouseClick(part<QToolButton>(c, "calendarToday"), Qt::LeftButton);
  // Today means the present instant, 10:30, not midnight.
  EXPECT_EQ(c->displayDate(), Clock::now());
}

TEST_F(PlanningCalendarTest, TheDatePickerOffersTheRangeAndMovesTheDisplayDate) {
  PlanningCalendar* c = open();
  c->setView(V::Day);
  // This click opens the dialog, which is then searched for in the window.
  QTest::mouseClick(part<QAbstractButton>(c, "calendarDate"), Qt::LeftButton);
  test::settle();
  auto* dialog = window->findChild<DatePickerDialog*>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->calendar()->minimumDate(), QDate(2025, 12, 15));
  EXPECT_EQ(dialog->calendar()->maximumDate(), QDate(2027, 12, 15));
  EXPECT_EQ(dialog->calendar()->selectedDate(), QDate(2026, 12, 15));
  // Selecting a day in the dialog is followed by its OK button; the display date is read only
  // after that.
  dialog->calendar()->setSelectedDate(QDate(2027, 3, 2));
  QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
  test::settle();
  EXPECT_EQ(dayOf(c->displayDate()), QDate(2027, 3, 2));
  EXPECT_EQ(part<QAbstractButton>(c, "calendarDate")->text(), "2 mars 2027");
  EXPECT_EQ(c->view(), V::Day);
}

TEST_F(PlanningCalendarTest, TapsGiveTheDateTheAppointmentAndTheResource) {
  // hourly marks views whose slots are one hour long, the others having slots of a day. timeline
  // marks views with a row per resource, the only ones whose taps carry a resource id.
  struct Case {
    V view;
    bool hourly;
    bool timeline;
  };
  const std::vector<Case> cases = {
      {V::Day, true, false},          {V::Week, true, false},
      {V::WorkWeek, true, false},     {V::Month, false, false},
      {V::TimelineDay, true, true},   {V::TimelineWeek, true, true},
      {V::TimelineWorkWeek, true, true}, {V::TimelineMonth, false, true},
  };
  PlanningCalendar* c = open();
  for (const Case& k : cases) {
    SCOPED_TRACE(static_cast<int>(k.view));
    c->setView(k.view);
    c->setDisplayDate(Clock::now());

    // An appointment: its index, the slot under the tap, its assignee's row.
    taps.clear();
    // The point is asked for after the view and date are set, as it depends on both.
    click(c, c->revealAppointment(0));
    ASSERT_EQ(taps.size(), 1u);
    EXPECT_EQ(taps[0].appointment, 0);
    ASSERT_TRUE(taps[0].date.has_value());
    EXPECT_EQ(dayOf(*taps[0].date), QDate(2026, 12, 15));
    if (k.hourly) {
      // The task runs from 9 to 11, and the tap may land in either of its two hours.
      const int hour = taps[0].date->fields().hour;
      EXPECT_TRUE(hour == 9 || hour == 10) << hour;
    }
    // Outside the timelines the id stays empty, although the appointment has an assignee.
    EXPECT_EQ(taps[0].resourceId, k.timeline ? std::optional<std::int64_t>(7) : std::nullopt);

    // An empty slot: its start, and the row it lies in; it becomes selected.
    const int day = k.view == V::Month ? 14 : 15;  // the 15th's cell is full of bars
    // 16:20 lies inside a slot, so the tap must give its start: 16:00 in hourly views, midnight in
    // the others.
    const DateTime slot = DateTime::local(2026, 12, day, 16, 20);
    // Id 8 has its only task on the 16th, so its row is free at this time.
    const std::optional<std::int64_t> row = k.timeline ? std::optional<std::int64_t>(8) : std::nullopt;
    taps.clear();
    click(c, c->revealDate(slot, row));
    ASSERT_EQ(taps.size(), 1u);
    // -1 stands for a tap that hit no appointment.
    EXPECT_EQ(taps[0].appointment, -1);
    EXPECT_EQ(taps[0].date,
              k.hourly ? DateTime::local(2026, 12, day, 16) : DateTime::local(2026, 12, day));
    EXPECT_EQ(taps[0].resourceId, row);
    EXPECT_EQ(c->selectedDate(), taps[0].date);
  }

  // The schedule: a row gives its appointment and its day.
  c->setView(V::Schedule);
  taps.clear();
  click(c, c->revealAppointment(1));
  ASSERT_EQ(taps.size(), 1u);
  EXPECT_EQ(taps[0].appointment, 1);
  // The schedule reports the day at midnight, not the task's 14:00.
  EXPECT_EQ(taps[0].date, DateTime::local(2026, 12, 16));
  EXPECT_EQ(c->view(), V::Schedule);
}

TEST_F(PlanningCalendarTest, TheDateBesideTheTasksOpensTheDayView) {
  PlanningCalendar* c = open();
  // The month's agenda follows the selected day.
  c->setView(V::Month);
  // Noon falls in the 16th's cell, and a month cell selects its midnight.
  click(c, c->revealDate(DateTime::local(2026, 12, 16, 12), std::nullopt));
  EXPECT_EQ(c->selectedDate(), DateTime::local(2026, 12, 16));
  // The 15th has tasks too, but the agenda lists only the selected 16th, so there is nothing to
  // click for it.
  EXPECT_FALSE(c->revealDayOpener(QDate(2026, 12, 15)).has_value());
  taps.clear();
  click(c, c->revealDayOpener(QDate(2026, 12, 16)));
  EXPECT_EQ(c->view(), V::Day);
  EXPECT_EQ(dayOf(c->displayDate()), QDate(2026, 12, 16));
  // Opening the day is also reported as a tap.
  ASSERT_EQ(taps.size(), 1u);
  EXPECT_EQ(taps[0].date, DateTime::local(2026, 12, 16));

  // The schedule: each day with tasks, a long one on each of its days.
  c->setView(V::Schedule);
  // The task from the 17th to the 19th gives each of its days an entry, while the 20th has no task
  // and so none.
  for (int day : {17, 18, 19}) EXPECT_TRUE(c->revealDayOpener(QDate(2026, 12, day)).has_value());
  EXPECT_FALSE(c->revealDayOpener(QDate(2026, 12, 20)).has_value());
  click(c, c->revealDayOpener(QDate(2026, 12, 18)));
  EXPECT_EQ(c->view(), V::Day);
  EXPECT_EQ(dayOf(c->displayDate()), QDate(2026, 12, 18));
}

TEST_F(PlanningCalendarTest, AnAppointmentWithoutEndOrDatesShowsAtItsStart) {
  PlanningCalendar* c = open();
  c->setView(V::Day);
  c->setDisplayDate(DateTime::local(2026, 12, 16, 8));
  taps.clear();
  click(c, c->revealAppointment(1));  // no end: from 14:00, no duration
  ASSERT_EQ(taps.size(), 1u);
  EXPECT_EQ(taps[0].appointment, 1);
  // Without an end the bar starts at 14:00, and the tap reports that hour's slot.
  EXPECT_EQ(taps[0].date, DateTime::local(2026, 12, 16, 14));

  c->setDisplayDate(Clock::now());
  taps.clear();
  click(c, c->revealAppointment(2));  // no dates: now
  ASSERT_EQ(taps.size(), 1u);
  EXPECT_EQ(taps[0].appointment, 2);
  // The task sits at 10:30, and the slot holding it starts at 10:00.
  EXPECT_EQ(taps[0].date, DateTime::local(2026, 12, 15, 10));
}

TEST_F(PlanningCalendarTest, AnEmptySourceShowsAnEmptyWeek) {
  // Outlives both calendars of the loop, which are deleted at the end of each pass.
  test::CalendarTestSource empty;
  // Having no source at all must look the same as having one with nothing in it. No range or
  // display date is set either, so the week shown comes from the clock.
  for (bool withSource : {false, true}) {
    SCOPED_TRACE(withSource);
    auto* c = place(new PlanningCalendar(), QSize(851, 650));
    if (withSource) c->setDataSource(&empty);
    QObject::connect(c, &PlanningCalendar::tapped, c,
                     [this](const CalendarTap& tap) { taps.push_back(tap); });
    test::settle();
    EXPECT_EQ(c->view(), V::Week);
    EXPECT_EQ(c->firstVisibleDay(), QDate(2026, 12, 13));
    EXPECT_EQ(c->lastVisibleDay(), QDate(2026, 12, 19));
    EXPECT_FALSE(c->revealAppointment(0).has_value());
    taps.clear();
    click(c, c->revealDate(DateTime::local(2026, 12, 17, 9), std::nullopt));
    ASSERT_EQ(taps.size(), 1u);
    EXPECT_EQ(taps[0].date, DateTime::local(2026, 12, 17, 9));
    // No resource, no timeline row.
    c->setView(V::TimelineWeek);
    // The id given is 0, but without resources there is no row to find it in.
    EXPECT_FALSE(c->revealDate(DateTime::local(2026, 12, 17, 9), 0).has_value());
    delete c;
  }
}

TEST_F(PlanningCalendarTest, ALongPressIsReportedOnceAndADragScrollsWithoutATap) {
  PlanningCalendar* c = open();
  c->setView(V::Day);
  const std::optional<QPoint> at = c->revealAppointment(0);
  ASSERT_TRUE(at.has_value());
  taps.clear();
  QTest::mousePress(c->drawingArea(), Qt::LeftButton, {}, *at);
  // Waits longer than the press has to last to count as long, with the button still down.
  QTest::qWait(900);
  ASSERT_EQ(taps.size(), 1u);  // reported while still held
  EXPECT_EQ(taps[0].appointment, 0);
  QTest::mouseRelease(c->drawingArea(), Qt::LeftButton, {}, *at);
  // The release after a long press must not add a second tap.
  EXPECT_EQ(taps.size(), 1u);

  // Dragging up by three hours shows what lies three hours later.
  taps.clear();
  const QPoint before = *c->revealDate(DateTime::local(2026, 12, 15, 12), std::nullopt);
  QTest::mousePress(c->drawingArea(), Qt::LeftButton, {}, before);
  // Built by hand to describe a drag: no button changed with this event, but the left one is held.
  QMouseEvent move(QEvent::MouseMove, QPointF(before - QPoint(0, 144)),
                   c->drawingArea()->mapToGlobal(QPointF(before - QPoint(0, 144))), Qt::NoButton,
                   Qt::LeftButton, {});
  QApplication::sendEvent(c->drawingArea(), &move);
  QTest::mouseRelease(c->drawingArea(), Qt::LeftButton, {}, before - QPoint(0, 144));
  // A press that moved this far scrolls, so its release is not a tap.
  EXPECT_TRUE(taps.empty());
  click(c, before);
  ASSERT_EQ(taps.size(), 1u);
  // 144 pixels for three hours makes 48 an hour, so the spot that showed 12:00 now shows 15:00.
  EXPECT_EQ(taps[0].date, DateTime::local(2026, 12, 15, 15));
}

TEST_F(PlanningCalendarTest, ReloadReadsTheSourceAgain) {
  PlanningCalendar* c = open();
  c->setView(V::Day);
  // The source holds entries 0 to 3, and an index past the end gives no point.
  EXPECT_FALSE(c->revealAppointment(4).has_value());
  source.list.push_back({"Devis", DateTime::local(2026, 12, 15, 15), DateTime::local(2026, 12, 15, 16), 8});
  // Adding to the vector signals nothing to the calendar, so it is told here to read the source
  // again.
  c->reload();
  taps.clear();
  click(c, c->revealAppointment(4));
  ASSERT_EQ(taps.size(), 1u);
  EXPECT_EQ(taps[0].appointment, 4);
}

}  // namespace
}  // namespace zelvora
