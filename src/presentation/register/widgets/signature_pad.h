#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QImage>
#include <QPointF>
#include <QWidget>
#include <vector>

namespace zelvora {

// A pad that records pen strokes: black ink on a transparent ground, each
// segment 1 to 4 wide, thinner as the pen moves faster.
class SignaturePad : public QWidget {
  Q_OBJECT

 public:
  struct Point {
    QPointF at;
    qreal width = 0;
  };
  using Stroke = std::vector<Point>;

  static constexpr qreal kMinWidth = 1;
  static constexpr qreal kMaxWidth = 4;

  explicit SignaturePad(QWidget* parent = nullptr);

  // The width of a segment drawn at `speed` (pixels per millisecond).
  static qreal widthForSpeed(qreal speed);

  const std::vector<Stroke>& strokes() const { return strokes_; }
  bool isEmpty() const { return strokes_.empty(); }
  void clear();
  // The drawing at the pad's size, as a PNG picture with a transparent ground.
  QImage toImage() const;
  QByteArray toPng() const;

  // Adds a stroke (tests, and replays), its points `msPerPoint` apart.
  void addStroke(const std::vector<QPointF>& points, qreal msPerPoint = 16);

 signals:
  void changed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void paintStrokes(QPainter& p) const;
  void extend(const QPointF& at, qreal elapsedMs);

  std::vector<Stroke> strokes_;
  QElapsedTimer timer_;
  bool drawing_ = false;
};

}  // namespace zelvora
