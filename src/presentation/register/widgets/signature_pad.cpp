/*
 * Records pen strokes from the mouse and draws them, on screen or into an image. A press opens a
 * stroke, moves extend it, and the release closes it and emits changed(); extend() turns the time
 * since the last point into a line width. Painting and export share paintStrokes(), so the picture
 * has the same ink as the pad, without its dashed frame.
 */
#include "presentation/register/widgets/signature_pad.h"

#include <QBuffer>
#include <QImage>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace zelvora {
namespace {

// Above this speed (pixels per millisecond) a segment is at its thinnest.
constexpr qreal kFastSpeed = 2.0;

}  // namespace

SignaturePad::SignaturePad(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_StaticContents);
  setCursor(Qt::CrossCursor);
  setMinimumHeight(120);
}

qreal SignaturePad::widthForSpeed(qreal speed) {
  // Speed 0 gives width 4, speed 1 gives 2.5, and 2 or more gives 1; the clamp keeps very fast
  // moves from going below the minimum.
  const qreal t = std::clamp(speed / kFastSpeed, 0.0, 1.0);
  return kMaxWidth - t * (kMaxWidth - kMinWidth);
}

void SignaturePad::clear() {
  strokes_.clear();
  // Ends a stroke still being drawn: the next move would otherwise extend the last stroke of an
  // empty list.
  drawing_ = false;
  update();
  emit changed();
}

// Needs an open stroke, as it appends to the last one; callers add it first.
void SignaturePad::extend(const QPointF& at, qreal elapsedMs) {
  Stroke& stroke = strokes_.back();
  qreal width = kMaxWidth;
  if (!stroke.empty()) {
    const qreal distance = QLineF(stroke.back().at, at).length();
    // The timer counts whole milliseconds, so two moves can be 0 apart. The floor of 1 avoids a
    // division by zero: 6 pixels in 0 ms count as speed 6, the thinnest line.
    width = widthForSpeed(distance / std::max(elapsedMs, 1.0));
  }
  stroke.push_back(Point{at, width});
}

void SignaturePad::addStroke(const std::vector<QPointF>& points, qreal msPerPoint) {
  // No points add no stroke, so isEmpty() stays true and nothing is announced.
  if (points.empty()) return;
  strokes_.emplace_back();
  for (const QPointF& p : points) extend(p, msPerPoint);
  update();
  emit changed();
}

void SignaturePad::paintStrokes(QPainter& p) const {
  p.setRenderHint(QPainter::Antialiasing);
  for (const Stroke& stroke : strokes_) {
    // A click without a move has no segment to draw, so it becomes a dot as wide as its point, 4
    // across.
    if (stroke.size() == 1) {
      p.setPen(Qt::NoPen);
      p.setBrush(Qt::black);
      p.drawEllipse(stroke.front().at, stroke.front().width / 2, stroke.front().width / 2);
      continue;
    }
    for (std::size_t i = 1; i < stroke.size(); ++i) {
      // A segment takes the width of its end point; the round caps close the joints where widths
      // differ.
      p.setPen(QPen(Qt::black, stroke[i].width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawLine(stroke[i - 1].at, stroke[i].at);
    }
  }
}

QImage SignaturePad::toImage() const {
  QImage image(size(), QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels, so it must be cleared before the strokes are drawn.
  image.fill(Qt::transparent);
  QPainter p(&image);
  paintStrokes(p);
  return image;
}

QByteArray SignaturePad::toPng() const {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  toImage().save(&buffer, "PNG");
  return bytes;
}

void SignaturePad::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(QPen(QColor(0xE1, 0xE1, 0xE4), 1, Qt::DashLine));
  p.setBrush(Qt::NoBrush);
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  paintStrokes(p);
}

void SignaturePad::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  drawing_ = true;
  strokes_.emplace_back();
  timer_.start();
  extend(event->position(), 1);
  update();
}

void SignaturePad::mouseMoveEvent(QMouseEvent* event) {
  if (!drawing_) return;
  // restart() returns the time since the last point and begins the next count, so the speed is
  // that of this segment alone.
  const qreal elapsed = static_cast<qreal>(timer_.restart());
  extend(event->position(), elapsed);
  update();
}

void SignaturePad::mouseReleaseEvent(QMouseEvent* event) {
  // After a clear() in mid-stroke drawing_ is already false, so the release doesn't emit changed()
  // a second time.
  if (!drawing_ || event->button() != Qt::LeftButton) return;
  drawing_ = false;
  emit changed();
}

}  // namespace zelvora
