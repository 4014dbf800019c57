#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>

class QPainter;

namespace zelvora {

// Radii of the four corners of a rounded box.
struct Corners {
  qreal topLeft = 0;
  qreal topRight = 0;
  qreal bottomRight = 0;
  qreal bottomLeft = 0;

  static constexpr Corners all(qreal r) { return Corners{r, r, r, r}; }
  friend constexpr bool operator==(const Corners&, const Corners&) = default;
};

// How the shared components draw their boxes: a fill, an optional border and
// a soft shadow under a raised box.
class Surface {
 public:
  struct Style {
    QColor fill = Qt::transparent;
    QColor border = Qt::transparent;
    qreal borderWidth = 0;
    Corners corners;
    int elevation = 0;
  };

  // The box's outline within `bounds`, leaving room for the shadow.
  static QRectF boxRect(const QRectF& bounds, int elevation);
  static QPainterPath roundedPath(const QRectF& rect, const Corners& corners);
  static void paint(QPainter& painter, const QRectF& bounds, const Style& style);
};

}  // namespace zelvora
