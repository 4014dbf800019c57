#include "presentation/core/components/pull_refresh.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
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

// An area's own test of its top, beside its scroll bar.
class TopTestHolder final : public QObject {
 public:
  TopTestHolder(QAbstractScrollArea* area, PullRefresh::TopTest test)
      : QObject(area), test(std::move(test)) {
    setObjectName(QStringLiteral("pullTopTest"));
  }
  PullRefresh::TopTest test;
};

TopTestHolder* topTestOf(const QAbstractScrollArea* area) {
  return dynamic_cast<TopTestHolder*>(
      area->findChild<QObject*>(QStringLiteral("pullTopTest"), Qt::FindDirectChildrenOnly));
}

// The scrollable area whose viewport `w` is; null when none.
QAbstractScrollArea* areaOfViewport(QWidget* w) {
  auto* area = qobject_cast<QAbstractScrollArea*>(w->parentWidget());
  return area != nullptr && area->viewport() == w ? area : nullptr;
}

// Whether every scrollable area from `w` up to `host` shows its top at the
// global point `at`.
bool allAtTop(const QWidget* w, const QWidget* host, QPointF at) {
  for (const QWidget* x = w; x != nullptr && x != host; x = x->parentWidget()) {
    const auto* area = qobject_cast<const QAbstractScrollArea*>(x);
    if (area == nullptr) continue;
    const QScrollBar* bar = area->verticalScrollBar();
    if (bar != nullptr && bar->value() > bar->minimum()) return false;
    const auto* own = topTestOf(area);
    if (own != nullptr && own->test &&
        !own->test(area->viewport()->mapFromGlobal(at).toPoint())) {
      return false;
    }
  }
  return true;
}

// One filter on the application for every host: pulls start on a scrollable
// area's viewport (what its content leaves untaken reaches it) or on a host
// itself (what nothing inside it took); they go to the nearest host above.
class PullWatch final : public QObject {
 public:
  static void ensure() {
    static QPointer<PullWatch> watch;
    if (watch || QCoreApplication::instance() == nullptr) return;
    watch = new PullWatch(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(watch);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Wheel:
        return wheel(watched, static_cast<QWheelEvent*>(event));
      case QEvent::MouseButtonPress:
        press(watched, static_cast<QMouseEvent*>(event));
        return false;
      case QEvent::MouseMove:
        if (drag_) move(static_cast<QMouseEvent*>(event));
        return false;
      case QEvent::MouseButtonRelease:
        drag_.clear();
        dragFrom_.clear();
        return false;
      default:
        return false;
    }
  }

 private:
  explicit PullWatch(QObject* parent) : QObject(parent) {}

  // The host a pull starting at `watched` goes to; null where none starts. A
  // pop-up's list (a drop-down's) pulls nothing: the host lies in another window.
  static PullRefresh* startOf(QObject* watched) {
    if (!watched->isWidgetType()) return nullptr;
    auto* w = static_cast<QWidget*>(watched);
    PullRefresh* host =
        areaOfViewport(w) != nullptr
            ? PullRefresh::of(w)
            : w->findChild<PullRefresh*>(QStringLiteral("pullRefresh"), Qt::FindDirectChildrenOnly);
    if (host == nullptr || host->host() == nullptr || host->host()->window() != w->window()) {
      return nullptr;
    }
    return host;
  }

  bool wheel(QObject* watched, QWheelEvent* event) {
    PullRefresh* host = startOf(watched);
    if (host == nullptr) return false;
    // A fling's momentum arriving at the top is no pull.
    if (event->phase() == Qt::ScrollMomentum) return false;
    const int up = event->angleDelta().y();
    auto* from = static_cast<QWidget*>(watched);
    if (up <= 0 || !allAtTop(from, host->host(), event->globalPosition())) {
      wheelPull_ = 0;
      return false;
    }
    if (wheelHost_ != host) {
      wheelHost_ = host;
      wheelPull_ = 0;
    }
    wheelPull_ += up;
    if (wheelPull_ >= kPullWheel) {
      wheelPull_ = 0;
      host->pull(pulledArea(from));
    }
    return true;
  }

  void press(QObject* watched, QMouseEvent* event) {
    const bool touch =
        event->device() && event->device()->type() == QInputDevice::DeviceType::TouchScreen;
    if (!touch) return;
    PullRefresh* host = startOf(watched);
    if (host == nullptr) return;
    auto* from = static_cast<QWidget*>(watched);
    if (!allAtTop(from, host->host(), event->globalPosition())) return;
    drag_ = host;
    dragFrom_ = from;
    dragY_ = event->globalPosition().y();
  }

  void move(QMouseEvent* event) {
    if (!dragFrom_ || !drag_->host()) {
      drag_.clear();
      return;
    }
    const QPointF at = event->globalPosition();
    if (at.y() - dragY_ < kPullDrag || !allAtTop(dragFrom_, drag_->host(), at)) return;
    PullRefresh* host = drag_;
    const QWidget* area = pulledArea(dragFrom_);
    drag_.clear();
    dragFrom_.clear();
    host->pull(area);
  }

  // The list a pull started on (its whole area, not its viewport).
  static const QWidget* pulledArea(QWidget* from) {
    if (QAbstractScrollArea* area = areaOfViewport(from)) return area;
    return from;
  }

  int wheelPull_ = 0;
  QPointer<PullRefresh> wheelHost_;
  QPointer<PullRefresh> drag_;
  QPointer<QWidget> dragFrom_;
  qreal dragY_ = 0;
};

}  // namespace

PullRefresh::PullRefresh(QWidget* host, std::function<void()> refresh)
    : QObject(host), host_(host), refresh_(std::move(refresh)) {
  setObjectName(QStringLiteral("pullRefresh"));
  indicator_ = new PullIndicator(host);
  PullWatch::ensure();
  close_.setSingleShot(true);
  connect(&close_, &QTimer::timeout, this, [this] {
    static_cast<PullIndicator*>(indicator_)->setTurning(false);
    indicator_->hide();
  });
}

void PullRefresh::setTopTest(QAbstractScrollArea* area, TopTest atTop) {
  if (area == nullptr) return;
  delete topTestOf(area);
  new TopTestHolder(area, std::move(atTop));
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
