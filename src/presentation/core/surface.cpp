#include "presentation/core/surface.h"

#include <QPaintEngine>
#include <QPainter>
#include <QScrollArea>
#include <algorithm>
#include <cmath>

#include "presentation/core/app_icons.h"

namespace zelvora {
namespace {

// Rows per band of a banded fill, and the tallest fill that is banded.
constexpr int kSurfaceBandRows = 16;
constexpr int kSurfaceBandedRows = 64;

// Fills `path` with `colour`. Qt's raster engine hands a translucent antialiased fill of more
// than about 96 spans to its thread pool in parts and waits for them, dearer than the fill for a
// box this low. Cut by clips into bands of 16 rows it stays on this thread: every pixel keeps
// its coverage and is blended once, so the pixels are the same. Only where the clips fall on
// whole pixels, and for boxes low enough that the repeated outline costs less than the hand-off.
void fillSurfacePath(QPainter& p, const QPainterPath& path, const QColor& colour) {
  const QRect rows = path.boundingRect().toAlignedRect();
  const bool banded = colour.alpha() < 255 && rows.height() > kSurfaceBandRows &&
                      rows.height() <= kSurfaceBandedRows && !p.hasClipping() &&
                      Surface::drawsOnWholePixels(p);
  if (!banded) {
    p.fillPath(path, colour);
    return;
  }
  for (int y = rows.top(); y <= rows.bottom(); y += kSurfaceBandRows) {
    p.setClipRect(QRect(rows.left(), y, rows.width(), kSurfaceBandRows));
    p.fillPath(path, colour);
  }
  p.setClipping(false);
}

}  // namespace

bool Surface::drawsOnWholePixels(const QPainter& p) {
  const QPaintEngine* engine = p.paintEngine();
  if (engine == nullptr || engine->type() != QPaintEngine::Raster) return false;
  const QTransform t = p.deviceTransform();
  return t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) &&
         t.dy() == std::floor(t.dy());
}

QRectF Surface::boxRect(const QRectF& bounds, int elevation) {
  if (elevation <= 0) return bounds;
  return bounds.adjusted(1, 0.5, -1, -2.5);
}

QPainterPath Surface::roundedPath(const QRectF& rect, const Corners& c) {
  const qreal limit = std::min(rect.width(), rect.height()) / 2;
  const qreal tl = std::min(c.topLeft, limit);
  const qreal tr = std::min(c.topRight, limit);
  const qreal br = std::min(c.bottomRight, limit);
  const qreal bl = std::min(c.bottomLeft, limit);
  QPainterPath path;
  path.moveTo(rect.left() + tl, rect.top());
  path.lineTo(rect.right() - tr, rect.top());
  path.arcTo(QRectF(rect.right() - 2 * tr, rect.top(), 2 * tr, 2 * tr), 90, -90);
  path.lineTo(rect.right(), rect.bottom() - br);
  path.arcTo(QRectF(rect.right() - 2 * br, rect.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
  path.lineTo(rect.left() + bl, rect.bottom());
  path.arcTo(QRectF(rect.left(), rect.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
  path.lineTo(rect.left(), rect.top() + tl);
  path.arcTo(QRectF(rect.left(), rect.top(), 2 * tl, 2 * tl), 180, -90);
  path.closeSubpath();
  return path;
}

void Surface::paint(QPainter& p, const QRectF& bounds, const Style& style) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = boxRect(bounds, style.elevation);
  if (style.elevation > 0) {
    for (int i = 1; i <= 2; ++i) {
      fillSurfacePath(p, roundedPath(box.translated(0, i).adjusted(-0.5, 0, 0.5, 0), style.corners),
                      QColor(0, 0, 0, 14 + 6 * (2 - i)));
    }
  }
  const QPainterPath path = roundedPath(box, style.corners);
  fillSurfacePath(p, path, style.fill);
  if (style.borderWidth > 0 && style.border.alpha() > 0) {
    const qreal half = style.borderWidth / 2;
    p.setPen(QPen(style.border, style.borderWidth));
    p.setBrush(Qt::NoBrush);
    p.drawPath(roundedPath(box.adjusted(half, half, -half, -half), style.corners));
  }
  p.restore();
}

void Surface::paintWidget(QWidget& widget, const Style& style) {
  QPainter p(&widget);
  paint(p, widget.rect(), style);
}

QScrollArea* Surface::clearScroll(QWidget* parent) {
  auto* scroll = new QScrollArea(parent);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget"
                                       " { background: transparent; }"));
  return scroll;
}

void SurfaceBox::paintEvent(QPaintEvent*) { Surface::paintWidget(*this, style_); }

void CoverBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(rect()), 10, 10);
  p.setClipPath(clip);
  if (cover_.size() != size()) cover_ = AppIcons::cover(look_.asset, size());
  if (cover_.isNull()) {
    p.fillRect(rect(), look_.fallback);
  } else {
    p.drawPixmap(0, 0, cover_);
  }
  p.fillRect(rect(), look_.shade);
}

}  // namespace zelvora
