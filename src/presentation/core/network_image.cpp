#include "presentation/core/network_image.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>

namespace zelvora {
namespace {

QNetworkAccessManager& network() {
  static auto* manager = new QNetworkAccessManager();
  return *manager;
}

}  // namespace

NetworkImage::NetworkImage(const QString& url, const QColor& background, QSize size, Shape shape,
                           qreal radius, QWidget* parent)
    : QWidget(parent), url_(url), background_(background), shape_(shape), radius_(radius) {
  setFixedSize(size);
  const QString scheme = url_.scheme().toLower();
  if (url_.isValid() && (scheme == QStringLiteral("http") || scheme == QStringLiteral("https"))) {
    QNetworkRequest request(url_);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = network().get(request);
    reply_ = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
      reply->deleteLater();
      if (reply->error() != QNetworkReply::NoError) return;
      QPixmap loaded;
      if (loaded.loadFromData(reply->readAll())) setPicture(loaded);
    });
  }
}

NetworkImage::~NetworkImage() {
  if (reply_) {
    reply_->disconnect(this);
    reply_->abort();
    reply_->deleteLater();
  }
}

void NetworkImage::setPicture(const QPixmap& picture) {
  picture_ = picture;
  update();
}

void NetworkImage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath clip;
  if (shape_ == Shape::circle) {
    clip.addEllipse(QRectF(rect()));
  } else {
    clip.addRoundedRect(QRectF(rect()), radius_, radius_);
  }
  p.setClipPath(clip);
  p.fillRect(rect(), background_);
  if (!picture_.isNull()) {
    const QPixmap scaled =
        picture_.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    p.drawPixmap((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled);
  }
}

}  // namespace zelvora
