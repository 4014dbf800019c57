/*
 * Draws a picture cropped to a circle or rounded rectangle over a background colour. The
 * constructor takes the picture from the shared store if it is cached; otherwise it requests it
 * and waits for the store's done signal. Until a picture comes, or if loading fails, the
 * background alone is painted.
 */
#include "presentation/core/network_image.h"

#include <QPainter>
#include <QPainterPath>

#include "presentation/core/components/picture_cache.h"

namespace zelvora {

NetworkImage::NetworkImage(const QString& url, const QColor& background, QSize size, Shape shape,
                           qreal radius, QWidget* parent)
    : QWidget(parent), url_(url), background_(background), shape_(shape), radius_(radius) {
  setFixedSize(size);
  // Through the shared picture store: memory, then disk, then the network.
  PictureStore& store = PictureStore::shared();
  const QString address = url;
  if (address.isEmpty()) return;
  picture_ = store.cached(address);
  if (!picture_.isNull()) return;
  if (!store.request(address)) return;
  connect(&store, &PictureStore::done, this, [this, address](const QString& came, bool ok) {
    // The store's signal serves every address, so results for other pictures are ignored, as are
    // repeats once this one has its picture.
    if (!ok || came != address || !picture_.isNull()) return;
    setPicture(PictureStore::shared().cached(address));
  });
}

NetworkImage::~NetworkImage() = default;

void NetworkImage::setBackground(const QColor& background) {
  background_ = background;
  update();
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
    // Scaling fills the widget and lets the excess overflow: a 200 by 100 picture in a 50 by 50
    // widget becomes 100 by 50, drawn at x = -25 so that both sides are cut equally.
    const QPixmap scaled =
        picture_.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    p.drawPixmap((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled);
  }
}

}  // namespace zelvora
