/*
 * Draws a map around one centre and fetches the tiles it lacks as it paints. Changes of centre or
 * zoom only store the new view and schedule a repaint; painting then works out the visible tiles,
 * draws those in memory and requests the others, and each tile that arrives schedules another
 * repaint. Positions are turned into world pixels, whose origin is the north-west corner of the
 * world, so that dragging and tile lookup are plain arithmetic.
 */
#include "platform/maps/tiled_map.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/module_loader.h"
#include "core/network_module.h"

namespace zelvora {
namespace {

// Web Mercator's square world ends at this latitude; nearer the poles y runs off to infinity.
constexpr double kMaxLatitude = 85.05112878;

}  // namespace

TiledMap::TiledMap(MapSettings settings, QWidget* parent)
    : QWidget(parent), settings_(std::move(settings)) {
  try {
    network_ = network().newWebSession(settings_.cacheDir);
  } catch (const ModuleUnavailable&) {
    // Logged by the loader: the grid stays empty.
  }
  setMinimumSize(200, 200);
  setCursor(Qt::OpenHandCursor);
}

TiledMap::~TiledMap() = default;

QPointF TiledMap::worldPixel(double latitude, double longitude, int zoom) {
  const double lat = std::clamp(latitude, -kMaxLatitude, kMaxLatitude) * std::numbers::pi / 180;
  // The world doubles in width with each level: at zoom 1 it is 512 pixels, and 0, 0 falls at
  // (256, 256).
  const double size = kTileSize * std::pow(2.0, zoom);
  const double x = (longitude + 180.0) / 360.0 * size;
  const double y = (1.0 - std::log(std::tan(lat) + 1.0 / std::cos(lat)) / std::numbers::pi) / 2.0 * size;
  return {x, y};
}

void TiledMap::fromWorldPixel(QPointF pixel, int zoom, double& latitude, double& longitude) {
  const double size = kTileSize * std::pow(2.0, zoom);
  // fmod keeps the sign, so the size is added and the remainder taken again: -10 in a 512-pixel
  // world becomes 502.
  const double x = std::fmod(std::fmod(pixel.x(), size) + size, size);
  const double y = std::clamp(pixel.y(), 0.0, size);
  longitude = x / size * 360.0 - 180.0;
  // Undoes the Mercator formula; half the difference of the two exponentials is sinh(n), and y = 0
  // gives n = pi, the northern limit.
  const double n = std::numbers::pi - 2.0 * std::numbers::pi * y / size;
  latitude = 180.0 / std::numbers::pi * std::atan(0.5 * (std::exp(n) - std::exp(-n)));
}

void TiledMap::setCenter(double latitude, double longitude) {
  latitude_ = std::clamp(latitude, -kMaxLatitude, kMaxLatitude);
  longitude_ = longitude;
  update();
  emit centerChanged();
}

void TiledMap::setZoom(int zoom) {
  zoom_ = std::clamp(zoom, kMinZoom, kMaxZoom);
  update();
}

void TiledMap::pan(QPointF pixels) {
  // Subtracted because the map follows the pointer: dragging right brings in what lies to the
  // west.
  const QPointF centre = worldPixel(latitude_, longitude_, zoom_) - pixels;
  double lat = 0;
  double lon = 0;
  fromWorldPixel(centre, zoom_, lat, lon);
  setCenter(lat, lon);
}

QString TiledMap::tileKey(int z, int x, int y) const {
  return QStringLiteral("%1/%2/%3").arg(z).arg(x).arg(y);
}

void TiledMap::request(int z, int x, int y) {
  const QString key = tileKey(z, x, y);
  // A key stays in the set even after a failed fetch, so repaints do not send the same request
  // again.
  if (asked_.contains(key)) return;
  asked_.insert(key);
  QString url = settings_.tileUrl;
  url.replace(QLatin1String("{z}"), QString::number(z))
      .replace(QLatin1String("{x}"), QString::number(x))
      .replace(QLatin1String("{y}"), QString::number(y));
  if (!network_) return;
  fetching_[key] = network_->get(
      WebGet{.url = QUrl(url), .userAgent = settings_.userAgent, .preferCache = true},
      [this, key](WebGetResult result) {
        fetching_.erase(key);
        QPixmap tile;
        if (result.ok && tile.loadFromData(result.body)) {
          tiles_.insert(key, tile);
          update();
        }
      });
}

void TiledMap::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(0xF2, 0xF4, 0xF8));
  const QPointF centre = worldPixel(latitude_, longitude_, zoom_);
  const QPointF origin = centre - QPointF(width() / 2.0, height() / 2.0);
  const int count = 1 << zoom_;
  // Rounds down, since a plain cast rounds toward zero: -10 / 256 must give column -1, not 0.
  const int firstX = static_cast<int>(std::floor(origin.x() / kTileSize));
  const int firstY = static_cast<int>(std::floor(origin.y() / kTileSize));
  const int lastX = static_cast<int>(std::floor((origin.x() + width()) / kTileSize));
  const int lastY = static_cast<int>(std::floor((origin.y() + height()) / kTileSize));
  p.setPen(QPen(QColor(0xD0, 0xD3, 0xDA), 1));
  for (int ty = firstY; ty <= lastY; ++ty) {
    for (int tx = firstX; tx <= lastX; ++tx) {
      const QPointF at(tx * kTileSize - origin.x(), ty * kTileSize - origin.y());
      const QRectF square(at, QSizeF(kTileSize, kTileSize));
      // Rows do not wrap: above and below the world only the grid is drawn.
      if (ty >= 0 && ty < count) {
        // Columns repeat around the globe: at zoom 2 there are 4, and column -1 shows tile 3.
        const int wrapped = ((tx % count) + count) % count;
        const auto tile = tiles_.constFind(tileKey(zoom_, wrapped, ty));
        if (tile != tiles_.constEnd()) {
          p.drawPixmap(square.toRect(), *tile);
        } else {
          request(zoom_, wrapped, ty);
        }
      }
      p.setBrush(Qt::NoBrush);
      p.drawRect(square);  // the grid
    }
  }
  // The centre's pin.
  const QPointF mid(width() / 2.0, height() / 2.0);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::white, 2));
  p.setBrush(QColor(0xD9, 0x30, 0x25));
  // The circle ends 5 pixels above the middle and the line covers the rest, so the pin's foot
  // marks the exact centre.
  p.drawEllipse(mid - QPointF(0, 14), 9, 9);
  p.drawLine(mid - QPointF(0, 5), mid);
}

void TiledMap::mousePressEvent(QMouseEvent* event) { dragFrom_ = event->position(); }

void TiledMap::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return;
  pan(event->position() - dragFrom_);
  // Moved along with the pointer, so each event pans only by the step since the last one.
  dragFrom_ = event->position();
}

void TiledMap::wheelEvent(QWheelEvent* event) {
  setZoom(zoom_ + (event->angleDelta().y() > 0 ? 1 : -1));
}

}  // namespace zelvora
