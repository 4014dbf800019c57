#include "presentation/core/components/pull_refresh.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointingDevice>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>

namespace zelvora {
namespace {

constexpr int kPullIndicator = 40;
// A wheel notch (120) or a touchpad stroke of about as much.
constexpr int kPullWheel = 120;
// A touch drag this far down from the top.
constexpr int kPullDrag = 80;

// The turning ring shown while a pull refreshes.
class PullIndicator : public QWidget {
 public:
  explicit PullIndicator(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pullIndicator"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(kPullIndicator, kPullIndicator);
    turn_.setInterval(30);
    connect(&turn_, &QTimer::timeout, this, [this] {
      angle_ = (angle_ + 12) % 360;
      update();
    });
    hide();
  }

  void setTurning(bool on) {
    if (on) {
      turn_.start();
    } else {
      turn_.stop();
    }
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFD, 0xFD, 0xFE));
    p.drawEllipse(rect().adjusted(1, 1, -1, -1));
    QPen ring(QColor(0x13, 0x13, 0x13), 2.5);
    ring.setCapStyle(Qt::RoundCap);
    p.setPen(ring);
    p.drawArc(QRectF(rect()).adjusted(11, 11, -11, -11), -angle_ * 16, 270 * 16);
  }

 private:
  QTimer turn_;
  int angle_ = 0;
};

// Watches one list's viewport; a pull goes to the host above the list.
class PullWatch : public QObject {
 public:
  explicit PullWatch(QAbstractScrollArea* list)
      : QObject(list), list_(list), viewport_(list->viewport()) {
    setObjectName(QStringLiteral("pullWatch"));
    viewport_->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!list_ || !viewport_ || watched != viewport_) return false;
    switch (event->type()) {
      case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // A fling's momentum arriving at the top is no pull.
        if (wheel->phase() == Qt::ScrollMomentum) return false;
        const int up = wheel->angleDelta().y();
        if (up <= 0 || !atTop()) {
          wheelPull_ = 0;
          return false;
        }
        wheelPull_ += up;
        if (wheelPull_ >= kPullWheel) {
          wheelPull_ = 0;
          send();
        }
        return true;
      }
      case QEvent::MouseButtonPress: {
        auto* press = static_cast<QMouseEvent*>(event);
        const bool touch = press->device() &&
                           press->device()->type() == QInputDevice::DeviceType::TouchScreen;
        dragFrom_ = touch && atTop() ? press->position().y() : -1;
        return false;
      }
      case QEvent::MouseMove: {
        auto* move = static_cast<QMouseEvent*>(event);
        if (dragFrom_ >= 0 && atTop() && move->position().y() - dragFrom_ >= kPullDrag) {
          dragFrom_ = -1;
          send();
        }
        return false;
      }
      case QEvent::MouseButtonRelease:
        dragFrom_ = -1;
        return false;
      default:
        return false;
    }
  }

 private:
  bool atTop() const {
    const QScrollBar* bar = list_->verticalScrollBar();
    return bar == nullptr || bar->value() <= bar->minimum();
  }

  void send() {
    if (PullRefresh* host = PullRefresh::of(list_)) host->pull(list_);
  }

  QPointer<QAbstractScrollArea> list_;
  QPointer<QWidget> viewport_;
  int wheelPull_ = 0;
  qreal dragFrom_ = -1;
};

}  // namespace

PullRefresh::PullRefresh(QWidget* host, std::function<void()> refresh)
    : QObject(host), host_(host), refresh_(std::move(refresh)) {
  setObjectName(QStringLiteral("pullRefresh"));
  indicator_ = new PullIndicator(host);
  close_.setSingleShot(true);
  connect(&close_, &QTimer::timeout, this, [this] {
    static_cast<PullIndicator*>(indicator_)->setTurning(false);
    indicator_->hide();
  });
}

void PullRefresh::watch(QAbstractScrollArea* list) {
  if (list == nullptr || list->findChild<QObject*>(QStringLiteral("pullWatch"),
                                                  Qt::FindDirectChildrenOnly)) {
    return;
  }
  new PullWatch(list);
}

PullRefresh* PullRefresh::of(const QWidget* widget) {
  for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    if (auto* found =
            w->findChild<PullRefresh*>(QStringLiteral("pullRefresh"), Qt::FindDirectChildrenOnly)) {
      return found;
    }
  }
  return nullptr;
}

bool PullRefresh::isShowing() const { return close_.isActive(); }

void PullRefresh::pull(const QWidget* from) {
  if (isShowing()) return;
  if (host_) {
    // At the top of the pulled list, under what stands above it (a search field).
    QRect area = host_->rect();
    if (from != nullptr && from != host_ && host_->isAncestorOf(from)) {
      area = QRect(from->mapTo(host_.data(), QPoint(0, 0)), from->size());
    }
    indicator_->move(area.left() + (area.width() - indicator_->width()) / 2, area.top() + 16);
    indicator_->raise();
    indicator_->show();
    static_cast<PullIndicator*>(indicator_)->setTurning(true);
  }
  close_.start(shownFor_);
  emit pulled();
  if (refresh_) refresh_();
}

}  // namespace zelvora
