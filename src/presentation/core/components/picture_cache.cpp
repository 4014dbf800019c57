#include "presentation/core/components/picture_cache.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QUrl>

namespace zelvora {

PictureCache::PictureCache(std::function<void()> arrived, QObject* parent)
    : QObject(parent), arrived_(std::move(arrived)) {}

QPixmap PictureCache::picture(const QString& address) {
  if (address.isEmpty()) return {};
  if (auto it = pictures_.find(address); it != pictures_.end()) return *it;
  const QUrl url(address);
  const QString scheme = url.scheme().toLower();
  if (asked_.contains(address) || !url.isValid() ||
      (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
    return {};
  }
  asked_.insert(address);
  if (!network_) network_ = new QNetworkAccessManager(this);
  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::NoLessSafeRedirectPolicy);
  QNetworkReply* reply = network_->get(request);
  connect(reply, &QNetworkReply::finished, this, [this, reply, address] {
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) return;
    QPixmap loaded;
    if (!loaded.loadFromData(reply->readAll())) return;
    pictures_.insert(address, loaded);
    if (arrived_) arrived_();
  });
  return {};
}

void PictureCache::put(const QString& address, const QPixmap& picture) {
  pictures_.insert(address, picture);
  asked_.insert(address);
}

void PictureCache::paintCovering(QPainter& p, const QRectF& box, const QPixmap& picture,
                                 const QColor& ground, qreal radius) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath clip;
  if (radius > 0) {
    clip.addRoundedRect(box, radius, radius);
  } else {
    clip.addRect(box);
  }
  p.setClipPath(clip, Qt::IntersectClip);
  p.fillRect(box, ground);
  if (!picture.isNull()) {
    const QSize size = box.size().toSize();
    const QPixmap scaled =
        picture.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    p.drawPixmap(QPointF(box.left() + (box.width() - scaled.width()) / 2.0,
                         box.top() + (box.height() - scaled.height()) / 2.0),
                 scaled);
  }
  p.restore();
}

}  // namespace zelvora
