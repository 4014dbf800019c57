/*
 * Runs the life of a modal layer: showOver() lays it out, takes the focus and registers with the
 * Navigator, and dismiss() undoes this once, whether called by Escape, a tap or the Navigator. The
 * parent window is watched so that the layer follows its size.
 */
#include "presentation/core/barrier.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "presentation/core/navigator.h"

namespace zelvora {

Barrier::Barrier(QWidget* window) : QWidget(window) {
  setFocusPolicy(Qt::StrongFocus);
  if (window) window->installEventFilter(this);
}

QWidget* Barrier::windowFor(QWidget* host) {
  if (host) return host->window();
  if (QWidget* active = QApplication::activeWindow()) return active;
  const auto tops = QApplication::topLevelWidgets();
  for (QWidget* w : tops) {
    if (w->isVisible()) return w;
  }
  return nullptr;
}

void Barrier::showOver() {
  place();
  show();
  raise();
  // Must be read before setFocus() below, which would make the layer itself the remembered widget.
  focusBefore_ = window()->focusWidget();
  setFocus(Qt::OtherFocusReason);
  Navigator::instance().pushOverlay(this, [this] { dismiss(); });
}

void Barrier::dismiss() {
  if (closed_) return;
  // Set before anything else, so that a call arriving again during the steps below returns at
  // once.
  closed_ = true;
  Navigator::instance().removeOverlay(this);
  // Asked before hide(), which moves the focus away. If the user had already gone elsewhere, the
  // focus is not pulled back.
  const bool hadFocus = isAncestorOf(window()->focusWidget()) || hasFocus();
  hide();
  // Deletion waits for the event loop, so closed() and the handler that led here still run on a
  // living object.
  deleteLater();
  if (hadFocus && focusBefore_ && focusBefore_->isVisible()) focusBefore_->setFocus(Qt::OtherFocusReason);
  closed();
}

void Barrier::keyPressEvent(QKeyEvent* event) {
  // Keys the panel's controls leave reach the layer.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    event->accept();
    dismiss();
    return;
  }
  QWidget::keyPressEvent(event);
}

void Barrier::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(0, 0, 0, 80));
}

void Barrier::mousePressEvent(QMouseEvent* event) {
  // Only the layer gets here: panels keep their own clicks.
  if (!closesOnTap_) {
    QWidget::mousePressEvent(event);
    return;
  }
  event->accept();
  dismiss();
}

bool Barrier::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) place();
  return QWidget::eventFilter(watched, event);
}

}  // namespace zelvora
