#pragma once

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QPoint>
#include <QTimer>

#include <array>
#include <optional>

#include "presentation/gestion_taches/calendar/calendar_layout.h"

namespace zelvora::calendar {

class ResourceImages;

// The drawing area under the calendar's header: lays the view out when its
// data, dates or size change, and paints and hit-tests from that layout only.
// A press that does not move is a tap (or a long press, once held); a drag
// scrolls the part it started in.
class CalendarCanvas : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit CalendarCanvas(QWidget* parent = nullptr);

  // Lays out again. `toDisplay` also scrolls to where the display date shows.
  void setInput(const LayoutInput& input, bool toDisplay);
  void setSelection(std::optional<DateTime> at, std::optional<std::int64_t> resource);
  void setAccent(const QColor& accent);

  const Layout& layout();
  // Scrolls the part holding `rect` (in `region`) so that its middle shows,
  // and gives that middle in viewport coordinates.
  QPoint reveal(Region region, const QRectF& rect);
  // The region under a viewport point and the point in its own coordinates.
  std::optional<std::pair<Region, QPointF>> locate(const QPoint& at);

 signals:
  // `kind` is the kind of place tapped (a day to open, a slot...), when any.
  void tapped(const zelvora::CalendarTap& tap, std::optional<zelvora::calendar::Target::Kind> kind);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void ensureLayout();
  void fitScrollBars();
  QPointF offsetOf(Region region) const;
  void tapAt(const QPoint& at);
  void findSelection();
  void paintRegion(QPainter& p, Region region);
  void scrollBy(Region region, QPoint delta);

  LayoutInput input_;
  Layout layout_;
  bool dirty_ = true;
  bool toDisplay_ = true;
  qreal agendaScroll_ = 0;
  std::optional<DateTime> selected_;
  std::optional<std::int64_t> selectedResource_;
  std::optional<std::pair<Region, QRectF>> selectionRect_;
  QColor accent_;
  ResourceImages* images_ = nullptr;
  std::array<QFont, 10> fonts_;  // by TextStyle
  QFont titleFont_;
  QFont timeFont_;
  int lineHeight_ = 0;

  // Press handling.
  std::optional<QPoint> pressAt_;
  QPoint lastMove_;
  std::optional<Region> pressRegion_;
  bool dragging_ = false;
  bool longPressed_ = false;
  QTimer longPress_;
};

}  // namespace zelvora::calendar
