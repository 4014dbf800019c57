#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QWidget>

class QPainter;
class QScrollArea;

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
  // Paints `style` over the whole of `widget` (from its paintEvent).
  static void paintWidget(QWidget& widget, const Style& style);
  // A frameless, vertical-only scroll area that lets the box under it show.
  static QScrollArea* clearScroll(QWidget* parent);
  // True when `painter` draws with the raster engine, moved by whole pixels only: what it draws
  // falls on the same pixels as on an image of its own, cut or copied whole.
  static bool drawsOnWholePixels(const QPainter& painter);
};

// A plain widget drawn as one Surface box: the cards of dialogs and panels.
class SurfaceBox : public QWidget {
 public:
  explicit SurfaceBox(Surface::Style style, QWidget* parent = nullptr)
      : QWidget(parent), style_(style) {}

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Surface::Style style_;
};

// A box with corners of 10 filled by an asset scaled to cover it, then
// `shade` over it; `fallback` fills it when the asset is missing.
class CoverBox : public QWidget {
 public:
  struct Look {
    QString asset;
    QColor fallback = Qt::transparent;
    QColor shade = Qt::transparent;
  };
  explicit CoverBox(Look look, QWidget* parent = nullptr)
      : QWidget(parent), look_(std::move(look)) {}

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Look look_;
  QPixmap cover_;
};

}  // namespace zelvora
