/*
 * Puts a header of navigation controls above a canvas that draws the appointments and reports
 * taps. What the calendar shows is kept in State; a change of data, view, dates or bounds is
 * stored there first, then refresh hands the canvas a new LayoutInput and brings the header in
 * line. Signals go out after that, so listeners read the new state. The buttons use the same
 * public setters as outside callers. The appointments are a snapshot, so a change in the source
 * shows after reload.
 */
#include "presentation/gestion_taches/calendar/planning_calendar.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

#include "core/clock.h"
#include "core/platform.h"
#include "presentation/core/app_fonts.h"
#include "presentation/core/app_icons.h"
#include "presentation/core/date_picker_dialog.h"
#include "presentation/core/navigator.h"
#include "presentation/core/popover.h"
#include "presentation/gestion_taches/calendar/calendar_canvas.h"
#include "presentation/core/palette.h"

namespace zelvora {
namespace {

using calendar::CalendarCanvas;
using calendar::Target;

const QColor kInk(0x13, 0x13, 0x13);
const QColor kIcon(0x49, 0x4C, 0x5D);

// `key` ends up in the object name of the menu entry, `text` is what the user reads.
struct ViewName {
  CalendarViewKind kind;
  const char* key;
  const char* text;
};

// The menu lists the views in this order and takes its height from the size of the array.
constexpr std::array<ViewName, 9> kViews{{
    {CalendarViewKind::Day, "day", "Jour"},
    {CalendarViewKind::Week, "week", "Semaine"},
    {CalendarViewKind::WorkWeek, "workWeek", "Semaine de travail"},
    {CalendarViewKind::Month, "month", "Mois"},
    {CalendarViewKind::TimelineDay, "timelineDay", "Chronologie jour"},
    {CalendarViewKind::TimelineWeek, "timelineWeek", "Chronologie semaine"},
    {CalendarViewKind::TimelineWorkWeek, "timelineWorkWeek", "Chronologie semaine de travail"},
    {CalendarViewKind::TimelineMonth, "timelineMonth", "Chronologie mois"},
    {CalendarViewKind::Schedule, "schedule", "Agenda"},
}};

// Minutes since local midnight, 0 to 1439. Paging and the date picker use it to keep the time of
// day when the day changes.
int minuteOf(const DateTime& at) {
  const DateTimeFields f = at.toLocal().fields();
  return f.hour * 60 + f.minute;
}

// The date text of the header with its drop-down arrow; the text is cut
// with an ellipsis when the header is narrow.
class DateButton final : public QAbstractButton {
 public:
  explicit DateButton(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(32);
  }
  QSize sizeHint() const override {
    // The 32 extra pixels match the margins in paintEvent (6 on the left, 26 on the right), so at
    // this width the text fits without being cut.
    return {QFontMetrics(font()).horizontalAdvance(text()) + 12 + 20, 32};
  }
  // Far below the usual hint, so a narrow header can squeeze the date instead of pushing the
  // buttons out.
  QSize minimumSizeHint() const override { return {60, 32}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isDown() || hasFocus()) p.fillRect(rect(), QColor(0xF2, 0xF4, 0xF8));
    const QRect textRect = rect().adjusted(6, 0, -26, 0);
    p.setPen(kInk);
    p.setFont(font());
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(font()).elidedText(text(), Qt::ElideRight, textRect.width()));
    // The arrow follows a short text but stops where a cut one ends. In a button 120 wide the text
    // has 88: a text of 50 puts the arrow at 58, one of 150 puts it at 96, where its 20 pixels
    // still fit.
    const int textWidth = std::min(QFontMetrics(font()).horizontalAdvance(text()), textRect.width());
    p.drawPixmap(6 + textWidth + 2, (height() - 20) / 2,
                 AppIcons::glyph(Glyph::arrowDropDown, kIcon, 20));
  }
};

QPixmap chevron(bool back) {
  const QPixmap right = AppIcons::glyph(Glyph::chevronRight, kIcon, 22);
  // Mirroring the right chevron gives the left one, so both have the same shape.
  return back ? right.transformed(QTransform().scale(-1, 1)) : right;
}

// Nine squares: the view switcher.
QPixmap viewsGlyph() {
  QPixmap pixmap(22, 22);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(kIcon);
  for (int r = 0; r < 3; ++r) {
    // Squares of 4.5 start at 3, 9 and 15, which leaves gaps of 1.5 and ends at 19.5 within the 22
    // pixels.
    for (int c = 0; c < 3; ++c) p.drawRoundedRect(QRectF(3 + c * 6, 3 + r * 6, 4.5, 4.5), 1, 1);
  }
  return pixmap;
}

QToolButton* iconButton(const QPixmap& icon, const QString& name, const QString& tip,
                        QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setAutoRaise(true);
  b->setIcon(QIcon(icon));
  b->setIconSize(icon.size());
  b->setFixedSize(32, 32);
  b->setToolTip(tip);
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

}  // namespace

// The data source is borrowed: reload reads through the pointer, so it must stay valid until
// another one, or null, is set. The widgets belong to their Qt parents. The canvas is given the
// address of `model`, which stays the same because State lives on the heap and reload assigns into
// it.
struct PlanningCalendar::State {
  const CalendarDataSource* source = nullptr;
  CalendarViewKind view = CalendarViewKind::Week;
  DateTime displayDate;
  std::optional<DateTime> selectedDate;
  std::optional<std::int64_t> selectedResource;  // the row of a tapped timeline slot
  std::optional<DateTime> min;
  std::optional<DateTime> max;
  QColor accent{0x44, 0x44, 0x44};
  calendar::Model model;

  CalendarCanvas* canvas = nullptr;
  QToolButton* previous = nullptr;
  QToolButton* next = nullptr;
  DateButton* date = nullptr;
  QLabel* week = nullptr;
  QToolButton* views = nullptr;
  // Turns null by itself once the popover is deleted, so it can be tested at any time.
  QPointer<Popover> viewMenu;

  // Either bound may be missing. Compares instants, not days, so a time later on the last day is
  // pulled back to `max`. Expects min <= max, which setNavigableRange sees to.
  DateTime clamped(DateTime at) const {
    if (min && at.isBefore(*min)) at = *min;
    if (max && at.isAfter(*max)) at = *max;
    return at;
  }
  // Asks whether the page after the step still touches the range, not whether the stepped date
  // lies in it. In the week view with `max` on a Tuesday, a step from the Friday before lands on
  // the Friday after `max`; that week begins on a Sunday before `max`, so the step is allowed and
  // setDisplayDate then clamps the date to `max`.
  bool canStep(int steps) const {
    if (view == CalendarViewKind::Schedule) return false;
    const QDate target = calendar::stepped(view, calendar::dayOf(displayDate), steps);
    const calendar::DayRange days = calendar::visibleDays(view, target);
    if (steps > 0) return !max || days.first <= calendar::dayOf(*max);
    return !min || days.last >= calendar::dayOf(*min);
  }
};

PlanningCalendar::PlanningCalendar(QWidget* parent)
    : QWidget(parent), state_(std::make_unique<State>()) {
  setObjectName(QStringLiteral("PlanningCalendar"));
  State& s = *state_;
  s.displayDate = Clock::now();

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new QWidget(this);
  header->setObjectName(QStringLiteral("calendarHeader"));
  header->setFixedHeight(calendar::kHeaderHeight);
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(4, 4, 4, 4);
  row->setSpacing(2);
  s.previous = iconButton(chevron(true), QStringLiteral("calendarPrevious"),
                          QStringLiteral("Precedent"), header);
  s.next = iconButton(chevron(false), QStringLiteral("calendarNext"), QStringLiteral("Suivant"),
                      header);
  s.date = new DateButton(header);
  s.date->setObjectName(QStringLiteral("calendarDate"));
  QFont dateFont = font();
  dateFont.setPixelSize(Platform::isPhone() ? 14 : 15);
  s.date->setFont(AppFonts::weighted(dateFont, QFont::DemiBold));
  QToolButton* today = iconButton(AppIcons::glyph(Glyph::calendar, kIcon, 22),
                                  QStringLiteral("calendarToday"), QStringLiteral("Aujourd'hui"),
                                  header);
  s.week = new QLabel(header);
  s.week->setObjectName(QStringLiteral("calendarWeekNumber"));
  QFont weekFont = font();
  weekFont.setPixelSize(12);
  s.week->setFont(AppFonts::weighted(weekFont, QFont::Medium));
  QPalette weekPalette = s.week->palette();
  weekPalette.setColor(QPalette::WindowText, kGrey);
  s.week->setPalette(weekPalette);
  s.views = iconButton(viewsGlyph(), QStringLiteral("calendarViews"), QStringLiteral("Vues"), header);
  row->addWidget(s.previous);
  row->addWidget(s.next);
  // The date takes the width the other controls leave, which keeps them at the right edge.
  row->addWidget(s.date, 1);
  row->addWidget(today);
  row->addSpacing(4);
  row->addWidget(s.week);
  row->addSpacing(4);
  row->addWidget(s.views);
  column->addWidget(header);

  auto* line = new QWidget(this);
  line->setFixedHeight(1);
  // A plain QWidget does not paint its Window colour unless asked to, and the separator is nothing
  // but that colour.
  line->setAutoFillBackground(true);
  QPalette linePalette = line->palette();
  linePalette.setColor(QPalette::Window, kBorder);
  line->setPalette(linePalette);
  column->addWidget(line);

  s.canvas = new CalendarCanvas(this);
  s.canvas->setAccent(s.accent);
  column->addWidget(s.canvas, 1);

  connect(s.previous, &QToolButton::clicked, this, &PlanningCalendar::showPrevious);
  connect(s.next, &QToolButton::clicked, this, &PlanningCalendar::showNext);
  connect(today, &QToolButton::clicked, this, &PlanningCalendar::showToday);
  connect(s.date, &QAbstractButton::clicked, this, [this] { openDatePicker(); });
  connect(s.views, &QToolButton::clicked, this, &PlanningCalendar::openViewSwitcher);
  connect(s.canvas, &CalendarCanvas::tapped, this,
          [this](const CalendarTap& tap, std::optional<Target::Kind> kind) {
            State& st = *state_;
            // setView and setDisplayDate emit signals, and a slot connected to them may delete
            // this calendar. The guard is checked after each before `this` is used again.
            QPointer<PlanningCalendar> alive(this);
            if ((kind == Target::Kind::Slot || kind == Target::Kind::Cell) && tap.date) {
              st.selectedDate = tap.date;
              st.selectedResource = tap.resourceId;
              // The month's agenda lists the selected day, so a new selection changes the layout
              // itself there.
              if (st.view == CalendarViewKind::Month) refresh(false);
            }
            if (kind == Target::Kind::OpenDay && tap.date) {
              // The view changes before the date, so listeners get viewChanged first.
              // setDisplayDate may still clamp the tapped day to the navigable range.
              setView(CalendarViewKind::Day);
              if (!alive) return;
              setDisplayDate(*tap.date);
              if (!alive) return;
            }
            // Sent last, so a listener already finds the new selection, or the day view opened by
            // the tap.
            emit tapped(tap);
          });
  refresh(true);
}

PlanningCalendar::~PlanningCalendar() = default;

// Rebuilds the canvas input and the header from State. `toDisplay` is true when the view or the
// display date changed, and false when new data, a selection or new bounds should not count as a
// move to the display date.
void PlanningCalendar::refresh(bool toDisplay) {
  State& s = *state_;
  calendar::LayoutInput in;
  in.view = s.view;
  in.display = calendar::dayOf(s.displayDate);
  in.displayMinute = minuteOf(s.displayDate);
  in.today = calendar::dayOf(Clock::now());
  // Without a selection the agenda day stays empty; the display date is not put in its place.
  if (s.selectedDate) in.agendaDay = calendar::dayOf(*s.selectedDate);
  if (s.min) in.rangeFirst = calendar::dayOf(*s.min);
  if (s.max) in.rangeLast = calendar::dayOf(*s.max);
  in.model = &s.model;
  s.canvas->setInput(in, toDisplay);
  s.canvas->setSelection(s.selectedDate, s.selectedResource);

  const bool paged = s.view != CalendarViewKind::Schedule;
  s.previous->setVisible(paged);
  s.next->setVisible(paged);
  // Depends on the view, the display date and the bounds, so a change to one of these has to come
  // through here.
  s.previous->setEnabled(s.canStep(-1));
  s.next->setEnabled(s.canStep(1));
  const bool dayTitle = s.view == CalendarViewKind::Day || s.view == CalendarViewKind::TimelineDay;
  s.date->setText(dayTitle ? calendar::dayTitle(in.display) : calendar::monthTitle(in.display));
  s.date->updateGeometry();
  const bool withWeek = s.view == CalendarViewKind::Day || calendar::isTimeline(s.view);
  s.week->setVisible(withWeek);
  s.week->setText(QStringLiteral("Sem. %1").arg(calendar::weekNumber(in.display)));
}

// Null is allowed and empties the calendar, since Model::read then gives an empty model.
void PlanningCalendar::setDataSource(const CalendarDataSource* source) {
  state_->source = source;
  reload();
}

void PlanningCalendar::reload() {
  state_->model = calendar::Model::read(state_->source);
  refresh(false);
}

void PlanningCalendar::setView(CalendarViewKind view) {
  // Choosing the current view again neither rebuilds the layout nor emits a signal.
  if (state_->view == view) return;
  state_->view = view;
  refresh(true);
  emit viewChanged(view);
}
CalendarViewKind PlanningCalendar::view() const { return state_->view; }

void PlanningCalendar::setDisplayDate(DateTime date) {
  // Clamped before the comparison: when the calendar already stands at `max`, asking for a later
  // date changes nothing and emits nothing.
  date = state_->clamped(date);
  if (date == state_->displayDate) return;
  state_->displayDate = date;
  refresh(true);
  emit displayDateChanged(date);
}
DateTime PlanningCalendar::displayDate() const { return state_->displayDate; }

void PlanningCalendar::setSelectedDate(std::optional<DateTime> date) {
  state_->selectedDate = date;
  // A date set from outside names no timeline row, so the row of an earlier tap must not stay with
  // it.
  state_->selectedResource.reset();
  refresh(false);
}
std::optional<DateTime> PlanningCalendar::selectedDate() const { return state_->selectedDate; }

void PlanningCalendar::setNavigableRange(DateTime min, DateTime max) {
  // Bounds given in reverse are swapped, as clamped and canStep rely on their order.
  if (max.isBefore(min)) std::swap(min, max);
  state_->min = min;
  state_->max = max;
  const DateTime inside = state_->clamped(state_->displayDate);
  if (inside == state_->displayDate) {
    // Even when the display date stays, the arrows and the schedule's first and last day depend on
    // the bounds.
    refresh(false);
    return;
  }
  state_->displayDate = inside;
  refresh(true);
  emit displayDateChanged(inside);
}

// The view menu reads the accent when it is built, so a menu that is already open keeps the old
// colour.
void PlanningCalendar::setAccentColor(QColor color) {
  state_->accent = color;
  state_->canvas->setAccent(color);
}

void PlanningCalendar::showPrevious() {
  // The check also covers direct calls, which a disabled button does not stop, and the schedule
  // view, which has no pages.
  if (!canShowPrevious()) return;
  const State& s = *state_;
  const QDate day = calendar::stepped(s.view, calendar::dayOf(s.displayDate), -1);
  // The time of day goes along: from 10:30 in the week view, the new date is seven days earlier at
  // 10:30, with the seconds dropped. The result may lie before `min`, in which case setDisplayDate
  // clamps it.
  setDisplayDate(calendar::startOfDay(day, minuteOf(s.displayDate)));
}

void PlanningCalendar::showNext() {
  if (!canShowNext()) return;
  const State& s = *state_;
  const QDate day = calendar::stepped(s.view, calendar::dayOf(s.displayDate), 1);
  setDisplayDate(calendar::startOfDay(day, minuteOf(s.displayDate)));
}

// When the present lies outside the navigable range, this ends at the nearer bound.
void PlanningCalendar::showToday() { setDisplayDate(Clock::now()); }

bool PlanningCalendar::canShowPrevious() const { return state_->canStep(-1); }
bool PlanningCalendar::canShowNext() const { return state_->canStep(1); }

// Returns at once with the dialog open; the choice arrives later through `finished`. The dialog
// deletes itself on closing, so the returned pointer must not be used after that.
QDialog* PlanningCalendar::openDatePicker() {
  const State& s = *state_;
  auto* dialog = new DatePickerDialog(calendar::dayOf(s.displayDate), this);
  QCalendarWidget* picker = dialog->calendar();
  picker->setFirstDayOfWeek(Qt::Sunday);
  // The range goes in before the selection, because QCalendarWidget holds the selected date within
  // its range. A missing bound falls back to the dialog's own limit.
  picker->setDateRange(s.min ? calendar::dayOf(*s.min) : DatePickerDialog::firstDate(),
                       s.max ? calendar::dayOf(*s.max) : DatePickerDialog::lastDate());
  picker->setSelectedDate(calendar::dayOf(s.displayDate));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  Navigator::instance().pushOverlay(dialog, [dialog] { dialog->reject(); });
  connect(dialog, &QDialog::finished, this, [this, dialog](int result) {
    // Runs for accepted and cancelled dialogs alike, so it comes before the result check.
    // Otherwise the navigator would keep a callback to a deleted dialog.
    Navigator::instance().removeOverlay(dialog);
    if (result != QDialog::Accepted) return;
    // Takes the time of day as it is when the dialog ends, which may differ from when it opened.
    setDisplayDate(calendar::startOfDay(dialog->selectedDate(), minuteOf(state_->displayDate)));
  });
  dialog->open();
  return dialog;
}

void PlanningCalendar::openViewSwitcher() {
  State& s = *state_;
  // A second press while the menu is open does not stack another one on top.
  if (s.viewMenu && !s.viewMenu->isClosed()) return;
  auto* content = new QWidget();
  content->setObjectName(QStringLiteral("calendarViewList"));
  auto* list = new QVBoxLayout(content);
  list->setContentsMargins(4, 4, 4, 4);
  list->setSpacing(0);
  for (const ViewName& v : kViews) {
    auto* entry = new QPushButton(QString::fromUtf8(v.text), content);
    entry->setObjectName(QStringLiteral("calendarView_") + QLatin1String(v.key));
    entry->setFlat(true);
    entry->setCursor(Qt::PointingHandCursor);
    entry->setFixedHeight(32);
    // The list is built anew at each opening, so the highlighted entry matches the view of that
    // moment.
    const bool current = v.kind == s.view;
    entry->setStyleSheet(
        QStringLiteral("QPushButton { text-align: left; padding: 0 12px; border: none; "
                       "color: %1; font-weight: %2; }")
            .arg(current ? s.accent.name() : kInk.name(), current ? "600" : "400"));
    const CalendarViewKind kind = v.kind;
    connect(entry, &QPushButton::clicked, this, [this, kind] {
      // The menu is told to close before setView emits viewChanged, so listeners do not run ahead
      // of that.
      if (state_->viewMenu) state_->viewMenu->dismiss();
      setView(kind);
    });
    list->addWidget(entry);
  }
  s.viewMenu = Popover::open(
      s.views, content,
      {.size = QSize(250, static_cast<int>(kViews.size()) * 32 + 11),
       .background = QColor(0xFD, 0xFD, 0xFE)});
}

// Taken from the canvas layout rather than visibleDays, which would give a single day for the
// schedule.
QDate PlanningCalendar::firstVisibleDay() const { return state_->canvas->layout().days.first; }
QDate PlanningCalendar::lastVisibleDay() const { return state_->canvas->layout().days.last; }

QWidget* PlanningCalendar::drawingArea() const { return state_->canvas->viewport(); }

// `index` is the position in the data source, which Model::read keeps as the position in the
// entries. An appointment drawn as several boxes is revealed at the first one in the layout; one
// without a box in the current view gives nullopt.
std::optional<QPoint> PlanningCalendar::revealAppointment(int index) {
  const calendar::Layout& layout = state_->canvas->layout();
  for (const calendar::Item& item : layout.items) {
    if (item.entry == index) return state_->canvas->reveal(item.region, item.rect);
  }
  return std::nullopt;
}

std::optional<QPoint> PlanningCalendar::revealDate(DateTime at,
                                                   std::optional<std::int64_t> resourceId) {
  // The resource picks the row on the timelines. No matching slot or cell gives nullopt, and the
  // canvas does not scroll.
  const auto cell = state_->canvas->layout().cellOf(at, resourceId);
  if (!cell) return std::nullopt;
  return state_->canvas->reveal(cell->first, cell->second);
}

std::optional<QPoint> PlanningCalendar::revealDayOpener(QDate day) {
  const DateTime at = calendar::startOfDay(day);
  for (const Target& t : state_->canvas->layout().targets) {
    // Matches on the exact instant, so the target must carry local midnight of `day`. A target
    // without a date compares unequal.
    if (t.kind == Target::Kind::OpenDay && t.date == at) {
      return state_->canvas->reveal(t.region, t.rect);
    }
  }
  return std::nullopt;
}

}  // namespace zelvora
