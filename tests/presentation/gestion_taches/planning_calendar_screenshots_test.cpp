// Draws the planning's calendar in each of its views, as a desktop and as a
// phone, into PNG files under the build tree (screenshots/), to be looked at;
// each picture shows its header's controls whole, and each task of the days
// it shows can be brought into view.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "core/clock.h"
#include "presentation/core/app_fonts.h"
#include "presentation/gestion_taches/calendar/planning_calendar.h"
#include "presentation/gestion_taches/calendar_test_source.h"
#include "support/geometry_checks.h"
#include "support/tz.h"
#include "support/widget_test.h"

#ifndef ZELVORA_SCREENSHOT_DIR
// Used when the build sets no directory; being relative, it depends on the working directory.
#define ZELVORA_SCREENSHOT_DIR "screenshots"
#endif

namespace zelvora {
namespace {

using V = CalendarViewKind;

// SetUp() fills the source once, then shoot() can run several times, each time with a calendar of
// its own on the shared window.
class PlanningCalendarScreenshotsTest : public test::WidgetTest {
 protected:
  void SetUp() override {
    AppFonts::install();
    WidgetTest::SetUp();
    // mkpath() also succeeds when the directory exists. A fatal failure here keeps the test body
    // from running.
    ASSERT_TRUE(QDir().mkpath(dir));
    const QColor green(0x2E, 0x7D, 0x32);
    const QColor red(0xC6, 0x28, 0x28);
    const QColor amber(0xF9, 0xA8, 0x25);
    const QColor grey(0x66, 0x66, 0x66);
    source.people = {{"Awa", 7, green, "assets/logo.svg"},
                     {"Bruno", 8, red, ""},
                     {"Christelle", 9, amber, ""},
                     {"Awa", 7, green, "assets/logo.svg"},
                     {"", 0, grey, ""}};
    const auto at = [](int day, int hour, int minute = 0) {
      return DateTime::local(2026, 12, day, hour, minute);
    };
    // Covers the cases that are harder to draw: no end, no dates at all (so placed at the clock's
    // 15 December 10:30), several days, all-day, and overlaps on the 15th.
    source.list = {
        {"Pose carrelage salle de bain", at(15, 9), at(15, 11, 30), 7, false, green},
        {"Livraison ciment", at(16, 14), std::nullopt, 8, false, red},
        {"Inventaire", std::nullopt, std::nullopt, 0, false, grey},
        {"Chantier Akwa", at(17, 8), at(19, 18), 7, false, green},
        {"Devis client Mballa", at(15, 10), at(15, 12), 9, false, amber},
        {"Reunion equipe", at(14, 8), at(14, 9), 8, false, red},
        {"Peinture facade", at(18, 13), at(18, 17), 9, false, amber},
        {"Conge", at(21, 0), at(23, 0), 8, true, red},
        {"Reparation pompe", at(3, 10), at(3, 12), 7, false, green},
        {"Formation", at(8, 9), at(8, 16), 9, false, amber},
        {"Controle qualite", at(15, 15), at(15, 16), 8, false, red},
        {"Achat materiel", at(15, 16), at(15, 17), 9, false, amber},
        {"Visite chantier", at(15, 16, 30), at(15, 18), 7, false, green},
    };
    for (int i = 0; i < 6; ++i) {  // a busy Wednesday
      // One-hour tasks back to back from 8:00 to 14:00. The assignee cycles through 7, 8 and 9:
      // Intervention 5 has i = 4, so it runs from 12:00 to 13:00 for id 8, in green.
      source.list.push_back({QStringLiteral("Intervention %1").arg(i + 1), at(30, 8 + i),
                             at(30, 9 + i), 7 + i % 3, false, i % 2 ? red : green});
    }
  }

  // Draws each view at one size and then checks that its tasks can be reached. The device ends up
  // in the file name, so two calls with the same one would overwrite each other's pictures.
  void shoot(const QString& device, QSize size) {
    struct View {
      V kind;
      const char* name;
    };
    const View views[] = {{V::Day, "day"},
                          {V::Week, "week"},
                          {V::WorkWeek, "work_week"},
                          {V::Month, "month"},
                          {V::TimelineDay, "timeline_day"},
                          {V::TimelineWeek, "timeline_week"},
                          {V::TimelineWorkWeek, "timeline_work_week"},
                          {V::TimelineMonth, "timeline_month"},
                          {V::Schedule, "schedule"}};
    window->resize(size);
    auto* c = new PlanningCalendar(window.get());
    c->setGeometry(QRect(QPoint(0, 0), size));
    c->setAccentColor(QColor(0x1E, 0x50, 0x8C));
    c->setDataSource(&source);
    // 365 days of 86400 seconds either way, so from 15 December 2025 to 15 December 2027.
    c->setNavigableRange(Clock::now().addSeconds(-365LL * 86400),
                         Clock::now().addSeconds(365LL * 86400));
    c->setDisplayDate(Clock::now());
    c->setSelectedDate(DateTime::local(2026, 12, 15));
    c->show();
    for (const View& v : views) {
      SCOPED_TRACE(v.name);
      c->setView(v.kind);
      // Set again for each view, so that each picture starts from the same date whatever the view
      // before left.
      c->setDisplayDate(Clock::now());
      test::settle();
      const std::vector<std::string> cut = test::cutControls(c);
      EXPECT_TRUE(cut.empty()) << test::joined(cut);
      // For example planning_calendar_month-phone.png.
      const QString path =
          dir + "/planning_calendar_" + v.name + "-" + device + ".png";
      EXPECT_TRUE(window->grab().save(path)) << path.toStdString();
      EXPECT_GT(QFileInfo(path).size(), 0);
      const QDate first = c->firstVisibleDay();
      const QDate last = c->lastVisibleDay();
      // A month's cell lists what it has room for and counts the rest.
      std::vector<std::string> hidden;
      int shown = 0;
      for (int i = 0; i < source.appointmentCount(); ++i) {
        const DateTimeFields f = source.startTime(i).toLocal().fields();
        const QDate day(f.year, f.month, f.day);
        // Only the start decides: a task begun before the first visible day is skipped even if it
        // runs into the view. The day view of the 15th expects six tasks, the undated one
        // included.
        if (day < first || day > last) continue;
        ++shown;
        // Done after the picture is saved, since bringing a task into view can scroll the
        // calendar.
        const std::optional<QPoint> at = c->revealAppointment(i);
        if (!at || !c->drawingArea()->rect().contains(*at)) {
          hidden.push_back(source.subject(i).toStdString());
        }
      }
      EXPECT_GT(shown, 0);
      if (v.kind == V::Month) {
        // A month may leave some tasks out, but not all of them.
        EXPECT_LT(hidden.size(), static_cast<std::size_t>(shown));
      } else {
        // Comparing with an empty list makes a failure print the subjects that were not reached.
        EXPECT_EQ(hidden, std::vector<std::string>{});
      }
    }
    // The window is the parent and would keep the calendar; without this the next call's pictures
    // would share the window with it.
    delete c;
  }

  // The macro must be a string literal, as QStringLiteral accepts nothing else.
  const QString dir = QStringLiteral(ZELVORA_SCREENSHOT_DIR);
  test::ScopedTz tz{"Africa/Douala"};
  ScopedClock clock{DateTime::local(2026, 12, 15, 10, 30)};
  test::CalendarTestSource source;
};

TEST_F(PlanningCalendarScreenshotsTest, EveryView) {
  shoot("desktop", QSize(851, 650));
  // The planning's column on the smallest desktop window.
  shoot("desktop_column", QSize(470, 560));
  ScopedPlatformKind phone(PlatformKind::phone);
  // The calendar is built inside shoot(), so this one is created under the phone kind, which lasts
  // until the end of the test.
  shoot("phone", QSize(420, 760));
}

}  // namespace
}  // namespace zelvora
