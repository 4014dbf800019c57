// The planning's calendar in the month view with 5,000 tasks in the month
// (20 assignees, one to three hours each, some over two days): reading the
// source, laying the five weeks and the agenda out and painting them, against
// painting alone from the kept layout. One frame is 16 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <memory>
#include <vector>

#include "core/clock.h"
#include "presentation/gestion_taches/calendar/planning_calendar.h"

namespace {

using namespace zelvora;

constexpr int kTasks = 5'000;
constexpr int kAssignees = 20;

// Tasks are made once in the constructor and never change, so each reload reads the same data. The
// index i passed to the accessors is a position in tasks_ and is not range-checked.
class MonthSource final : public CalendarDataSource {
 public:
  MonthSource() {
    for (int r = 0; r < kAssignees; ++r) {
      // Ids run from 100 to 119 in list order, and color() relies on this to turn an id back into
      // a position. Hues step by 18 degrees, from 0 to 342.
      people_.push_back({QStringLiteral("Collaborateur %1").arg(r), 100 + r,
                         QColor::fromHsv(r * 360 / kAssignees, 160, 200), QString()});
    }
    for (int i = 0; i < kTasks; ++i) {
      // Days cycle through 1 to 31, so 5,000 tasks give 162 on each of the first nine days and 161
      // on the others.
      const int day = 1 + i % 31;
      const int hour = 6 + (i * 7) % 14;
      Task t;
      t.subject = QStringLiteral("Intervention chantier %1").arg(i);
      t.start = DateTime::local(2026, 12, day, hour, (i * 13) % 60);
      // Task 50 starts on the 20th at 06:50 and, 30 hours later, ends on the 21st at 12:50.
      const int hours = i % 50 == 0 ? 30 : 1 + i % 3;  // one in fifty runs over two days
      t.end = t.start.addSeconds(hours * 3600LL);
      t.resource = 100 + i % kAssignees;
      tasks_.push_back(t);
    }
  }
  int appointmentCount() const override { return static_cast<int>(tasks_.size()); }
  QString subject(int i) const override { return task(i).subject; }
  DateTime startTime(int i) const override { return task(i).start; }
  DateTime endTime(int i) const override { return task(i).end; }
  bool isAllDay(int) const override { return false; }
  QColor color(int i) const override {
    return people_[static_cast<std::size_t>(task(i).resource - 100)].color;
  }
  QString notes(int) const override { return {}; }
  std::vector<std::int64_t> resourceIds(int i) const override { return {task(i).resource}; }
  const std::vector<CalendarResource>& resources() const override { return people_; }

 private:
  struct Task {
    QString subject;
    DateTime start;
    DateTime end;
    std::int64_t resource = 0;
  };
  const Task& task(int i) const { return tasks_[static_cast<std::size_t>(i)]; }
  std::vector<Task> tasks_;
  std::vector<CalendarResource> people_;
};

// Member order matters: the clock is fixed before the calendar is built, and the calendar, which
// is given a pointer to source, is destroyed before it.
struct Ground {
  Ground() : clock(DateTime::local(2026, 12, 15, 10, 30)) {
    calendar = std::make_unique<PlanningCalendar>();
    // Lets show() go through the widget's normal show handling without putting a window on screen.
    calendar->setAttribute(Qt::WA_DontShowOnScreen);
    calendar->resize(851, 650);
    calendar->setDataSource(&source);
    calendar->setView(CalendarViewKind::Month);
    calendar->setDisplayDate(DateTime::local(2026, 12, 1, 9));
    calendar->setSelectedDate(DateTime::local(2026, 12, 15));
    calendar->show();
    image = QImage(calendar->size(), QImage::Format_ARGB32_Premultiplied);
  }
  ScopedClock clock;
  MonthSource source;
  std::unique_ptr<PlanningCalendar> calendar;
  QImage image;
};

// Set by main only while the benchmarks run, because the widget inside needs a live QApplication
// and so cannot be a static object.
Ground* theGround = nullptr;

void BM_MonthReadLayOutAndPaint(benchmark::State& state) {
  Ground& g = *theGround;
  for (auto _ : state) {
    g.calendar->reload();
    g.calendar->render(&g.image);
  }
}
BENCHMARK(BM_MonthReadLayOutAndPaint)->Unit(benchmark::kMillisecond);

void BM_MonthPaintOnly(benchmark::State& state) {
  Ground& g = *theGround;
  g.calendar->render(&g.image);  // lays out once
  for (auto _ : state) g.calendar->render(&g.image);
}
BENCHMARK(BM_MonthPaintOnly)->Unit(benchmark::kMillisecond);

// A tap on a day: the agenda follows it, so the month is laid out again.
void BM_MonthSelectDay(benchmark::State& state) {
  Ground& g = *theGround;
  int day = 0;
  for (auto _ : state) {
    // The remainder is taken before the addition, so days go 1, 2, up to 31, then 1 again, and
    // successive iterations of a run never select the same day.
    g.calendar->setSelectedDate(DateTime::local(2026, 12, 1 + day++ % 31));
    g.calendar->render(&g.image);
  }
}
BENCHMARK(BM_MonthSelectDay)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Must come before the QApplication is constructed, which is when Qt picks its platform plugin.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  auto g = std::make_unique<Ground>();
  theGround = g.get();
  benchmark::RunSpecifiedBenchmarks();
  theGround = nullptr;
  // The calendar is a widget, so it is destroyed while app still exists.
  g.reset();
  benchmark::Shutdown();
  return 0;
}
