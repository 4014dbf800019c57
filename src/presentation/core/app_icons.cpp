/*
 * Produces pixmaps and icons from drawn glyphs and from picture assets, or paints an asset
 * straight onto a caller's painter. Asset calls first go through resolve(), which settles on one
 * file or none. tinted() and cover() then share drawnAsset(), which prepares a transparent canvas
 * and hands it to a draw step, while paintCover() does the same job on a painter it must leave as
 * it found it. Nothing is stored here between calls, so a caller that paints often should keep the
 * result.
 */
#include "presentation/core/app_icons.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <memory>

namespace zelvora {
namespace {

// The compiled-in copy wins over a file on disk with the same path: "assets/e_commerce.svg" is
// tried as ":/assets/e_commerce.svg", then relative to the working directory. An empty result
// means that neither exists, and callers test for exactly that.
QString resolve(const QString& assetPath) {
  const QString inResources = QStringLiteral(":/") + assetPath;
  if (QFile::exists(inResources)) return inResources;
  if (QFile::exists(assetPath)) return assetPath;
  return {};
}

// A transparent `size` picture of the asset at `assetPath`, drawn by
// `draw(painter, file, isSvg)`; null when there is no such asset.
template <class Draw>
QPixmap drawnAsset(const QString& assetPath, QSize size, Draw draw) {
  const QString file = resolve(assetPath);
  // A width or height of zero or less gives a null pixmap too, since a painter cannot be opened on
  // a pixmap without pixels.
  if (file.isEmpty() || size.isEmpty()) return {};
  QPixmap pixmap(size);
  // A new pixmap holds undefined pixels until it is filled. tinted() also relies on the
  // transparent ground, because it colours according to the alpha it finds.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // The suffix alone decides how the file is read, so ".SVG" counts as vector and anything else is
  // loaded as a raster picture.
  draw(p, file, file.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive));
  return pixmap;
}

// Draws `glyph` in a 24 x 24 box.
void drawGlyph(QPainter& p, Glyph glyph, const QColor& color) {
  // The pen is 2 units wide in the 24-unit box, so strokes grow with the icon: 2 pixels at size
  // 24, 4 at size 48. Cases that fill a shape switch this pen off, or the outline would thicken it
  // by a unit on each side.
  QPen pen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  switch (glyph) {
    case Glyph::search:
      p.drawEllipse(QPointF(10, 10), 6, 6);
      // The handle starts about 6.4 units from the ring's centre, just past its radius of 6, so
      // the two strokes touch without the line entering the ring.
      p.drawLine(QPointF(14.5, 14.5), QPointF(20, 20));
      break;
    case Glyph::phone: {
      QPainterPath path;
      path.moveTo(6.5, 3.5);
      path.lineTo(9.5, 3.5);
      path.lineTo(11, 8);
      path.lineTo(8.8, 9.8);
      path.cubicTo(10, 12.5, 11.5, 14, 14.2, 15.2);
      path.lineTo(16, 13);
      path.lineTo(20.5, 14.5);
      path.lineTo(20.5, 17.5);
      path.cubicTo(20.5, 19.2, 19.2, 20.5, 17.5, 20.5);
      path.cubicTo(9.5, 20, 4, 14.5, 3.5, 6.5);
      // The last curve returns to the starting point (6.5, 3.5), which closes the outline that is
      // filled below.
      path.cubicTo(3.5, 4.8, 4.8, 3.5, 6.5, 3.5);
      p.setBrush(color);
      p.setPen(Qt::NoPen);
      p.drawPath(path);
      break;
    }
    case Glyph::calendar:
      p.drawRoundedRect(QRectF(4, 5.5, 16, 14.5), 2, 2);
      p.drawLine(QPointF(4, 10), QPointF(20, 10));
      p.drawLine(QPointF(8, 3.5), QPointF(8, 7));
      p.drawLine(QPointF(16, 3.5), QPointF(16, 7));
      break;
    case Glyph::clockOutlined:
      p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
      p.drawLine(QPointF(12, 7), QPointF(12, 12));
      p.drawLine(QPointF(12, 12), QPointF(15.5, 14));
      break;
    case Glyph::print:
      p.drawRect(QRectF(7, 3.5, 10, 5));
      p.drawRoundedRect(QRectF(3.5, 8.5, 17, 8), 1.5, 1.5);
      // The sheet is filled white whatever `color` is, to hide the lower edge of the printer's
      // body (y = 16.5) that was drawn before it. The order of the two rectangles therefore
      // matters.
      p.setBrush(Qt::white);
      p.drawRect(QRectF(7, 13, 10, 7.5));
      break;
    case Glyph::infoOutlined:
      p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
      p.drawLine(QPointF(12, 11), QPointF(12, 16.5));
      p.setBrush(color);
      p.setPen(Qt::NoPen);
      p.drawEllipse(QPointF(12, 7.8), 1.2, 1.2);
      break;
    case Glyph::close:
      p.drawLine(QPointF(6, 6), QPointF(18, 18));
      p.drawLine(QPointF(18, 6), QPointF(6, 18));
      break;
    case Glyph::chevronRight:
      p.drawPolyline(QPolygonF({QPointF(9.5, 6), QPointF(15.5, 12), QPointF(9.5, 18)}));
      break;
    case Glyph::arrowDropDown:
      p.setBrush(color);
      p.setPen(Qt::NoPen);
      p.drawPolygon(QPolygonF({QPointF(7, 10), QPointF(17, 10), QPointF(12, 15)}));
      break;
    case Glyph::warning: {
      p.setBrush(color);
      p.setPen(Qt::NoPen);
      p.drawPolygon(QPolygonF({QPointF(12, 2.5), QPointF(22, 20.5), QPointF(2, 20.5)}));
      // The mark is drawn white on the filled triangle, so it comes after it. The round cap is
      // what turns the single point below into a dot 2.2 units wide.
      p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(12, 9), QPointF(12, 14));
      p.drawPoint(QPointF(12, 17.3));
      break;
    }
    case Glyph::personOutline: {
      p.drawEllipse(QPointF(12, 8), 4, 4);
      QPainterPath path;
      path.moveTo(4, 20);
      // The shoulders are two mirrored curves that meet at (12, 14), and the path is left open at
      // the bottom.
      path.cubicTo(4, 16, 7.6, 14, 12, 14);
      path.cubicTo(16.4, 14, 20, 16, 20, 20);
      p.drawPath(path);
      break;
    }
    case Glyph::lockOutline: {
      p.drawRoundedRect(QRectF(5, 10.5, 14, 10), 2, 2);
      QPainterPath shackle;
      shackle.moveTo(8, 10.5);
      shackle.lineTo(8, 7.5);
      // The arc starts at the left middle of its 8 x 8 box, (8, 7.5), where the line before it
      // ended. A negative sweep runs clockwise in Qt, so it passes over the top and ends at (16,
      // 7.5).
      shackle.arcTo(QRectF(8, 3.5, 8, 8), 180, -180);
      shackle.lineTo(16, 10.5);
      p.drawPath(shackle);
      p.setBrush(color);
      p.setPen(Qt::NoPen);
      p.drawEllipse(QPointF(12, 15.5), 1.5, 1.5);
      break;
    }
  }
}

}  // namespace

// Fits the 24-unit drawing box to a square of `size` pixels by scaling the painter, so drawGlyph()
// needs no knowledge of the final size. At size 36 the scale is 1.5 and the 2-unit pen comes out 3
// pixels wide.
QPixmap AppIcons::glyph(Glyph glyph, const QColor& color, int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // The divisor must stay a floating-point number: with whole numbers 20 / 24 would be 0 and
  // nothing would be seen.
  p.scale(size / 24.0, size / 24.0);
  drawGlyph(p, glyph, color);
  return pixmap;
}

// The icon holds this one pixmap only, and QIcon does not enlarge a pixmap beyond its own size, so
// ask for the largest size that will be shown.
QIcon AppIcons::glyphIcon(Glyph glyph, const QColor& color, int size) {
  return QIcon(AppIcons::glyph(glyph, color, size));
}

bool AppIcons::hasAsset(const QString& assetPath) { return !resolve(assetPath).isEmpty(); }

// Works in two passes: the asset is drawn in its own colours, then `tint` replaces the colours
// while the asset's alpha stays. Unlike cover(), it stretches the picture to `size` without
// keeping its proportions, so a square icon asked for in 40 x 20 comes out flattened.
QPixmap AppIcons::tinted(const QString& assetPath, const QColor& tint, QSize size) {
  return drawnAsset(assetPath, size, [&](QPainter& p, const QString& file, bool svg) {
    if (svg) {
      QSvgRenderer renderer(file);
      renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(size)));
    } else {
      p.drawPixmap(QRect(QPoint(0, 0), size), QPixmap(file));
    }
    // SourceIn paints the tint multiplied by the alpha already there: a half-transparent edge
    // pixel under an opaque tint stays half-transparent, and empty pixels stay empty. It has to
    // follow the drawing, since on a blank canvas it would leave nothing.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(QRect(QPoint(0, 0), size), tint);
  });
}

namespace {

// Draws the asset in `file` scaled to cover `size` (cut to it) at the painter's origin.
void drawCovering(QPainter& p, const QString& file, bool svg, QSize size) {
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  if (svg) {
    QSvgRenderer renderer(file);
    // An SVG that states no usable size is taken to have the target's, which avoids scaling from
    // an empty size.
    const QSizeF own =
        renderer.defaultSize().isEmpty() ? QSizeF(size) : QSizeF(renderer.defaultSize());
    // The drawing grows until both sides reach the target, and the excess is split evenly. A 400 x
    // 300 drawing in a 200 x 200 target becomes about 267 x 200 and starts at x = -33, losing as
    // much on the left as on the right.
    const QSizeF drawn = own.scaled(QSizeF(size), Qt::KeepAspectRatioByExpanding);
    renderer.render(&p, QRectF(QPointF((size.width() - drawn.width()) / 2,
                                       (size.height() - drawn.height()) / 2),
                               drawn));
  } else {
    const QPixmap source(file);
    const QPixmap scaled =
        source.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // The scaled picture is at least as large as the target on both sides, so these offsets are
    // zero or negative and centre it.
    p.drawPixmap((size.width() - scaled.width()) / 2, (size.height() - scaled.height()) / 2,
                 scaled);
  }
}

}  // namespace

QPixmap AppIcons::cover(const QString& assetPath, QSize size) {
  return drawnAsset(assetPath, size, [&](QPainter& p, const QString& file, bool svg) {
    // No clip is needed here, because what overflows falls outside the pixmap. paintCover() has to
    // set one for the same effect.
    drawCovering(p, file, svg, size);
  });
}

// Draws around the painter's origin moved to the corner of `area`. It also returns false, with
// nothing drawn, when `area` is empty.
bool AppIcons::paintCover(QPainter& p, const QString& assetPath, const QRect& area) {
  const QString file = resolve(assetPath);
  if (file.isEmpty() || area.isEmpty()) return false;
  // The clip, translation and render hints set below belong to this picture only; without save and
  // restore they would affect whatever the caller paints next.
  p.save();
  // Intersecting keeps the clip the caller already had. This must come before the translation, as
  // `area` is given in the caller's coordinates.
  p.setClipRect(area, Qt::IntersectClip);
  p.translate(area.topLeft());
  p.setRenderHint(QPainter::Antialiasing);
  drawCovering(p, file, file.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive), area.size());
  p.restore();
  return true;
}

}  // namespace zelvora
