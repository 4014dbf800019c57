/*
 * Turns a calendar view's input into plain geometry: regions, lines, shades, labels, items and tap
 * targets, which the canvas then paints and hit-tests. buildLayout picks one Builder method by
 * view, and each appends to the same Layout, in coordinates that start at the top left of the
 * region concerned. Appointments that collide are spread out by first-fit passes: laneBars for
 * rows of days, and similar loops for hour columns and resource rows. These depend on sorted
 * input, so sorting comes before placing. Targets also carry the time span that cellOf later
 * searches to find the selection.
 */
#include "presentation/gestion_taches/calendar/calendar_layout.h"

#include <QFontMetricsF>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "presentation/core/app_fonts.h"
#include "presentation/core/date_format.h"

namespace zelvora::calendar {
namespace {

constexpr int kWeekdayLabel = 16;
constexpr qreal kMinTimedHeight = 20;  // an appointment that lasts no time
// Keeps a very short appointment visible and within reach of a tap on a timeline.
constexpr qreal kMinBarWidth = 18;

const QLocale& french() {
  static const QLocale locale(QLocale::French, QLocale::France);
  return locale;
}

QString capitalised(QString text) {
  if (!text.isEmpty()) text[0] = text[0].toUpper();
  return text;
}

// 570 gives "09:30"; 1440, the end of a day, gives "24:00".
QString hm(int minute) {
  return QString::asprintf("%02d:%02d", minute / 60, minute % 60);
}

// An all-day entry has no time text, which makes the canvas draw its title alone.
QString timeText(const Entry& e) {
  if (e.allDay) return {};
  if (e.lastsNoTime()) return hm(e.startMinute);
  return hm(e.startMinute) + QStringLiteral(" - ") + hm(e.endMinute);
}

// Weighs the channels by how bright they look and picks dark ink above 0.62. Pure yellow scores
// 0.886 and gets dark text; pure green, at 0.587, still gets light text.
QColor inkFor(const QColor& fill) {
  const double light = 0.299 * fill.redF() + 0.587 * fill.greenF() + 0.114 * fill.blueF();
  return light > 0.62 ? QColor(0x13, 0x13, 0x13) : QColor(0xFD, 0xFD, 0xFE);
}

// Without a valid colour an entry is black, for which inkFor then chooses the light ink.
QColor fillOf(const Entry& e) { return e.color.isValid() ? e.color : QColor(Qt::black); }

// Qt counts days from Monday as 1, so 6 and 7 are Saturday and Sunday.
bool weekend(const QDate& d) { return d.dayOfWeek() >= 6; }

// Fonts and sizes of one kind of device.
struct Metrics {
  // These sizes have to equal those the canvas draws with (10 or 11 px for titles and times, 9 px
  // for names), since text is measured here and painted there.
  explicit Metrics(const LayoutInput& in) : phone(in.phone) {
    itemFont = in.font;
    itemFont.setPixelSize(phone ? 10 : 11);
    titleFont = AppFonts::weighted(itemFont, QFont::DemiBold);
    nameFont = in.font;
    nameFont.setPixelSize(9);
    nameFont = AppFonts::weighted(nameFont, QFont::DemiBold);
  }
  // The 6 px are the canvas's inset of 3 px on each side of an item. The width is kept from going
  // negative in very narrow boxes.
  QString title(const QString& text, qreal width) const {
    return QFontMetricsF(titleFont).elidedText(text, Qt::ElideRight, std::max<qreal>(0, width - 6));
  }
  QString time(const QString& text, qreal width) const {
    return QFontMetricsF(itemFont).elidedText(text, Qt::ElideRight, std::max<qreal>(0, width - 6));
  }
  QString name(const QString& text, qreal width) const {
    return QFontMetricsF(nameFont).elidedText(text, Qt::ElideRight, width);
  }
  bool phone;
  QFont itemFont;
  QFont titleFont;
  QFont nameFont;
  qreal barHeight() const { return phone ? 15 : 16; }
};

// Holds references to the input and the result, so both must outlive it. The drawing order is the
// order in which things are appended.
struct Builder {
  const LayoutInput& in;
  Layout& out;
  Metrics m;

  void label(Region r, QRectF rect, QString text, TextStyle style, int align = Qt::AlignCenter) {
    out.labels.push_back({r, rect, std::move(text), style, align});
  }
  // Keeps the entry's index, which a tap hands back as the appointment, and texts already cut to
  // the width of the box.
  void item(Region r, QRectF rect, const Entry& e, bool withTime) {
    const QString time = withTime ? m.time(timeText(e), rect.width()) : QString();
    out.items.push_back({r, rect, e.index, m.title(e.subject, rect.width()), time, fillOf(e),
                         inkFor(fillOf(e))});
  }
  // An `endUs` of 0 marks a place without a time span, such as a header; cellOf skips it, so the
  // selection cannot land there.
  void target(Region r, QRectF rect, Target::Kind kind, std::optional<DateTime> date,
              std::optional<std::int64_t> resource = std::nullopt, std::int64_t endUs = 0) {
    out.targets.push_back({r, rect, kind, date, resource, endUs});
  }
  // Weekday above the day number; today's number on the accent circle.
  void dayBadge(Region r, const QDate& day, qreal x, qreal y, qreal w, qreal numberHeight,
                bool otherMonth = false) {
    label(r, QRectF(x, y, w, kWeekdayLabel), weekdayShort(day), TextStyle::Weekday);
    numberOnly(r, day, x, y + kWeekdayLabel, w, numberHeight, otherMonth);
  }
  void numberOnly(Region r, const QDate& day, qreal x, qreal y, qreal w, qreal h,
                  bool otherMonth = false) {
    // Today's style wins over that of another month. The circle's radius stops at 13 px however
    // tall the number's box is.
    const bool today = day == in.today;
    if (today) {
      const qreal radius = std::min<qreal>(h / 2, 13);
      out.todays.push_back({r, QPointF(x + w / 2, y + h / 2), radius});
    }
    label(r, QRectF(x, y, w, h), QString::number(day.day()),
          today ? TextStyle::Today : (otherMonth ? TextStyle::OtherMonth : TextStyle::DayNumber));
  }

  // Relies on the model not being null, which buildLayout ensures before it makes the Builder.
  const std::vector<Entry>& entries() const { return in.model->entries; }

  void month();
  void agenda(qreal top, qreal width);
  void dayColumns();
  void timeline();
  void schedule();
};

// Bars of the entries over one row of day columns (a week of the month, the
// all-day band): first free lane, "+n" in the last lane of a crowded day.
struct LaneBar {
  // Position in the list of entries. The columns c0 to c1 below are both included and already cut
  // to the row.
  int entry;
  int lane;
  int c0;
  int c1;
};

// Places each entry, in the given order, in the first lane free on all its days. `more` is
// overwritten with the number of hidden entries per column. Each lane is a 32-bit set of columns,
// so `columns` must stay below 32.
std::vector<LaneBar> laneBars(const std::vector<Entry>& entries, const std::vector<int>& order,
                              const QDate& first, int columns, int maxLanes,
                              std::vector<int>& more) {
  const QDate last = first.addDays(columns - 1);
  std::vector<std::uint32_t> lanes(static_cast<std::size_t>(std::max(0, maxLanes)), 0);
  std::vector<LaneBar> bars;
  more.assign(static_cast<std::size_t>(columns), 0);
  for (int idx : order) {
    const Entry& e = entries[static_cast<std::size_t>(idx)];
    if (e.startDay > last || e.endDay < first) continue;
    // An entry that began before this row or goes on after it is cut to the row's edges; the next
    // row draws its own piece.
    const int c0 = std::max<qint64>(0, first.daysTo(e.startDay));
    const int c1 = std::min<qint64>(columns - 1, first.daysTo(e.endDay));
    // One bit per column covered: for c0 = 2 and c1 = 4 this is 31 without the lowest two bits,
    // 28, which is columns 2, 3 and 4. A lane is free if it shares no bit with it.
    const std::uint32_t mask = ((1u << (c1 + 1)) - 1) & ~((1u << c0) - 1);
    bool placed = false;
    for (int lane = 0; lane < maxLanes; ++lane) {
      if ((lanes[static_cast<std::size_t>(lane)] & mask) == 0) {
        lanes[static_cast<std::size_t>(lane)] |= mask;
        bars.push_back({idx, lane, c0, c1});
        placed = true;
        break;
      }
    }
    if (!placed) {
      // A hidden entry counts on each day it covers, not just on its first.
      for (int c = c0; c <= c1; ++c) ++more[static_cast<std::size_t>(c)];
    }
  }
  // The last lane of a day with more than fits says how many are hidden: the
  // bars there make way (and count as hidden on each of their days).
  bool changed = maxLanes > 0;
  // With 3 lanes and 5 entries on one day, 3 are placed and 2 counted; the bar in the last lane
  // then gives way and the day reads "+3". Bars in one lane share no day, so removing one does not
  // crowd another. Removed bars get lane -1 and are not looked at again, so the loop ends.
  while (changed) {
    changed = false;
    for (LaneBar& bar : bars) {
      if (bar.lane != maxLanes - 1) continue;
      bool crowded = false;
      for (int c = bar.c0; c <= bar.c1; ++c) crowded = crowded || more[static_cast<std::size_t>(c)] > 0;
      if (!crowded) continue;
      for (int c = bar.c0; c <= bar.c1; ++c) ++more[static_cast<std::size_t>(c)];
      bar.lane = -1;
      changed = true;
    }
  }
  std::erase_if(bars, [](const LaneBar& b) { return b.lane < 0; });
  return bars;
}

// Entries seen between `first` and `last`, longest first among those that
// start the same day, then by start.
std::vector<int> barOrder(const std::vector<Entry>& entries, const QDate& first, const QDate& last,
                          bool (*keep)(const Entry&)) {
  // The result holds values of Entry::index that are used as positions, so each entry's index must
  // equal its place in the vector.
  std::vector<int> order;
  for (const Entry& e : entries) {
    if (e.startDay <= last && e.endDay >= first && keep(e)) order.push_back(e.index);
  }
  // Long bars placed early take the upper lanes, and shorter ones fill in around them. The final
  // comparison by index keeps the order fixed between builds when all else is equal.
  std::sort(order.begin(), order.end(), [&](int a, int b) {
    const Entry& x = entries[static_cast<std::size_t>(a)];
    const Entry& y = entries[static_cast<std::size_t>(b)];
    if (x.startDay != y.startDay) return x.startDay < y.startDay;
    const qint64 lx = x.startDay.daysTo(x.endDay);
    const qint64 ly = y.startDay.daysTo(y.endDay);
    if (lx != ly) return lx > ly;
    if (x.startUs != y.startUs) return x.startUs < y.startUs;
    return a < b;
  });
  return order;
}

// Five weeks of seven days stretched over the space left by the header and the agenda. The content
// is exactly as large as the body, so this view does not scroll.
void Builder::month() {
  const qreal w = in.size.width();
  const qreal h = in.size.height();
  const qreal head = 28;
  const qreal bodyH = std::max<qreal>(0, h - head - kAgendaHeight);
  out.regions[static_cast<int>(Region::ColumnHeader)] = QRectF(0, 0, w, head);
  out.regions[static_cast<int>(Region::Body)] = QRectF(0, head, w, bodyH);
  out.bodyContent = QSizeF(w, bodyH);
  const qreal cw = w / 7;
  const qreal ch = bodyH / 5;
  const QDate first = out.days.first;
  for (int c = 0; c < 7; ++c) {
    label(Region::ColumnHeader, QRectF(c * cw, 0, cw, head), weekdayShort(first.addDays(c)),
          TextStyle::Weekday);
  }
  for (int r = 0; r < 5; ++r) {
    for (int c = 0; c < 7; ++c) {
      const QDate day = first.addDays(r * 7 + c);
      const QRectF cell(c * cw, r * ch, cw, ch);
      if (weekend(day)) out.shades[static_cast<int>(Region::Body)].push_back(cell);
      // The end is the start of the next day and is excluded, so midnight belongs to one cell
      // only.
      target(Region::Body, cell, Target::Kind::Cell, startOfDay(day), std::nullopt,
             startOfDay(day.addDays(1)).microsecondsSinceEpoch());
      numberOnly(Region::Body, day, c * cw, r * ch + 2, cw, 20, day.month() != in.display.month());
    }
  }
  auto& lines = out.lines[static_cast<int>(Region::Body)];
  // Horizontal lines include the outer edges, 0 to 5; vertical ones are drawn between columns
  // only.
  for (int r = 0; r <= 5; ++r) lines.emplace_back(0, r * ch, w, r * ch);
  for (int c = 1; c < 7; ++c) lines.emplace_back(c * cw, 0, c * cw, bodyH);

  const qreal barH = m.barHeight();
  const qreal gap = 2;
  const qreal top = 24;
  // Lanes that fit under the day number: a cell 100 px high with 16 px bars gives (100 - 24 - 2) /
  // 18, so 4. A very low cell gives 0, and then only counts are shown.
  const int maxLanes = std::max(0, static_cast<int>((ch - top - 2) / (barH + gap)));
  // Sorted once for the whole grid; laneBars skips what lies outside each week.
  const std::vector<int> order =
      barOrder(entries(), first, out.days.last, [](const Entry&) { return true; });
  std::vector<int> more;
  for (int r = 0; r < 5; ++r) {
    const QDate weekFirst = first.addDays(r * 7);
    // Lanes are given out anew each week, so a long entry may change height from one row to the
    // next. `more` is reset by this call and must be read before the following one.
    for (const LaneBar& b : laneBars(entries(), order, weekFirst, 7, maxLanes, more)) {
      const QRectF rect(b.c0 * cw + 2, r * ch + top + b.lane * (barH + gap),
                        (b.c1 - b.c0 + 1) * cw - 4, barH);
      item(Region::Body, rect, entries()[static_cast<std::size_t>(b.entry)], false);
    }
    for (int c = 0; c < 7; ++c) {
      const int hidden = more[static_cast<std::size_t>(c)];
      if (hidden == 0) continue;
      // The count takes the last lane, which laneBars has emptied on that day. With no lanes at
      // all it sits in the bottom 14 px of the cell.
      const QRectF at = maxLanes > 0
                            ? QRectF(c * cw + 4, r * ch + top + (maxLanes - 1) * (barH + gap),
                                     cw - 8, barH)
                            : QRectF(c * cw, r * ch + ch - 14, cw, 14);
      label(Region::Body, at, QStringLiteral("+%1").arg(hidden), TextStyle::More,
            maxLanes > 0 ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignCenter));
    }
  }
  agenda(head + bodyH, w);
}

// Puts the chosen day's badge in the corner region and its entries in the agenda region, so the
// list can scroll while the date stays. Both regions are set even when no day is chosen, leaving
// them blank.
void Builder::agenda(qreal top, qreal width) {
  const qreal dateW = 56;
  out.regions[static_cast<int>(Region::Corner)] = QRectF(0, top, dateW, kAgendaHeight);
  out.regions[static_cast<int>(Region::Agenda)] =
      QRectF(dateW + 4, top, std::max<qreal>(0, width - dateW - 4), kAgendaHeight);
  if (!in.agendaDay) return;
  const QDate day = *in.agendaDay;
  dayBadge(Region::Corner, day, 0, 4, dateW, 26);
  target(Region::Corner, QRectF(0, 0, dateW, kAgendaHeight), Target::Kind::OpenDay,
         startOfDay(day));
  std::vector<const Entry*> shown;
  for (const Entry& e : entries()) {
    if (e.startDay <= day && e.endDay >= day) shown.push_back(&e);
  }
  // All-day entries come first, then the rest by start; entries that tie keep the model's order.
  std::stable_sort(shown.begin(), shown.end(), [](const Entry* a, const Entry* b) {
    if (a->allDay != b->allDay) return a->allDay;
    return a->startUs < b->startUs;
  });
  const qreal rowW = std::max<qreal>(0, width - dateW - 8);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    item(Region::Agenda, QRectF(0, i * kAgendaRowHeight + 3, rowW, kAgendaRowHeight - 6),
         *shown[i], true);
  }
  // The canvas limits the agenda's scrolling by this height.
  out.agendaContent = static_cast<qreal>(shown.size()) * kAgendaRowHeight;
}

// Lays out one or more days side by side over 24 hours, with entries that span days in a band
// under the header. The band's height has to be known first, because the body and the hour ruler
// begin below it.
void Builder::dayColumns() {
  const qreal w = in.size.width();
  const qreal h = in.size.height();
  const int n = static_cast<int>(out.days.first.daysTo(out.days.last)) + 1;
  const qreal ruler = m.phone ? 40 : 50;
  const qreal head = m.phone ? 50 : 56;
  const qreal slotH = 48;
  const qreal colW = std::max<qreal>(0, (w - ruler) / n);
  const qreal barH = m.barHeight();
  const QDate first = out.days.first;

  // All-day band: at most two lanes.
  const std::vector<int> spanning =
      barOrder(entries(), first, out.days.last, [](const Entry& e) { return e.spansDays(); });
  // Stays empty when nothing spans days, and the loop that writes the counts then does nothing.
  std::vector<int> more;
  std::vector<LaneBar> bars;
  int lanes = 0;
  if (!spanning.empty()) {
    bars = laneBars(entries(), spanning, first, n, 2, more);
    const bool crowded = std::any_of(more.begin(), more.end(), [](int v) { return v > 0; });
    for (const LaneBar& b : bars) lanes = std::max(lanes, b.lane + 1);
    // Crowding may have removed every bar from the second lane, but the "+n" written there still
    // needs its height.
    if (crowded) lanes = 2;
  }
  // Two lanes of 16 px bars take 2 * 18 + 4 = 40 px; with a header of 56 the body then starts at
  // 96.
  const qreal band = lanes > 0 ? lanes * (barH + 2) + 4 : 0;
  const qreal top = head + band;
  out.regions[static_cast<int>(Region::Corner)] = QRectF(0, 0, ruler, top);
  out.regions[static_cast<int>(Region::ColumnHeader)] = QRectF(ruler, 0, w - ruler, top);
  out.regions[static_cast<int>(Region::RowHeader)] =
      QRectF(0, top, ruler, std::max<qreal>(0, h - top));
  out.regions[static_cast<int>(Region::Body)] =
      QRectF(ruler, top, std::max<qreal>(0, w - ruler), std::max<qreal>(0, h - top));
  out.bodyContent = QSizeF(std::max<qreal>(0, w - ruler), 24 * slotH);

  for (int c = 0; c < n; ++c) {
    const QDate day = first.addDays(c);
    dayBadge(Region::ColumnHeader, day, c * colW, 6, colW, head - 6 - kWeekdayLabel - 4);
    target(Region::ColumnHeader, QRectF(c * colW, 0, colW, head), Target::Kind::DayHeader,
           startOfDay(day));
    if (band > 0) {
      // The band counts as a cell for the whole day. The hour slots below are narrower in time, so
      // cellOf prefers them for an instant both contain.
      target(Region::ColumnHeader, QRectF(c * colW, head, colW, band), Target::Kind::Cell,
             startOfDay(day), std::nullopt, startOfDay(day.addDays(1)).microsecondsSinceEpoch());
    }
  }
  for (const LaneBar& b : bars) {
    const QRectF rect(b.c0 * colW + 2, head + 2 + b.lane * (barH + 2), (b.c1 - b.c0 + 1) * colW - 4,
                      barH);
    item(Region::ColumnHeader, rect, entries()[static_cast<std::size_t>(b.entry)], false);
  }
  for (int c = 0; c < static_cast<int>(more.size()); ++c) {
    if (more[static_cast<std::size_t>(c)] == 0) continue;
    label(Region::ColumnHeader, QRectF(c * colW + 4, head + 2 + (barH + 2), colW - 8, barH),
          QStringLiteral("+%1").arg(more[static_cast<std::size_t>(c)]), TextStyle::More,
          Qt::AlignLeft | Qt::AlignVCenter);
  }

  // Each label is 16 px high and starts 8 px above its line, which centres it on the hour.
  // Midnight is left out, as half of it would be cut off at the top.
  for (int hour = 1; hour < 24; ++hour) {
    label(Region::RowHeader, QRectF(0, hour * slotH - 8, ruler - 6, 16), hm(hour * 60),
          TextStyle::Hour, Qt::AlignRight | Qt::AlignVCenter);
  }
  auto& lines = out.lines[static_cast<int>(Region::Body)];
  for (int hour = 1; hour < 24; ++hour) lines.emplace_back(0, hour * slotH, n * colW, hour * slotH);
  for (int c = 1; c < n; ++c) lines.emplace_back(c * colW, 0, c * colW, 24 * slotH);
  for (int c = 0; c < n; ++c) {
    const QDate day = first.addDays(c);
    if (weekend(day)) {
      out.shades[static_cast<int>(Region::Body)].emplace_back(c * colW, 0, colW, 24 * slotH);
    }
    for (int hour = 0; hour < 24; ++hour) {
      // The last slot ends at the start of the next day, so the slots follow one another without a
      // gap.
      target(Region::Body, QRectF(c * colW, hour * slotH, colW, slotH), Target::Kind::Slot,
             startOfDay(day, hour * 60), std::nullopt,
             (hour == 23 ? startOfDay(day.addDays(1)) : startOfDay(day, (hour + 1) * 60))
                 .microsecondsSinceEpoch());
    }
  }

  // Timed appointments, per day, side by side where they overlap.
  struct Segment {
    const Entry* e;
    qreal top;
    qreal bottom;
    int column = 0;
  };
  std::vector<std::vector<Segment>> perDay(static_cast<std::size_t>(n));
  for (const Entry& e : entries()) {
    // Entries in the band are not repeated here. Others are cut at midnight: one from 22:00 to
    // 02:00 fills 1056 to 1152 on its first day and 0 to 96 on the second.
    if (e.spansDays() || e.startDay > out.days.last || e.endDay < first) continue;
    const QDate from = std::max(e.startDay, first);
    const QDate to = std::min(e.endDay, out.days.last);
    for (QDate d = from; d <= to; d = d.addDays(1)) {
      const int s = d == e.startDay ? e.startMinute : 0;
      const int end = e.lastsNoTime() ? s : (d == e.endDay ? e.endMinute : 1440);
      const qreal y0 = s * slotH / 60;
      // A quarter of an hour would be 12 px and is drawn 20 px high. Overlap is judged on the
      // drawn height, so the next appointment moves aside rather than being covered.
      const qreal y1 = std::max(end * slotH / 60, y0 + kMinTimedHeight);
      perDay[static_cast<std::size_t>(first.daysTo(d))].push_back({&e, y0, y1});
    }
  }
  for (int c = 0; c < n; ++c) {
    std::vector<Segment>& segs = perDay[static_cast<std::size_t>(c)];
    // The grouping below looks only at the entries before the current one and so needs them by
    // start; the longer of two that start together goes to the left.
    std::sort(segs.begin(), segs.end(), [](const Segment& a, const Segment& b) {
      if (a.top != b.top) return a.top < b.top;
      if (a.bottom != b.bottom) return a.bottom > b.bottom;
      return a.e->index < b.e->index;
    });
    std::size_t start = 0;
    while (start < segs.size()) {
      // One group of appointments that overlap one another, in columns.
      std::vector<qreal> columnEnds;
      // The group grows as long as the next segment starts before the lowest end so far; one that
      // starts exactly there opens a new group.
      qreal groupEnd = segs[start].bottom;
      std::size_t end = start;
      while (end < segs.size() && (end == start || segs[end].top < groupEnd)) {
        Segment& s = segs[end];
        // Takes the first column whose last segment has ended. With 9-11, 10-12 and 11-13 the
        // third goes back under the first, so the group needs two columns although it holds three.
        auto free = std::find_if(columnEnds.begin(), columnEnds.end(),
                                 [&](qreal bottom) { return bottom <= s.top; });
        if (free == columnEnds.end()) {
          s.column = static_cast<int>(columnEnds.size());
          columnEnds.push_back(s.bottom);
        } else {
          s.column = static_cast<int>(free - columnEnds.begin());
          *free = s.bottom;
        }
        groupEnd = std::max(groupEnd, s.bottom);
        ++end;
      }
      // All members share one width, that of the group's column count. The first segment is always
      // taken in, so the divisor is at least 1.
      const qreal each = colW / static_cast<qreal>(columnEnds.size());
      for (std::size_t i = start; i < end; ++i) {
        const Segment& s = segs[i];
        const QRectF rect(c * colW + s.column * each + 1, s.top + 1, std::max<qreal>(1, each - 2),
                          s.bottom - s.top - 2);
        // From 30 px on, the canvas has 28 px inside its margins, which leaves room for two lines
        // of up to 14 px.
        item(Region::Body, rect, *s.e, rect.height() >= 30);
      }
      start = end;
    }
  }
  // Opens one hour above the time to show: 09:30 gives (9 - 1) * 48 = 384. If the display date is
  // not among the days, 8 o'clock is used.
  const int hour = in.display >= first && in.display <= out.days.last ? in.displayMinute / 60 : 8;
  out.initialScroll = QPointF(0, std::max(0, hour - 1) * slotH);
}

// Time runs across and resources run down. A slot is a whole day in the month view and an hour in
// the others; the rest of the method works from slotW and perDay, so it serves both.
void Builder::timeline() {
  const qreal w = in.size.width();
  const qreal h = in.size.height();
  const bool monthly = out.view == CalendarViewKind::TimelineMonth;
  const int nDays = static_cast<int>(out.days.first.daysTo(out.days.last)) + 1;
  const int perDay = monthly ? 1 : 24;
  const qreal head = 44;
  const qreal bodyW = std::max<qreal>(0, w - kResourceColumnWidth);
  const qreal bodyH = std::max<qreal>(0, h - head);
  qreal slotW = monthly ? (m.phone ? 64 : 80) : (out.view == CalendarViewKind::TimelineDay ? 60 : 40);
  // Slots widen to fill a large window: one day of 60 px hours takes 1440 px, and a body of 1920
  // raises them to 80.
  slotW = std::max(slotW, bodyW / (nDays * perDay));
  const qreal dayW = slotW * perDay;
  const qreal contentW = nDays * dayW;
  const qreal barH = m.phone ? 18 : 20;
  const QDate first = out.days.first;
  const QDate last = out.days.last;

  out.regions[static_cast<int>(Region::Corner)] = QRectF(0, 0, kResourceColumnWidth, head);
  out.regions[static_cast<int>(Region::ColumnHeader)] = QRectF(kResourceColumnWidth, 0, bodyW, head);
  out.regions[static_cast<int>(Region::RowHeader)] = QRectF(0, head, kResourceColumnWidth, bodyH);
  out.regions[static_cast<int>(Region::Body)] = QRectF(kResourceColumnWidth, head, bodyW, bodyH);

  // Column header: the days, and the hours under them.
  auto& headLines = out.lines[static_cast<int>(Region::ColumnHeader)];
  for (int d = 0; d < nDays; ++d) {
    const QDate day = first.addDays(d);
    const qreal x = d * dayW;
    if (monthly) {
      dayBadge(Region::ColumnHeader, day, x, 2, dayW, 24);
    } else {
      label(Region::ColumnHeader, QRectF(x, 0, dayW, 22),
            weekdayShort(day) + QLatin1Char(' ') + QString::number(day.day()),
            day == in.today ? TextStyle::TodayText : TextStyle::Weekday);
      for (int hour = 0; hour < 24; ++hour) {
        label(Region::ColumnHeader, QRectF(x + hour * slotW, 22, slotW, 22), hm(hour * 60),
              TextStyle::Hour);
      }
    }
    target(Region::ColumnHeader, QRectF(x, 0, dayW, head), Target::Kind::DayHeader,
           startOfDay(day));
    if (d > 0) headLines.emplace_back(x, 0, x, head);
  }
  if (!monthly) headLines.emplace_back(0, 22, contentW, 22);

  // Rows: one per resource, tall enough for their lanes.
  const std::vector<CalendarResource>& resources = in.model->resources;
  std::unordered_map<std::int64_t, std::size_t> rowOf;
  // If an id occurs twice, emplace keeps the first row, and bars for that id go there.
  for (std::size_t r = 0; r < resources.size(); ++r) rowOf.emplace(resources[r].id, r);
  struct Bar {
    const Entry* e;
    qreal x0;
    qreal x1;
    int lane = 0;
  };
  std::vector<std::vector<Bar>> rows(resources.size());
  // Minute 0 is the left edge of the day and 1440 its right edge; days before `first` would come
  // out negative, so the caller cuts those entries first.
  const auto xOf = [&](const QDate& day, int minute) {
    return static_cast<qreal>(first.daysTo(day)) * dayW + minute * dayW / 1440;
  };
  for (const Entry& e : entries()) {
    // An entry without resources has no row to stand in and is left out of the timelines.
    if (e.startDay > last || e.endDay < first || e.resourceIds.empty()) continue;
    qreal x0 = e.startDay < first ? 0 : xOf(e.startDay, e.allDay ? 0 : e.startMinute);
    // Cut at the right edge of the content if it goes on after the last day; an all-day entry runs
    // to the end of its own last day.
    qreal x1 = e.endDay > last ? contentW : xOf(e.endDay, e.allDay ? 1440 : e.endMinute);
    if (e.lastsNoTime() && !e.allDay) x1 = x0;
    // Applied before lanes are chosen, so a bar widened to 18 px still pushes its neighbour to
    // another lane.
    x1 = std::max(x1, x0 + kMinBarWidth);
    // An entry shared by several resources gets a bar in each of their rows; an id without a row
    // is passed over.
    for (std::int64_t id : e.resourceIds) {
      auto found = rowOf.find(id);
      if (found != rowOf.end()) rows[found->second].push_back({&e, x0, x1});
    }
  }
  const qreal fill = resources.empty() ? 0 : bodyH / static_cast<qreal>(resources.size());
  // Running total with one more place than there are rows: row r lies between rowTop[r] and
  // rowTop[r + 1], and the last value is the full height, 0 without resources.
  std::vector<qreal> rowTop(resources.size() + 1, 0);
  for (std::size_t r = 0; r < resources.size(); ++r) {
    std::vector<Bar>& bars = rows[r];
    // First-fit by start gives as few lanes as the overlaps allow; unsorted bars could take more.
    std::sort(bars.begin(), bars.end(), [](const Bar& a, const Bar& b) {
      if (a.x0 != b.x0) return a.x0 < b.x0;
      return a.e->index < b.e->index;
    });
    std::vector<qreal> laneEnds;
    for (Bar& b : bars) {
      auto free = std::find_if(laneEnds.begin(), laneEnds.end(),
                               [&](qreal end) { return end <= b.x0; });
      if (free == laneEnds.end()) {
        b.lane = static_cast<int>(laneEnds.size());
        laneEnds.push_back(b.x1);
      } else {
        b.lane = static_cast<int>(free - laneEnds.begin());
        *free = b.x1;
      }
    }
    const qreal needed = static_cast<qreal>(laneEnds.size()) * (barH + 2) + 8;
    // The tallest of three needs wins: 60 px for the avatar and name, the lanes, or an equal share
    // of the body. Three lanes of 20 px bars need 3 * 22 + 8 = 74.
    rowTop[r + 1] = rowTop[r] + std::max({qreal(60), needed, fill});
  }
  const qreal contentH = rowTop.back();
  out.bodyContent = QSizeF(contentW, contentH);

  auto& shades = out.shades[static_cast<int>(Region::Body)];
  auto& lines = out.lines[static_cast<int>(Region::Body)];
  for (int d = 0; d < nDays; ++d) {
    if (weekend(first.addDays(d))) shades.emplace_back(d * dayW, 0, dayW, contentH);
  }
  for (int s = 1; s < nDays * perDay; ++s) lines.emplace_back(s * slotW, 0, s * slotW, contentH);
  auto& rowLines = out.lines[static_cast<int>(Region::RowHeader)];
  for (std::size_t r = 0; r < resources.size(); ++r) {
    const qreal y = rowTop[r];
    const qreal rowH = rowTop[r + 1] - y;
    const CalendarResource& resource = resources[r];
    lines.emplace_back(0, rowTop[r + 1], contentW, rowTop[r + 1]);
    rowLines.emplace_back(0, rowTop[r + 1], kResourceColumnWidth, rowTop[r + 1]);
    // The 28 px match the size in which the canvas asks for the picture, and the last value is the
    // position in the model's list of resources.
    out.avatars.push_back({Region::RowHeader, QRectF(11, y + 6, 28, 28), static_cast<int>(r)});
    label(Region::RowHeader, QRectF(1, y + 36, kResourceColumnWidth - 2, 14),
          m.name(resource.displayName, kResourceColumnWidth - 2), TextStyle::ResourceName);
    target(Region::RowHeader, QRectF(0, y, kResourceColumnWidth, rowH), Target::Kind::Resource,
           std::nullopt, resource.id);
    for (int d = 0; d < nDays; ++d) {
      const QDate day = first.addDays(d);
      for (int s = 0; s < perDay; ++s) {
        const DateTime at = monthly ? startOfDay(day) : startOfDay(day, s * 60);
        const DateTime until = monthly || s == 23 ? startOfDay(day.addDays(1))
                                                  : startOfDay(day, (s + 1) * 60);
        // Every slot exists once per resource and carries its id, so the same hour in two rows
        // stays distinct for taps and for the selection.
        target(Region::Body, QRectF(d * dayW + s * slotW, y, slotW, rowH), Target::Kind::Slot, at,
               resource.id, until.microsecondsSinceEpoch());
      }
    }
    for (const Bar& b : rows[r]) {
      item(Region::Body, QRectF(b.x0 + 1, y + 4 + b.lane * (barH + 2), b.x1 - b.x0 - 2, barH), *b.e,
           false);
    }
  }
  // A display date outside the range is brought to the nearest end. With 40 px hours, the third
  // day at 10:00 gives 2 * 960 + 9 * 40 = 2280, one hour before the time itself.
  const qint64 displayDay = std::clamp<qint64>(first.daysTo(in.display), 0, nDays - 1);
  const int hour = monthly ? 0 : std::max(0, in.displayMinute / 60 - 1);
  out.initialScroll = QPointF(displayDay * dayW + hour * slotW, 0);
}

// Lists the days that have entries, one under another, with a banner at each new month and a label
// at each new week. It replaces the days set by buildLayout with the range it really covers.
void Builder::schedule() {
  const qreal w = in.size.width();
  out.regions[static_cast<int>(Region::Body)] = QRectF(0, 0, w, in.size.height());
  QDate first = in.rangeFirst.value_or(QDate());
  QDate last = in.rangeLast.value_or(QDate());
  // Unless both ends are given, the range is stretched to take in all entries. With no entries and
  // no range the dates stay invalid, and the list stays empty.
  if (!in.rangeFirst || !in.rangeLast) {
    for (const Entry& e : entries()) {
      if (!first.isValid() || e.startDay < first) first = e.startDay;
      if (!last.isValid() || e.endDay > last) last = e.endDay;
    }
  }
  out.days = {first, last};
  std::map<QDate, std::vector<const Entry*>> byDay;
  if (first.isValid() && last.isValid()) {
    for (const Entry& e : entries()) {
      if (e.startDay > last || e.endDay < first) continue;
      const QDate to = std::min(e.endDay, last);
      // An entry of several days is listed under each of them within the range. The map keeps the
      // days in date order, which the month and week headings depend on.
      for (QDate d = std::max(e.startDay, first); d <= to; d = d.addDays(1)) byDay[d].push_back(&e);
    }
  }
  const qreal dateW = 56;
  const qreal rowW = std::max<qreal>(0, w - dateW - 8);
  qreal y = 0;
  int month = -1;
  QDate week;
  std::optional<qreal> shownFrom;
  for (auto& [day, list] : byDay) {
    std::stable_sort(list.begin(), list.end(), [](const Entry* a, const Entry* b) {
      if (a->allDay != b->allDay) return a->allDay;
      return a->startUs < b->startUs;
    });
    const qreal blockTop = y;
    // Year and month in one number, so December 2024 (24300) and January 2025 (24301) differ, and
    // so do two Januaries.
    if (day.year() * 12 + day.month() != month) {
      month = day.year() * 12 + day.month();
      out.shades[static_cast<int>(Region::Body)].emplace_back(0, y, w, 44);
      label(Region::Body, QRectF(12, y, w - 24, 44), monthTitle(day), TextStyle::Banner,
            Qt::AlignLeft | Qt::AlignVCenter);
      y += 44;
      // Forgetting the week makes its label appear again under the new banner, even when the month
      // changes in the middle of a week.
      week = QDate();
    }
    if (weekStart(day) != week) {
      week = weekStart(day);
      const QDate to = week.addDays(6);
      const QString text = QString::number(week.day()) + QLatin1Char(' ') +
                           french().standaloneMonthName(week.month(), QLocale::ShortFormat) +
                           QStringLiteral(" - ") + QString::number(to.day()) + QLatin1Char(' ') +
                           french().standaloneMonthName(to.month(), QLocale::ShortFormat);
      label(Region::Body, QRectF(dateW + 4, y, rowW, 28), text, TextStyle::WeekLabel,
            Qt::AlignLeft | Qt::AlignVCenter);
      y += 28;
    }
    // Taken from before any banner or week label of this day, so that these are in view too when
    // the list opens there.
    if (!shownFrom && day >= in.display) shownFrom = blockTop;
    const qreal height = static_cast<qreal>(list.size()) * kAgendaRowHeight;
    dayBadge(Region::Body, day, 0, y + 4, dateW, 26);
    target(Region::Body, QRectF(0, y, dateW, height), Target::Kind::OpenDay, startOfDay(day));
    for (std::size_t i = 0; i < list.size(); ++i) {
      const QRectF rect(dateW + 4, y + i * kAgendaRowHeight + 3, rowW, kAgendaRowHeight - 6);
      item(Region::Body, rect, *list[i], true);
      // Tapping a row gives its day as well as the appointment; the gaps between rows have no
      // target.
      target(Region::Body, rect, Target::Kind::Cell, startOfDay(day), std::nullopt,
             startOfDay(day.addDays(1)).microsecondsSinceEpoch());
    }
    y += height;
  }
  out.bodyContent = QSizeF(w, y);
  // With nothing on or after the display date the list opens at its end: y is beyond the scroll
  // range and the scroll bar clamps it.
  out.initialScroll = QPointF(0, shownFrom.value_or(y));
}

}  // namespace

// French month names are written in lower case, so the first letter is raised for a title:
// "Janvier 2025".
QString monthTitle(const QDate& day) {
  return capitalised(french().standaloneMonthName(day.month())) + QLatin1Char(' ') +
         QString::number(day.year());
}

QString dayTitle(const QDate& day) {
  return QString::number(day.day()) + QLatin1Char(' ') + french().monthName(day.month()) +
         QLatin1Char(' ') + QString::number(day.year());
}

// The table is keyed by the day number as text, "1" for Monday to "7" for Sunday. A day that is
// not found gives an empty label.
QString weekdayShort(const QDate& day) {
  const auto& names = dayData();
  const auto found = names.find(std::to_string(day.dayOfWeek()));
  return found == names.end() ? QString() : QString::fromStdString(found->second);
}

// Spans include their start and exclude their end, so 10:00 belongs to the slot that starts then.
// The resource must be equal, which means that an empty one matches only places without a
// resource. Between spans of equal length the first one added wins.
std::optional<std::pair<Region, QRectF>> Layout::cellOf(
    const DateTime& at, std::optional<std::int64_t> resource) const {
  // The narrowest slot or cell that holds the instant.
  const std::int64_t us = at.microsecondsSinceEpoch();
  const Target* best = nullptr;
  for (const Target& t : targets) {
    if (t.kind != Target::Kind::Slot && t.kind != Target::Kind::Cell) continue;
    if (!t.date || t.endUs == 0 || t.resource != resource) continue;
    const std::int64_t from = t.date->microsecondsSinceEpoch();
    if (us < from || us >= t.endUs) continue;
    if (!best || t.endUs - from < best->endUs - best->date->microsecondsSinceEpoch()) best = &t;
  }
  if (!best) return std::nullopt;
  return std::pair{best->region, best->rect};
}

Layout buildLayout(const LayoutInput& in) {
  Layout out;
  out.view = in.view;
  out.days = visibleDays(in.view, in.display);
  static const Model empty;
  // Works on a copy so that a null model can be replaced by the shared empty one without touching
  // the caller's input. The Builder refers to this copy and must not outlive the function.
  LayoutInput given = in;
  if (!given.model) given.model = &empty;
  // view and days are set before this point because the Builder's methods read them from the
  // result.
  Builder b{given, out, Metrics(given)};
  if (in.view == CalendarViewKind::Month) {
    b.month();
  } else if (isDayColumns(in.view)) {
    b.dayColumns();
  } else if (isTimeline(in.view)) {
    b.timeline();
  } else {
    b.schedule();
  }
  return out;
}

}  // namespace zelvora::calendar
