// Surface boxes: low translucent fills are drawn in bands of rows (kept off Qt's fill threads),
// with the same pixels as one fill.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "presentation/core/surface.h"

namespace zelvora {
namespace {

// The box as one fill per shape.
void paintInOnePiece(QPainter& p, const QRectF& bounds, const Surface::Style& style) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = Surface::boxRect(bounds, style.elevation);
  if (style.elevation > 0) {
    p.setPen(Qt::NoPen);
    for (int i = 1; i <= 2; ++i) {
      p.setBrush(QColor(0, 0, 0, 14 + 6 * (2 - i)));
      p.drawPath(Surface::roundedPath(box.translated(0, i).adjusted(-0.5, 0, 0.5, 0), style.corners));
    }
  }
  p.fillPath(Surface::roundedPath(box, style.corners), style.fill);
  p.restore();
}

TEST(SurfaceTest, BandedFillsDrawTheSamePixelsAsOneFill) {
  const struct {
    QRectF bounds;
    Surface::Style style;
  } cases[] = {
      // A raised text field, a raised button, a translucent box, one on a half pixel, and one
      // too tall for bands.
      {{13, 7, 282, 50}, {.fill = Qt::white, .corners = Corners::all(5), .elevation = 1}},
      {{40, 90, 140, 40}, {.fill = QColor(0x44, 0x44, 0x44), .corners = Corners::all(20), .elevation = 2}},
      {{5, 150, 300, 60}, {.fill = QColor(30, 80, 200, 90), .corners = {10, 0, 10, 0}}},
      {{320.5, 20.5, 200, 33}, {.fill = QColor(0, 0, 0, 40), .corners = Corners::all(8), .elevation = 1}},
      {{330, 70, 250, 180}, {.fill = QColor(200, 0, 0, 60), .corners = Corners::all(12), .elevation = 1}},
  };
  for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
    QImage banded(600, 260, format);
    QImage whole(600, 260, format);
    banded.fill(QColor(0xEE, 0xEE, 0xF0));
    whole.fill(QColor(0xEE, 0xEE, 0xF0));
    {
      QPainter p(&banded);
      QPainter q(&whole);
      for (const auto& c : cases) {
        for (QPainter* painter : {&p, &q}) painter->translate(3, 2);
        Surface::paint(p, c.bounds, c.style);
        paintInOnePiece(q, c.bounds, c.style);
      }
    }
    EXPECT_EQ(banded, whole) << format;
  }
}

}  // namespace
}  // namespace zelvora
