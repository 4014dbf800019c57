/*
 * Drives the date and time field through its dialogs and checks the shown text, the stored value
 * and the reports sent to the owner. A tap opens the time dialog directly in time-only mode, and
 * otherwise the date dialog followed by the time dialog. A report is sent when a time is
 * confirmed, so the tests compare the size of reports before and after each step. Time zone and
 * clock are fixed, which makes "today" and "now" known values.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <vector>

#include "core/clock.h"
#include "presentation/core/date_picker_dialog.h"
#include "presentation/core/time_picker_dialog.h"
#include "presentation/core/x_date_and_time_picker.h"
#include "support/tz.h"
#include "support/widget_test.h"

namespace zelvora {
namespace {

class DateAndTimePickerTest : public test::WidgetTest {
 protected:
  XDateAndTimePicker* picker(std::optional<DateTime> initial, bool timeOnly) {
    // Reports from each field built here land in the same vector, in the order they arrive.
    return place(new XDateAndTimePicker(
                     [this](const XDateAndTimePicker::ValueMap& map) { reports.push_back(map); },
                     initial, timeOnly, "Debut"),
                 QSize(220, 60));
  }
  static void tap(XDateAndTimePicker* p) { QTest::mouseClick(p, Qt::LeftButton); }
  static DatePickerDialog* dateDialog(XDateAndTimePicker* p) {
    // Null when no dialog is open or when it is the time dialog, so tests also use it to tell
    // which step is showing.
    return qobject_cast<DatePickerDialog*>(p->openDialog());
  }
  static TimePickerDialog* timeDialog(XDateAndTimePicker* p) {
    return qobject_cast<TimePickerDialog*>(p->openDialog());
  }
  static void chooseDate(XDateAndTimePicker* p, QDate d) {
    DatePickerDialog* dialog = dateDialog(p);
    ASSERT_NE(dialog, nullptr);
    dialog->calendar()->setSelectedDate(d);
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
  }
  static void chooseTime(XDateAndTimePicker* p, QTime t) {
    TimePickerDialog* dialog = timeDialog(p);
    ASSERT_NE(dialog, nullptr);
    dialog->timeEdit()->setTime(t);
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
  }
  static void dismiss(XDateAndTimePicker* p) {
    ASSERT_NE(p->openDialog(), nullptr);
    // Serves both steps: the cast picks the dialog that is open.
    QPushButton* cancel =
        dateDialog(p) ? dateDialog(p)->cancelButton() : timeDialog(p)->cancelButton();
    QTest::mouseClick(cancel, Qt::LeftButton);
  }

  // Must come before the clock: members are initialised in order, and the clock's local time is to
  // be read in this zone.
  test::ScopedTz tz{"Europe/Paris"};
  // The 12 seconds are there to be dropped: fields without a value open at 14:30.
  ScopedClock clock{DateTime::local(2024, 5, 10, 14, 30, 12)};
  std::vector<XDateAndTimePicker::ValueMap> reports;
};

TEST_F(DateAndTimePickerTest, TimeOnlyEditsTheTimeOfTheInitialDay) {
  XDateAndTimePicker* p = picker(DateTime::local(2024, 3, 7, 8, 0), true);
  EXPECT_EQ(p->shownText(), "8:00");

  tap(p);
  ASSERT_NE(timeDialog(p), nullptr);                // no date dialog in this mode
  EXPECT_EQ(timeDialog(p)->time(), QTime(8, 0));    // opens on the field's time
  chooseTime(p, QTime(9, 5));
  EXPECT_EQ(p->openDialog(), nullptr);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].date, p->value());  // the field's own holder
  // The day stays 7 March, and just the time goes from 8:00 to 9:05.
  EXPECT_EQ(reports[0].date->value(), DateTime::local(2024, 3, 7, 9, 5, 0));
  EXPECT_EQ(reports[0].time, QTime(9, 5));
  EXPECT_EQ(p->shownText(), "9:05");

  // A dismissed dialog changes nothing and reports nothing.
  tap(p);
  EXPECT_EQ(timeDialog(p)->time(), QTime(9, 5));
  dismiss(p);
  EXPECT_EQ(reports.size(), 1u);
  EXPECT_EQ(p->value()->value(), DateTime::local(2024, 3, 7, 9, 5, 0));
}

TEST_F(DateAndTimePickerTest, DateThenTimeAndTheDateDialogAlwaysOpensOnTheInitialDate) {
  XDateAndTimePicker* p = picker(DateTime::local(2024, 3, 7, 8, 0), false);
  EXPECT_EQ(p->shownText(), "07/03/2024 8:00");

  tap(p);
  DatePickerDialog* dialog = dateDialog(p);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->calendar()->minimumDate(), QDate(1940, 1, 1));
  EXPECT_EQ(dialog->calendar()->maximumDate(), QDate(2050, 1, 1));
  EXPECT_EQ(dialog->selectedDate(), QDate(2024, 3, 7));
  chooseDate(p, QDate(2024, 4, 1));
  EXPECT_EQ(p->value()->value(), DateTime::local(2024, 4, 1));  // midnight of the day
  // The new day is already stored at this point, but the owner hears nothing until the time step
  // is confirmed.
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(timeDialog(p)->time(), QTime(8, 0));  // the time shown before the tap, not midnight
  chooseTime(p, QTime(10, 15));
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].date->value(), DateTime::local(2024, 4, 1, 10, 15));
  EXPECT_EQ(p->shownText(), "01/04/2024 10:15");

  tap(p);
  // Opens on 7 March again, although the value has moved to 1 April.
  EXPECT_EQ(dateDialog(p)->selectedDate(), QDate(2024, 3, 7));
  // Dismissing both dialogs keeps the value and reports nothing.
  dismiss(p);
  ASSERT_NE(timeDialog(p), nullptr);  // the time step follows whatever the date step gave
  dismiss(p);
  EXPECT_EQ(reports.size(), 1u);
  EXPECT_EQ(p->value()->value(), DateTime::local(2024, 4, 1, 10, 15));
}

TEST_F(DateAndTimePickerTest, WithoutValueShowsThePlaceholderAndTakesTodayForTheDay) {
  XDateAndTimePicker* timeOnly = picker(std::nullopt, true);
  XDateAndTimePicker* both = picker(std::nullopt, false);
  EXPECT_EQ(timeOnly->shownText(), "heure");
  EXPECT_EQ(both->shownText(), "date et heure");

  tap(timeOnly);
  EXPECT_EQ(timeDialog(timeOnly)->time(), QTime(14, 30));  // no value: the present time
  chooseTime(timeOnly, QTime(7, 45));
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].date->value(), DateTime::local(2024, 5, 10, 7, 45));
  EXPECT_EQ(timeOnly->shownText(), "7:45");

  tap(both);
  EXPECT_EQ(dateDialog(both)->selectedDate(), QDate(2024, 5, 10));  // opens on today
  dismiss(both);
  chooseTime(both, QTime(11, 0));
  ASSERT_EQ(reports.size(), 2u);
  // The date step was dismissed, so the day falls back to the clock's 10 May and the chosen 11:00
  // completes it.
  EXPECT_EQ(reports[1].date->value(), DateTime::local(2024, 5, 10, 11, 0));
}

TEST_F(DateAndTimePickerTest, CloseStepDismissesTheOpenDialog) {
  XDateAndTimePicker* p = picker(DateTime::local(2024, 3, 7, 8, 0), true);
  tap(p);
  ASSERT_NE(p->openDialog(), nullptr);
  // The close step acts like cancel: no report, and no overlay left to catch the next back.
  Navigator::instance().back();
  test::settle();
  EXPECT_EQ(p->openDialog(), nullptr);
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(Navigator::instance().topOverlay(), nullptr);
}

TEST_F(DateAndTimePickerTest, ALaterInitialDateMovesOnlyTheDialogsOpeningDay) {
  XDateAndTimePicker* p = picker(DateTime::local(2024, 3, 7, 8, 0), false);
  // The value and its text keep 7 March; the new date matters when the date dialog opens.
  p->setInitialDate(DateTime::local(2025, 1, 2));
  EXPECT_EQ(p->shownText(), "07/03/2024 8:00");
  tap(p);
  EXPECT_EQ(dateDialog(p)->selectedDate(), QDate(2025, 1, 2));
}

}  // namespace
}  // namespace zelvora
