#pragma once

#include <QHash>
#include <QPixmap>
#include <QPointF>
#include <QSet>
#include <QWidget>
#include <map>
#include <memory>

#include "platform/maps/map_settings.h"

namespace zelvora {

class WebSession;
class WebTransfer;

// A slippy map of square tiles: drag to pan, zoom in and out, the centre
// marked. Tiles come from the tile URL through a disk cache; a tile that
// cannot be fetched leaves its square of the grid empty.
class TiledMap : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kTileSize = 256;
  static constexpr int kMinZoom = 1;
  static constexpr int kMaxZoom = 19;

  explicit TiledMap(MapSettings settings, QWidget* parent = nullptr);
  ~TiledMap() override;

  void setCenter(double latitude, double longitude);
  double latitude() const { return latitude_; }
  double longitude() const { return longitude_; }
  int zoom() const { return zoom_; }
  void setZoom(int zoom);
  void zoomIn() { setZoom(zoom_ + 1); }
  void zoomOut() { setZoom(zoom_ - 1); }
  // Moves the view by a drag of `pixels`.
  void pan(QPointF pixels);
  // The number of tiles received so far.
  int loadedTiles() const { return static_cast<int>(tiles_.size()); }

  // World pixel coordinates at `zoom` (Web Mercator).
  static QPointF worldPixel(double latitude, double longitude, int zoom);
  static void fromWorldPixel(QPointF pixel, int zoom, double& latitude, double& longitude);

 signals:
  void centerChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  QString tileKey(int z, int x, int y) const;
  void request(int z, int x, int y);

  MapSettings settings_;
  std::unique_ptr<WebSession> network_;  // null without the network module
  std::map<QString, std::unique_ptr<WebTransfer>> fetching_;  // tiles on their way, by key
  QHash<QString, QPixmap> tiles_;
  QSet<QString> asked_;
  double latitude_ = 0;
  double longitude_ = 0;
  int zoom_ = 2;
  QPointF dragFrom_;
};

}  // namespace zelvora
