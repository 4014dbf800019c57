#include "presentation/core/barrier.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include "presentation/core/navigator.h"

namespace zelvora {

Barrier::Barrier(QWidget* window) : QWidget(window) {
  if (window) window->installEventFilter(this);
}

void Barrier::showOver() {
  place();
  show();
  raise();
  Navigator::instance().pushOverlay(this, [this] { dismiss(); });
}

void Barrier::dismiss() {
  if (closed_) return;
  closed_ = true;
  Navigator::instance().removeOverlay(this);
  hide();
  deleteLater();
  closed();
}

void Barrier::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(0, 0, 0, 80));
}

void Barrier::mousePressEvent(QMouseEvent* event) {
  // Only the layer gets here: panels keep their own clicks.
  event->accept();
  dismiss();
}

bool Barrier::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) place();
  return QWidget::eventFilter(watched, event);
}

}  // namespace zelvora
