/*
 * Draws one ring over the widget that took the focus from the keyboard. An application-wide event
 * filter watches focus, geometry, paint and hide events, then calls follow() to change the target
 * or place() to correct the position. The ring is a child of the target's window, not of the
 * target, so it can reach past the control's edges.
 */
#include "presentation/core/focus_ring.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace zelvora {
namespace {

constexpr int kGap = 3;

QPointer<FocusRing>& ring() {
  static QPointer<FocusRing> instance;
  return instance;
}

bool showsCaret(const QWidget* w) {
  return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
         qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w);
}

// Focus set from code with the default reason is not keyboard focus, so it hides the ring.
bool fromKeyboard(Qt::FocusReason reason) {
  return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
         reason == Qt::ShortcutFocusReason;
}

}  // namespace

// Watches the application's focus changes and the target's moves.
class FocusRing::Follower final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!ring()) ring() = new FocusRing();  // gone with the window it was drawn in
    FocusRing* r = ring().data();
    switch (event->type()) {
      case QEvent::FocusIn: {
        auto* w = qobject_cast<QWidget*>(watched);
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Focus landing on a window itself leaves the ring as it was.
        if (w && w != r && w->isWindow()) break;
        if (w && w != r && fromKeyboard(reason) && !showsCaret(w)) {
          r->follow(w);
        } else if (w) {
          r->follow(nullptr);
        }
        break;
      }
      case QEvent::FocusOut:
        if (watched == r->target_ && !static_cast<QWidget*>(watched)->hasFocus()) r->follow(nullptr);
        break;
      case QEvent::Move:
      case QEvent::Resize:
      // A target whose parent moves gets no Move event of its own; its next paint puts the ring
      // right.
      case QEvent::Paint:
        if (watched == r->target_) r->place();
        break;
      case QEvent::Hide:
        if (watched == r->target_) r->follow(nullptr);
        break;
      default:
        break;
    }
    // False lets every event go on to its receiver.
    return false;
  }
};

void FocusRing::install() {
  if (ring()) return;
  ring() = new FocusRing();
  qApp->installEventFilter(new Follower(ring().data()));
}

FocusRing* FocusRing::current() { return ring().data(); }

FocusRing::FocusRing() {
  setObjectName(QStringLiteral("FocusRing"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  hide();
}

void FocusRing::follow(QWidget* target) {
  target_ = target;
  if (!target) {
    hide();
    return;
  }
  QWidget* window = target->window();
  // setParent hides the widget, so show() has to come later; place() also needs the new parent,
  // since it maps into its coordinates.
  if (parentWidget() != window) setParent(window);
  place();
  show();
  raise();
}

void FocusRing::place() {
  if (!target_ || !parentWidget()) return;
  const QPoint at = target_->mapTo(parentWidget(), QPoint(0, 0));
  // A 100 by 30 control at (20, 10) gives a ring of 106 by 36 at (17, 7).
  const QRect area = QRect(at, target_->size()).adjusted(-kGap, -kGap, kGap, kGap);
  if (geometry() != area) setGeometry(area);
}

void FocusRing::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // A light line outside a dark one: seen on light and dark grounds.
  const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(QPen(QColor(0xFD, 0xFD, 0xFE), 1));
  p.drawRoundedRect(outer, 6, 6);
  p.setPen(QPen(QColor(0x1E, 0x64, 0xD2), 2));
  // The light line covers the outermost pixel and this one the next two, which together fill kGap
  // without touching the control.
  p.drawRoundedRect(outer.adjusted(1.5, 1.5, -1.5, -1.5), 5, 5);
}

}  // namespace zelvora
