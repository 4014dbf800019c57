#include "presentation/gestion_taches/calendar/resource_images.h"

#include <QPainter>
#include <QPainterPath>
#include <QUrl>

#include "presentation/core/app_fonts.h"
#include "presentation/core/app_icons.h"
#include "presentation/core/components/picture_cache.h"

namespace zelvora::calendar {
namespace {

bool isWebAddress(const QString& image) {
  const QString scheme = QUrl(image).scheme().toLower();
  return scheme == QStringLiteral("http") || scheme == QStringLiteral("https");
}

QPixmap round(const QPixmap& source, int size) {
  QPixmap out(size, size);
  out.fill(Qt::transparent);
  QPainter p(&out);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath clip;
  clip.addEllipse(QRectF(0, 0, size, size));
  p.setClipPath(clip);
  // The shorter side fills the circle and the longer one is cropped evenly: a 200x100 source at
  // size 40 becomes 80x40 and is drawn from x = -20.
  const QPixmap scaled =
      source.scaled(size, size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
  p.drawPixmap((size - scaled.width()) / 2, (size - scaled.height()) / 2, scaled);
  return out;
}

}  // namespace

ResourceImages::ResourceImages(QObject* parent) : QObject(parent) {
  connect(&PictureStore::shared(), &PictureStore::done, this,
          [this](const QString& address, bool ok) {
            // The store is shared, so addresses this object did not ask for are ignored. A failed
            // one leaves the set too, but without a signal.
            if (asked_.remove(address) && ok) emit arrived();
          });
}

ResourceImages::~ResourceImages() = default;

QPixmap ResourceImages::picture(const CalendarResource& resource, int size) {
  const QString& image = resource.image;
  const QString key = image + QLatin1Char('@') + QString::number(size);
  if (auto found = made_.constFind(key); found != made_.constEnd()) return *found;
  QPixmap source;
  if (isWebAddress(image)) {
    // Through the shared picture store: memory, then disk, then the network.
    PictureStore& store = PictureStore::shared();
    source = store.cached(image);
    if (source.isNull() && store.request(image)) asked_.insert(image);
  } else if (!image.isEmpty() && !missing_.contains(image)) {
    source = AppIcons::cover(image, QSize(size, size));
    // Remembered by path alone, so a missing asset is not looked up again at another size.
    if (source.isNull()) missing_.insert(image);
  }
  if (source.isNull()) return standIn(resource, size);
  const QPixmap made = round(source, size);
  made_.insert(key, made);
  return made;
}

QPixmap ResourceImages::standIn(const CalendarResource& resource, int size) {
  const QString key = QStringLiteral("%1#%2@%3").arg(resource.displayName, resource.color.name(),
                                                     QString::number(size));
  if (auto found = standIns_.constFind(key); found != standIns_.constEnd()) return *found;
  QPixmap out(size, size);
  out.fill(Qt::transparent);
  QPainter p(&out);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor color = resource.color.isValid() ? resource.color : QColor(0x66, 0x66, 0x66);
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  p.drawEllipse(QRectF(0, 0, size, size));
  const QString initial = resource.displayName.trimmed().left(1).toUpper();
  if (!initial.isEmpty()) {
    QFont font = p.font();
    font.setPixelSize(size / 2);
    p.setFont(AppFonts::weighted(font, QFont::DemiBold));
    // Brightness from 0 to 1 picks the text colour: the grey 0x66 gives 0.4 and light text, pure
    // yellow about 0.89 and dark text.
    const double light = 0.299 * color.redF() + 0.587 * color.greenF() + 0.114 * color.blueF();
    p.setPen(light > 0.62 ? QColor(0x13, 0x13, 0x13) : QColor(0xFD, 0xFD, 0xFE));
    p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, initial);
  }
  // Painting ends before the copy into the hash, because Qt deep-copies a pixmap that is still
  // being painted on.
  p.end();
  standIns_.insert(key, out);
  return out;
}

}  // namespace zelvora::calendar
