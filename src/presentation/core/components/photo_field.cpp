/*
 * Shows a square photo that a tap replaces through the image picker and that a form can later
 * upload. The stored picture and the icon over it are child widgets that let mouse events through,
 * so taps reach the field itself. When a picked file can be shown, both children are hidden and
 * the field paints the picture on its own; otherwise they come back. The picked path is the state
 * that pick, clear and upload share: upload reads it but leaves it in place, so a second upload
 * would send the same file until clear is called.
 */
#include "presentation/core/components/photo_field.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "core/service_locator.h"
#include "infrastructure/dal/image_upload.h"
#include "presentation/core/components/image_picker.h"
#include "presentation/core/network_image.h"
#include "presentation/core/unsaved_input.h"

namespace zelvora {
namespace {

// The picture icon drawn over the photo.
void paintImageIcon(QPainter& p, const QRect& box) {
  // In a box of 130 by 130 the whole-number centre is (64, 64), so the 50 by 40 frame starts at
  // (39, 44).
  const QRect icon(box.center().x() - 25, box.center().y() - 20, 50, 40);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x86, 0x87, 0x93), 3));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(icon, 5, 5);
  QPainterPath hills;
  hills.moveTo(icon.left() + 4, icon.bottom() - 4);
  hills.lineTo(icon.left() + 18, icon.top() + 18);
  hills.lineTo(icon.left() + 28, icon.top() + 28);
  hills.lineTo(icon.left() + 36, icon.top() + 20);
  hills.lineTo(icon.right() - 4, icon.bottom() - 4);
  p.drawPath(hills);
  p.drawEllipse(QPoint(icon.right() - 12, icon.top() + 11), 4, 4);
  p.restore();
}

// Over the photo, whichever shows.
class IconLayer final : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    paintImageIcon(p, rect());
  }
};

}  // namespace

PhotoField::PhotoField(const QString& url, const QColor& background, QWidget* parent, int side)
    : QWidget(parent) {
  setObjectName(QStringLiteral("photo"));
  setFixedSize(side, side);
  setCursor(Qt::PointingHandCursor);
  stored_ = new NetworkImage(url, background, QSize(side, side), NetworkImage::Shape::rounded, 10,
                             this);
  stored_->setAttribute(Qt::WA_TransparentForMouseEvents);
  icon_ = new IconLayer(this);
  icon_->setObjectName(QStringLiteral("photoIcon"));
  icon_->setGeometry(rect());
  icon_->setAttribute(Qt::WA_TransparentForMouseEvents);
  icon_->raise();
}

void PhotoField::pick() {
  picked_ = ImagePicker::current().pickImage(window());
  // Follows the answer both ways: a cancelled pick has already emptied picked_, so the mark is
  // taken off again.
  unsaved_input::setHeld(this, picked_.has_value());
  // What shows goes by this pixmap, not by the path: a file Qt cannot read gives a null one, and
  // the stored picture stays in view.
  pickedPicture_ = picked_ ? QPixmap(QString::fromStdString(picked_->string())) : QPixmap();
  stored_->setVisible(pickedPicture_.isNull());
  // A picture just chosen shows whole, without the icon that invites a choice.
  icon_->setVisible(pickedPicture_.isNull());
  update();
}

QColor PhotoField::background() const { return stored_->background(); }

void PhotoField::setBackground(const QColor& background) { stored_->setBackground(background); }

void PhotoField::clear() {
  picked_.reset();
  unsaved_input::setHeld(this, false);
  pickedPicture_ = QPixmap();
  stored_->setVisible(true);
  icon_->setVisible(true);
  update();
}

QCoro::Task<std::optional<std::string>> PhotoField::upload(std::string folder) {
  if (!picked_) co_return std::nullopt;
  // A copy, so that a pick or a clear while the upload is suspended does not change which file is
  // sent.
  const std::filesystem::path file = *picked_;
  std::string extension = file.extension().string();
  // "photo.jpg" gives ".jpg" and then "jpg"; a name without an extension passes an empty string
  // on.
  if (!extension.empty() && extension.front() == '.') extension.erase(0, 1);
  const std::shared_ptr<UploadClient> registered = ServiceLocator::instance().find<UploadClient>();
  // The client is used below through a bare reference; this pointer stays in the coroutine's frame
  // until the upload ends and keeps a registered client alive that long.
  const std::shared_ptr<HttpClient> keep = registered ? registered->client : nullptr;
  HttpClient& client = keep ? *keep : HttpClients::mainClient();
  co_return co_await uploadImage(std::move(extension), file, std::move(folder), client);
}

void PhotoField::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (!pickedPicture_.isNull()) {
    QPainterPath clip;
    // The same radius of 10 as the stored picture, so the corners do not change when a pick
    // replaces it.
    clip.addRoundedRect(QRectF(rect()), 10, 10);
    p.setClipPath(clip);
    p.drawPixmap(rect(), pickedPicture_.scaled(size(), Qt::KeepAspectRatioByExpanding,
                                               Qt::SmoothTransformation));
  }
}

void PhotoField::mouseReleaseEvent(QMouseEvent* event) {
  // Qt sends the release to the widget that took the press, even outside it, so a press dragged
  // off the square opens nothing.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    event->accept();
    pick();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

}  // namespace zelvora
