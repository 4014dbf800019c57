/*
 * Paints a square picture holder and turns a click or a key press into its action. Three layers
 * lie on one another: the box's own painting (base colour and local file), the child that loads
 * the picture at the address, and the icon layer on top. A local file wins over the address by
 * hiding the address child, so dropping the file brings that picture back without a new load.
 */
#include "presentation/register/widgets/picture_box.h"

#include <QKeyEvent>
#include <algorithm>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "presentation/core/app_colors.h"
#include "presentation/core/network_image.h"

namespace zelvora {
namespace {

// Shared by the frame, the clip and the address picture, so that their corners fall together.
constexpr qreal kRadius = 10;

// A framed landscape: the image icon drawn over the box.
void paintImageIcon(QPainter& p, const QRectF& box) {
  const qreal s = std::min(box.width(), box.height()) * 0.35;
  const QRectF r(box.center().x() - s / 2, box.center().y() - s / 2, s, s * 0.8);
  p.setPen(QPen(QColor(0x49, 0x4C, 0x5D), std::max(1.5, s / 14)));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(r, s / 10, s / 10);
  QPainterPath hills;
  hills.moveTo(r.left() + s * 0.1, r.bottom() - s * 0.12);
  hills.lineTo(r.left() + s * 0.4, r.top() + s * 0.38);
  hills.lineTo(r.left() + s * 0.6, r.top() + s * 0.55);
  hills.lineTo(r.left() + s * 0.72, r.top() + s * 0.45);
  hills.lineTo(r.right() - s * 0.1, r.bottom() - s * 0.12);
  p.drawPath(hills);
  p.drawEllipse(QPointF(r.right() - s * 0.25, r.top() + s * 0.22), s * 0.07, s * 0.07);
}

// Drawn over the picture: the frame and the image icon.
class IconLayer : public QWidget {
 public:
  explicit IconLayer(QWidget* parent) : QWidget(parent) {
    // The layer covers the whole box, so without this it would take the clicks meant for the box
    // under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xE1, 0xE1, 0xE4), 1));
    p.setBrush(Qt::NoBrush);
    // Half a pixel inward puts the one-pixel line on pixel centres and keeps it whole inside the
    // widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    paintImageIcon(p, QRectF(rect()));
  }
};

}  // namespace

PictureBox::PictureBox(int side, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), side_(side), onTap_(std::move(onTap)) {
  setFixedSize(side, side);
  icon_ = new IconLayer(this);
  icon_->setGeometry(rect());
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
}

void PictureBox::setAddress(const QString& address) {
  // The same address again keeps the loaded child. StructureForm::refresh() calls this on each
  // pass and would otherwise rebuild the picture every time.
  if (address == address_ && (image_ != nullptr || address.isEmpty())) return;
  address_ = address;
  delete image_;
  image_ = nullptr;
  if (!address.isEmpty()) {
    image_ = new NetworkImage(address, AppColors::bgColor.toQColor(), size(),
                              NetworkImage::Shape::rounded, kRadius, this);
    image_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A new child starts above its siblings; it has to go under the icon layer. A child added to a
    // parent already on screen also stays hidden until show().
    image_->lower();
    image_->show();
    icon_->raise();
  }
  update();
}

void PictureBox::setFile(const QString& file) {
  // A file that can't be read gives a null pixmap and so counts as no file: the address picture
  // stays in view.
  local_ = file.isEmpty() ? QPixmap() : QPixmap(file);
  if (image_ != nullptr) image_->setVisible(local_.isNull());
  update();
}

void PictureBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(rect()), kRadius, kRadius);
  p.setClipPath(clip);
  // The address child covers this painting, so the base is needed only without that child or under
  // a local picture, which may have transparent parts.
  if (image_ == nullptr || !local_.isNull()) p.fillRect(rect(), AppColors::bgColor.toQColor());
  if (!local_.isNull()) {
    p.drawPixmap(rect(), local_.scaled(size(), Qt::KeepAspectRatioByExpanding,
                                       Qt::SmoothTransformation));
  }
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
  // Acts on release, and only inside the box, so a press can be called off by dragging out before
  // letting go.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
      onTap_) {
    onTap_();
  }
}

void PictureBox::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
       event->key() == Qt::Key_Enter) && onTap_) {
    onTap_();
    return;
  }
  // Other keys go to the base class, so that Tab and the parents' shortcuts keep working.
  QWidget::keyPressEvent(event);
}

}  // namespace zelvora
