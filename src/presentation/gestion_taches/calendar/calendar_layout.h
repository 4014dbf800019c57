#pragma once

#include <QColor>
#include <QDate>
#include <QFont>
#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/date_time.h"
#include "presentation/gestion_taches/calendar/calendar_model.h"

namespace zelvora::calendar {

// The parts of the drawing area. Each scrolls its own way: the corner (what
// stays in place: the timelines' corner, the agenda's date) not at all, the column header across only, the row header up and down only, the
// body both ways, the month's agenda up and down on its own.
enum class Region { Corner, ColumnHeader, RowHeader, Body, Agenda };
inline constexpr int kRegionCount = 5;

enum class TextStyle {
  Weekday,      // small grey
  DayNumber,    // the day of the month
  OtherMonth,   // a day of the month before or after
  Today,        // light, on the accent circle
  TodayText,    // in the accent colour, without a circle
  Hour,         // small grey
  ResourceName, // small grey semi-bold
  More,         // "+3"
  Banner,       // a month in the schedule
  WeekLabel,    // a week in the schedule
};

struct Label {
  Region region;
  QRectF rect;
  QString text;
  TextStyle style;
  int align;
};

// An appointment drawn as a box or a bar; `entry` indexes the model's entries.
struct Item {
  Region region;
  QRectF rect;
  int entry;
  QString title;
  QString time;  // empty when the box holds one line only
  QColor fill;
  QColor ink;
};

// What a tap on a place gives when no appointment lies there.
struct Target {
  enum class Kind { Slot, Cell, DayHeader, Resource, OpenDay };
  Region region;
  QRectF rect;
  Kind kind;
  std::optional<DateTime> date;
  std::optional<std::int64_t> resource;
  std::int64_t endUs = 0;  // a slot or cell holds [date, endUs)
};

struct Circle {
  Region region;
  QPointF center;
  qreal radius;
};

struct Avatar {
  Region region;
  QRectF rect;
  int resource;  // index into the model's resources
};

struct LayoutInput {
  CalendarViewKind view = CalendarViewKind::Week;
  QDate display;
  int displayMinute = 0;
  QDate today;
  std::optional<QDate> agendaDay;
  // The schedule lists the days between these (both given, or the
  // appointments' own span).
  std::optional<QDate> rangeFirst;
  std::optional<QDate> rangeLast;
  QSize size;
  bool phone = false;
  QFont font;
  const Model* model = nullptr;
};

// Where everything of one view goes, worked out once per change of data,
// dates, view or size; painting and taps read it only.
struct Layout {
  CalendarViewKind view = CalendarViewKind::Week;
  DayRange days;
  std::array<QRectF, kRegionCount> regions{};
  QSizeF bodyContent;
  qreal agendaContent = 0;
  QPointF initialScroll;  // of the body, where the display date shows

  std::vector<QRectF> shades[kRegionCount];  // non-working days
  std::vector<QLineF> lines[kRegionCount];
  std::vector<Label> labels;
  std::vector<Item> items;
  std::vector<Target> targets;
  std::vector<Circle> todays;
  std::vector<Avatar> avatars;

  const QRectF& region(Region r) const { return regions[static_cast<int>(r)]; }
  // The rectangle (in its region) of the slot or cell that holds `at`, in the
  // row of `resource` on the timelines.
  std::optional<std::pair<Region, QRectF>> cellOf(const DateTime& at,
                                                  std::optional<std::int64_t> resource) const;
};

Layout buildLayout(const LayoutInput& in);

// Texts of the header.
QString monthTitle(const QDate& day);
QString dayTitle(const QDate& day);
QString weekdayShort(const QDate& day);

// Sizes shared by the layout and the widget.
inline constexpr int kHeaderHeight = 40;
inline constexpr int kAgendaHeight = 50;
inline constexpr int kAgendaRowHeight = 50;
inline constexpr int kResourceColumnWidth = 50;

}  // namespace zelvora::calendar
