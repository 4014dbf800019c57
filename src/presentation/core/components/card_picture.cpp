/*
 * Draws a card's picture from a shared store of finished cuts, or a coloured ground with an
 * initial until there is one. picture() looks the cut up by a key; on a miss it asks the store to
 * make it and notes the row in a waiting table that belongs to the view. When the store reports
 * the address done, the table's owner repaints the waiting rows, and that paint looks the cut up
 * again.
 */
#include "presentation/core/components/card_picture.h"

#include <QAbstractItemView>
#include <QMultiHash>
#include <QPainter>
#include <QPainterPath>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyleOptionViewItem>

#include "presentation/core/app_fonts.h"
#include "presentation/core/components/picture_cache.h"

namespace zelvora::card_paint {
namespace {

// The rows of one view waiting for pictures; repaints each row when its
// picture comes.
class CardPictureWaits : public QObject {
 public:
  explicit CardPictureWaits(QAbstractItemView* view) : QObject(view), view_(view) {
    // of() finds the object by this name. The class declares no meta-object of its own, so the
    // name alone tells it from other direct children of the view.
    setObjectName(QStringLiteral("cardPictureWaits"));
    connect(&PictureStore::shared(), &PictureStore::done, this,
            [this](const QString& address, bool ok) {
              const QList<QPersistentModelIndex> rows = rows_.values(address);
              // The rows leave the table whether or not the picture came; a later paint can enter
              // them again. After a failure nothing is repainted and the ground with the initial
              // stays.
              rows_.remove(address);
              if (!ok || !view_) return;
              for (const QPersistentModelIndex& row : rows) {
                // A persistent index follows its row when the model moves it and turns invalid
                // when the row is removed.
                if (row.isValid()) view_->update(row);
              }
            });
  }

  static CardPictureWaits* of(QAbstractItemView* view) {
    auto* found = view->findChild<CardPictureWaits*>(QStringLiteral("cardPictureWaits"),
                                                     Qt::FindDirectChildrenOnly);
    return found ? found : new CardPictureWaits(view);
  }

  void wait(const QString& address, const QModelIndex& index) {
    // A card may be painted many times while its picture is on the way; the test keeps one entry
    // per address and row.
    if (!rows_.contains(address, index)) rows_.insert(address, index);
  }

 private:
  QPointer<QAbstractItemView> view_;
  QMultiHash<QString, QPersistentModelIndex> rows_;
};

// Serves both the cut and the border, so the ring follows the picture's edge.
QPainterPath cardPictureShape(const QRectF& box, qreal radius) {
  QPainterPath shape;
  if (radius < 0) {
    shape.addEllipse(box);
  } else if (radius == 0) {
    shape.addRect(box);
  } else {
    shape.addRoundedRect(box, radius, radius);
  }
  return shape;
}

// The picture cut to the box's shape at the device's pixel ratio (on a
// worker of the picture store).
QImage cutCardPicture(const QImage& source, QSize size, qreal ratio, qreal radius,
                      const QColor& ground) {
  // A 50 x 40 box at ratio 2 gets a 100 x 80 image. With the ratio set on it, the painting below
  // still counts in 50 x 40 box units.
  QImage out((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  out.setDevicePixelRatio(ratio);
  out.fill(Qt::transparent);
  QPainter p(&out);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF box(QPointF(0, 0), QSizeF(size));
  p.setClipPath(cardPictureShape(box, radius));
  if (ground.isValid()) p.fillRect(box, ground);
  // Scaled in device pixels, then drawn in box units: for that box a 200 x 100 source becomes 160
  // x 80, is drawn 80 wide from x = -15, and the clip cuts 15 off each side.
  const QImage scaled = source.scaled((QSizeF(size) * ratio).toSize(),
                                      Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
  p.drawImage(QRectF((size.width() - scaled.width() / ratio) / 2.0,
                     (size.height() - scaled.height() / ratio) / 2.0, scaled.width() / ratio,
                     scaled.height() / ratio),
              scaled, QRectF(scaled.rect()));
  return out;
}

}  // namespace

void picture(QPainter& p, const QRect& box, const CardPicture& look,
             const QStyleOptionViewItem& option, const QModelIndex& index) {
  if (box.isEmpty()) return;
  PictureStore& store = PictureStore::shared();
  const qreal ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  if (!look.address.isEmpty()) {
    // Whatever changes the cut belongs in the key, so another box size or a screen with another
    // ratio gets its own. The border is left out because it is drawn over the cut at each paint.
    const QString key = QStringLiteral("%1|%2x%3|%4|%5|%6")
                            .arg(look.address)
                            .arg(box.width())
                            .arg(box.height())
                            .arg(look.radius)
                            .arg(ratio)
                            .arg(look.ground.rgba());
    const QPixmap ready = store.made(key);
    if (!ready.isNull()) {
      p.drawPixmap(box.topLeft(), ready);
    } else if (store.requestMade(look.address, key,
                                 [size = box.size(), ratio, radius = look.radius,
                                  ground = look.ground](const QImage& source) {
                                   // Runs after picture() may have returned, so it works on copies
                                   // and must not refer to `look`.
                                   return cutCardPicture(source, size, ratio, radius, ground);
                                 })) {
      auto* view = qobject_cast<QAbstractItemView*>(const_cast<QWidget*>(option.widget));
      if (view && index.isValid()) CardPictureWaits::of(view)->wait(look.address, index);
    }
    if (!ready.isNull()) {
      if (look.border.isValid()) {
        p.setPen(QPen(look.border, 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(cardPictureShape(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), look.radius));
      }
      p.restore();
      return;
    }
  }
  // The ground with the initial: while the picture comes, or without one.
  const QPainterPath shape = cardPictureShape(QRectF(box), look.radius);
  if (look.ground.isValid()) p.fillPath(shape, look.ground);
  const QString initial = look.initialOf.trimmed().left(1).toUpper();
  if (!initial.isEmpty()) {
    QFont f = p.font();
    // Half the box's height but at least 8: a box 12 high gets 8, not 6.
    f.setPixelSize(std::max(8, box.height() / 2));
    p.setFont(AppFonts::weighted(f, 700));
    p.setPen(QColor(0xFD, 0xFD, 0xFE));
    p.drawText(box, Qt::AlignCenter, initial);
  }
  if (look.border.isValid()) {
    p.setPen(QPen(look.border, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(cardPictureShape(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), look.radius));
  }
  p.restore();
}

}  // namespace zelvora::card_paint
