#pragma once

#include <QColor>
#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QRectF>
#include <QSet>
#include <QString>
#include <functional>

class QNetworkAccessManager;
class QPainter;

namespace zelvora {

// Pictures that painted widgets and card delegates draw by address: each
// http or https address is fetched once and kept; `arrived` runs when one
// has come, so the owner repaints. Until then (or when it never comes) the
// picture is null and the owner paints its ground alone.
class PictureCache : public QObject {
  Q_OBJECT

 public:
  explicit PictureCache(std::function<void()> arrived, QObject* parent = nullptr);

  // The picture at `address`; null while it is being fetched or when it
  // cannot be.
  QPixmap picture(const QString& address);
  // A picture to use for `address` without fetching it.
  void put(const QString& address, const QPixmap& picture);

  // Draws `picture` over `ground` inside `box`, covering it, with rounded
  // corners of `radius` (square for 0).
  static void paintCovering(QPainter& p, const QRectF& box, const QPixmap& picture,
                            const QColor& ground, qreal radius);

 private:
  std::function<void()> arrived_;
  QNetworkAccessManager* network_ = nullptr;
  QHash<QString, QPixmap> pictures_;
  QSet<QString> asked_;
};

}  // namespace zelvora
