/*
 * Paints the calendar from a ready layout and turns mouse input into taps and scrolling. New input
 * or a new size marks the layout stale, and ensureLayout rebuilds it at the next paint, hit test
 * or layout() call, so several changes in a row cost one build. Scrolling is held in two places:
 * the scroll bars move the body and, on one axis each, its headers, while agendaScroll_ moves the
 * agenda. offsetOf joins the two, and painting, locate and reveal all go through it, so that they
 * agree on where a point lies.
 */
#include "presentation/gestion_taches/calendar/calendar_canvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

#include "core/platform.h"
#include "presentation/core/app_fonts.h"
#include "presentation/core/components/pull_refresh.h"
#include "presentation/gestion_taches/calendar/resource_images.h"
#include "presentation/core/palette.h"

namespace zelvora::calendar {
namespace {

// Measured as horizontal plus vertical travel from the press: 5 px across and 3 px down already
// make a drag.
constexpr int kDragDistance = 8;
constexpr int kLongPressMs = 600;
constexpr int kAvatarSize = 28;

const QColor kBackground(0xFF, 0xFF, 0xFF);
const QColor kLine(0xE1, 0xE1, 0xE4);
const QColor kShade(0xF2, 0xF4, 0xF8);
const QColor kLightGrey(0xB4, 0xB5, 0xBE);

// Position of a style in fonts_, which has ten places; a style added to the enum needs a larger
// array and a font set in ensureLayout.
int styleIndex(TextStyle s) { return static_cast<int>(s); }

}  // namespace

CalendarCanvas::CalendarCanvas(QWidget* parent) : QAbstractScrollArea(parent) {
  setObjectName(QStringLiteral("calendarCanvas"));
  setFrameShape(QFrame::NoFrame);
  viewport()->setAutoFillBackground(false);
  // Qt no longer clears the viewport before a paint, so paintEvent has to fill all of it itself.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  const Qt::ScrollBarPolicy policy =
      Platform::isPhone() ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
  setHorizontalScrollBarPolicy(policy);
  setVerticalScrollBarPolicy(policy);
  images_ = new ResourceImages(this);
  // Pictures may come after the paint that asked for them; the repaint then picks them up.
  connect(images_, &ResourceImages::arrived, viewport(), qOverload<>(&QWidget::update));
  longPress_.setSingleShot(true);
  longPress_.setInterval(kLongPressMs);
  // Fires while the button is still down. longPressed_ keeps the release that follows from
  // reporting the same press a second time.
  connect(&longPress_, &QTimer::timeout, this, [this] {
    if (!pressAt_ || dragging_) return;
    longPressed_ = true;
    tapAt(*pressAt_);
  });
  accent_ = QColor(0x44, 0x44, 0x44);
  // The agenda scrolls on its own: a pull there starts only at its top.
  PullRefresh::setTopTest(this, [this](const QPoint& at) {
    // A point in no region, or in another region than the agenda, passes the test; within the
    // agenda it passes only when the list is at its top.
    const auto located = locate(at);
    return !located || located->first != Region::Agenda || agendaScroll_ <= 0;
  });
}

// A request to scroll to the display date is kept until the next layout, so a second call with
// `toDisplay` false before that does not cancel it.
void CalendarCanvas::setInput(const LayoutInput& input, bool toDisplay) {
  input_ = input;
  dirty_ = true;
  toDisplay_ = toDisplay_ || toDisplay;
  viewport()->update();
}

void CalendarCanvas::setSelection(std::optional<DateTime> at,
                                  std::optional<std::int64_t> resource) {
  selected_ = at;
  selectedResource_ = resource;
  // With a stale layout the search is left to ensureLayout, which runs it against the new cells.
  if (!dirty_) findSelection();
  viewport()->update();
}

void CalendarCanvas::setAccent(const QColor& accent) {
  accent_ = accent;
  viewport()->update();
}

const Layout& CalendarCanvas::layout() {
  ensureLayout();
  return layout_;
}

// The size, font and phone flag given to setInput are overwritten here with the widget's own, so
// the layout fits what is on screen now.
void CalendarCanvas::ensureLayout() {
  if (!dirty_) return;
  dirty_ = false;
  input_.size = viewport()->size();
  input_.font = font();
  input_.phone = Platform::isPhone();
  layout_ = buildLayout(input_);

  const QFont base = font();
  const bool phone = input_.phone;
  auto sized = [&](int px, int weight) {
    QFont f = base;
    f.setPixelSize(px);
    return AppFonts::weighted(f, weight);
  };
  // Titles, names and times are shortened to fit in calendar_layout.cpp with sizes of its own;
  // changing a size here without changing it there makes text overrun its box or end too early.
  fonts_[styleIndex(TextStyle::Weekday)] = sized(phone ? 10 : 11, QFont::Medium);
  fonts_[styleIndex(TextStyle::DayNumber)] = sized(phone ? 13 : 14, QFont::Medium);
  fonts_[styleIndex(TextStyle::OtherMonth)] = fonts_[styleIndex(TextStyle::DayNumber)];
  fonts_[styleIndex(TextStyle::Today)] = sized(phone ? 13 : 14, QFont::DemiBold);
  fonts_[styleIndex(TextStyle::TodayText)] = sized(phone ? 10 : 11, QFont::DemiBold);
  fonts_[styleIndex(TextStyle::Hour)] = sized(10, QFont::Normal);
  fonts_[styleIndex(TextStyle::ResourceName)] = sized(9, QFont::DemiBold);
  fonts_[styleIndex(TextStyle::More)] = sized(10, QFont::DemiBold);
  fonts_[styleIndex(TextStyle::Banner)] = sized(phone ? 14 : 15, QFont::DemiBold);
  fonts_[styleIndex(TextStyle::WeekLabel)] = sized(11, QFont::Normal);
  titleFont_ = sized(phone ? 10 : 11, QFont::DemiBold);
  timeFont_ = sized(phone ? 10 : 11, QFont::Normal);
  lineHeight_ = QFontMetrics(titleFont_).height();

  // The ranges come first because a scroll bar clamps a value to its current range: set earlier,
  // the initial position would be cut to the old layout's limits.
  fitScrollBars();
  if (toDisplay_) {
    toDisplay_ = false;
    horizontalScrollBar()->setValue(qRound(layout_.initialScroll.x()));
    verticalScrollBar()->setValue(qRound(layout_.initialScroll.y()));
    agendaScroll_ = 0;
  }
  // The new agenda may be shorter than the old one, which would leave the list scrolled past its
  // end. A list that fits entirely gives an upper limit of 0.
  agendaScroll_ = std::clamp<qreal>(
      agendaScroll_, 0,
      std::max<qreal>(0, layout_.agendaContent - layout_.region(Region::Agenda).height()));
  findSelection();
}

// The range is the part of the content that does not fit: a day of 1152 px in a body 600 px high
// scrolls from 0 to 552. Rounding up keeps a last fraction of a pixel reachable.
void CalendarCanvas::fitScrollBars() {
  const QRectF body = layout_.region(Region::Body);
  const int spareX = std::max(0, qCeil(layout_.bodyContent.width() - body.width()));
  const int spareY = std::max(0, qCeil(layout_.bodyContent.height() - body.height()));
  horizontalScrollBar()->setRange(0, spareX);
  horizontalScrollBar()->setPageStep(qMax(1, qRound(body.width())));
  horizontalScrollBar()->setSingleStep(20);
  verticalScrollBar()->setRange(0, spareY);
  verticalScrollBar()->setPageStep(qMax(1, qRound(body.height())));
  verticalScrollBar()->setSingleStep(20);
}

// Cells outside the timelines carry no resource, and cellOf compares resources for equality, so a
// remembered resource is passed only for a timeline; elsewhere it would match nothing.
void CalendarCanvas::findSelection() {
  selectionRect_.reset();
  if (!selected_ || layout_.view == CalendarViewKind::Schedule) return;
  selectionRect_ =
      layout_.cellOf(*selected_, isTimeline(layout_.view) ? selectedResource_ : std::nullopt);
}

// Headers follow the body on the axis they share with it and stay put on the other, which keeps
// day names over their columns and hours beside their rows.
QPointF CalendarCanvas::offsetOf(Region region) const {
  const qreal x = horizontalScrollBar()->value();
  const qreal y = verticalScrollBar()->value();
  switch (region) {
    case Region::Corner:
      return {0, 0};
    case Region::ColumnHeader:
      return {x, 0};
    case Region::RowHeader:
      return {0, y};
    case Region::Body:
      return {x, y};
    case Region::Agenda:
      return {0, agendaScroll_};
  }
  return {0, 0};
}

// The scroll position is kept across a resize, as far as the new ranges allow, since toDisplay_ is
// not set.
void CalendarCanvas::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  dirty_ = true;
  viewport()->update();
}

// Repaints everything instead of shifting the viewport's pixels, because the headers do not move
// with the body on both axes.
void CalendarCanvas::scrollContentsBy(int, int) { viewport()->update(); }

void CalendarCanvas::paintEvent(QPaintEvent*) {
  ensureLayout();
  QPainter p(viewport());
  p.fillRect(viewport()->rect(), kBackground);
  for (Region r : {Region::Body, Region::RowHeader, Region::ColumnHeader, Region::Corner,
                   Region::Agenda}) {
    paintRegion(p, r);
  }
  // Borders between the parts.
  p.setPen(QPen(kLine, 1));
  const QRectF head = layout_.region(Region::ColumnHeader);
  if (!head.isEmpty()) p.drawLine(QLineF(0, head.bottom(), viewport()->width(), head.bottom()));
  const QRectF rows = layout_.region(Region::RowHeader);
  if (!rows.isEmpty()) p.drawLine(QLineF(rows.right(), rows.top(), rows.right(), rows.bottom()));
  const QRectF agenda = layout_.region(Region::Agenda);
  if (!agenda.isEmpty()) p.drawLine(QLineF(0, agenda.top(), viewport()->width(), agenda.top()));
}

// Layout coordinates start at the region's own top left. The translation places them: with the
// area at y 72 and an offset of 336, an item at 384 is drawn at 72 + 384 - 336 = 120. `seen` is
// the visible part in those same coordinates and serves to skip what lies outside.
void CalendarCanvas::paintRegion(QPainter& p, Region region) {
  const QRectF area = layout_.region(region);
  if (area.isEmpty()) return;
  const int ri = static_cast<int>(region);
  const QPointF offset = offsetOf(region);
  const QRectF seen(offset, area.size());
  p.save();
  p.setClipRect(area);
  p.translate(area.topLeft() - offset);

  for (const QRectF& shade : layout_.shades[ri]) {
    if (shade.intersects(seen)) p.fillRect(shade, kShade);
  }
  p.setPen(QPen(kLine, 1));
  for (const QLineF& line : layout_.lines[ri]) {
    // A horizontal or vertical line spans a rectangle without height or width, which intersects
    // nothing in Qt; the extra pixel on each side makes the test work.
    const QRectF box = QRectF(line.p1(), line.p2()).normalized().adjusted(-1, -1, 1, 1);
    if (box.intersects(seen)) p.drawLine(line);
  }
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(accent_);
  for (const Circle& c : layout_.todays) {
    if (c.region == region) p.drawEllipse(c.center, c.radius, c.radius);
  }
  for (const Avatar& a : layout_.avatars) {
    if (a.region != region || !a.rect.intersects(seen)) continue;
    // A null model does no harm here: buildLayout lays out an empty one in its place, which yields
    // no avatars, so the loop body is not reached.
    const auto& resources = input_.model->resources;
    if (a.resource < 0 || a.resource >= static_cast<int>(resources.size())) continue;
    p.drawPixmap(a.rect.topLeft(),
                 images_->picture(resources[static_cast<std::size_t>(a.resource)], kAvatarSize));
  }
  for (const Label& l : layout_.labels) {
    if (l.region != region || !l.rect.intersects(seen)) continue;
    QColor ink = kDark;
    switch (l.style) {
      case TextStyle::Weekday:
      case TextStyle::Hour:
      case TextStyle::ResourceName:
      case TextStyle::WeekLabel:
        ink = kGrey;
        break;
      case TextStyle::OtherMonth:
        ink = kLightGrey;
        break;
      case TextStyle::Today:
        ink = kLight;
        break;
      case TextStyle::TodayText:
        ink = accent_;
        break;
      case TextStyle::More:
        ink = QColor(0x49, 0x4C, 0x5D);
        break;
      case TextStyle::DayNumber:
      case TextStyle::Banner:
        break;
    }
    p.setFont(fonts_[styleIndex(l.style)]);
    p.setPen(ink);
    p.drawText(l.rect, l.align, l.text);
  }
  const QFont& title = titleFont_;
  const QFont& time = timeFont_;
  const int lineHeight = lineHeight_;
  // Later items are drawn over earlier ones; tapAt searches backwards to match.
  for (const Item& it : layout_.items) {
    if (it.region != region || !it.rect.intersects(seen)) continue;
    p.setPen(Qt::NoPen);
    p.setBrush(it.fill);
    p.drawRoundedRect(it.rect, 3, 3);
    // Too narrow for text, or nothing to write: the coloured box alone is drawn.
    if (it.rect.width() < 8 || (it.title.isEmpty() && it.time.isEmpty())) continue;
    p.setPen(it.ink);
    const QRectF inner = it.rect.adjusted(3, 1, -3, -1);
    // Time gets its own line only where two lines fit. Otherwise the title stands alone, centred
    // if there is no time and little height, at the top in the other cases.
    if (it.time.isEmpty() || inner.height() < 2 * lineHeight) {
      p.setFont(title);
      p.drawText(inner, Qt::AlignLeft | (it.time.isEmpty() && inner.height() < 2 * lineHeight
                                             ? Qt::AlignVCenter
                                             : Qt::AlignTop),
                 it.title);
    } else {
      // Up to three lines high, the pair is centred: with 14 px lines in 40 px, the title starts 6
      // px down and the time ends at 34. Taller boxes keep the text at the top.
      const qreal top = inner.center().y() - lineHeight;
      const bool centred = inner.height() <= 3 * lineHeight;
      const QRectF first(inner.left(), centred ? top : inner.top(), inner.width(), lineHeight);
      p.setFont(title);
      p.drawText(first, Qt::AlignLeft | Qt::AlignVCenter, it.title);
      p.setFont(time);
      p.drawText(first.translated(0, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, it.time);
    }
  }
  // Drawn last so that items do not cover it, and drawn one pixel in so that the 2 px pen stays
  // within the cell.
  if (selectionRect_ && selectionRect_->first == region) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(accent_, 2));
    p.drawRoundedRect(selectionRect_->second.adjusted(1, 1, -1, -1), 4, 4);
  }
  p.restore();
}

// Undoes the translation of paintRegion. Regions are tried in enum order, so on an edge shared by
// two of them the first one wins.
std::optional<std::pair<Region, QPointF>> CalendarCanvas::locate(const QPoint& at) {
  ensureLayout();
  for (int r = 0; r < kRegionCount; ++r) {
    const QRectF& area = layout_.regions[static_cast<std::size_t>(r)];
    if (area.isEmpty() || !area.contains(at)) continue;
    const auto region = static_cast<Region>(r);
    return std::pair{region, QPointF(at) - area.topLeft() + offsetOf(region)};
  }
  return std::nullopt;
}

// The scroll bars clamp, so a place near the edge of the content may not reach the centre. The
// returned point is therefore computed from the offsets after scrolling, not assumed to be the
// middle of the region.
QPoint CalendarCanvas::reveal(Region region, const QRectF& rect) {
  ensureLayout();
  const QRectF area = layout_.region(region);
  const QPointF middle = rect.center();
  if (region == Region::Body || region == Region::ColumnHeader) {
    horizontalScrollBar()->setValue(qRound(middle.x() - area.width() / 2));
  }
  if (region == Region::Body || region == Region::RowHeader) {
    verticalScrollBar()->setValue(qRound(middle.y() - area.height() / 2));
  }
  if (region == Region::Agenda) {
    agendaScroll_ = std::clamp<qreal>(middle.y() - area.height() / 2, 0,
                                      std::max<qreal>(0, layout_.agendaContent - area.height()));
  }
  return (middle - offsetOf(region) + area.topLeft()).toPoint();
}

void CalendarCanvas::tapAt(const QPoint& at) {
  const auto located = locate(at);
  if (!located) return;
  const auto [region, point] = *located;
  CalendarTap tap;
  // The last item drawn is the one seen on top, hence the reverse search.
  for (auto it = layout_.items.rbegin(); it != layout_.items.rend(); ++it) {
    if (it->region == region && it->rect.contains(point)) {
      tap.appointment = it->entry;
      break;
    }
  }
  // The date and resource come from the place under the point, even when an appointment was hit.
  // No match leaves `kind` empty, and the tap is still reported.
  std::optional<Target::Kind> kind;
  for (const Target& t : layout_.targets) {
    if (t.region != region || !t.rect.contains(point)) continue;
    tap.date = t.date;
    tap.resourceId = t.resource;
    kind = t.kind;
    break;
  }
  // Headers and day openers are taps too, but they leave the selection where it was.
  if (kind == Target::Kind::Slot || kind == Target::Kind::Cell) {
    selected_ = tap.date;
    selectedResource_ = tap.resourceId;
    findSelection();
    viewport()->update();
  }
  emit tapped(tap, kind);
}

void CalendarCanvas::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
  pressAt_ = event->position().toPoint();
  lastMove_ = *pressAt_;
  const auto located = locate(*pressAt_);
  // A press outside the regions has nothing to scroll, yet moving it still turns it into a drag
  // and so cancels the tap.
  pressRegion_ = located ? std::optional(located->first) : std::nullopt;
  dragging_ = false;
  longPressed_ = false;
  longPress_.start();
  event->accept();
}

void CalendarCanvas::mouseMoveEvent(QMouseEvent* event) {
  if (!pressAt_) return QAbstractScrollArea::mouseMoveEvent(event);
  const QPoint at = event->position().toPoint();
  // Once dragging_ is set it holds until release, so coming back to the starting point does not
  // make a tap again.
  if (!dragging_ && (at - *pressAt_).manhattanLength() >= kDragDistance) {
    dragging_ = true;
    longPress_.stop();
  }
  // Content follows the pointer: moving up from y 200 to 190 gives a delta of 10 and scrolls 10 px
  // further down.
  if (dragging_ && pressRegion_) scrollBy(*pressRegion_, lastMove_ - at);
  lastMove_ = at;
  event->accept();
}

void CalendarCanvas::mouseReleaseEvent(QMouseEvent* event) {
  if (!pressAt_ || event->button() != Qt::LeftButton) {
    return QAbstractScrollArea::mouseReleaseEvent(event);
  }
  longPress_.stop();
  // The press state is copied and cleared before tapAt, whose signal may run code that comes back
  // to this canvas.
  const QPoint at = *pressAt_;
  const bool tap = !dragging_ && !longPressed_;
  pressAt_.reset();
  pressRegion_.reset();
  dragging_ = false;
  event->accept();
  if (tap) tapAt(at);
}

// The agenda has no scroll bar to clamp or repaint for it, so both are done here. The body and
// headers rely on the scroll bars, which limit the value and trigger scrollContentsBy.
void CalendarCanvas::scrollBy(Region region, QPoint delta) {
  if (region == Region::Agenda) {
    ensureLayout();
    agendaScroll_ = std::clamp<qreal>(
        agendaScroll_ + delta.y(), 0,
        std::max<qreal>(0, layout_.agendaContent - layout_.region(Region::Agenda).height()));
    viewport()->update();
    return;
  }
  if (region == Region::Body || region == Region::ColumnHeader) {
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + delta.x());
  }
  if (region == Region::Body || region == Region::RowHeader) {
    verticalScrollBar()->setValue(verticalScrollBar()->value() + delta.y());
  }
}

void CalendarCanvas::wheelEvent(QWheelEvent* event) {
  const auto located = locate(event->position().toPoint());
  if (located && located->first == Region::Agenda) {
    const QPoint pixels = event->pixelDelta();
    // Exact pixels are used where the device gives them; otherwise a wheel notch of -120 becomes
    // 20 px downwards. Outside the agenda the base class moves the scroll bars.
    const int dy = !pixels.isNull() ? -pixels.y() : -event->angleDelta().y() / 120 * 20;
    scrollBy(Region::Agenda, QPoint(0, dy));
    event->accept();
    return;
  }
  QAbstractScrollArea::wheelEvent(event);
}

}  // namespace zelvora::calendar
