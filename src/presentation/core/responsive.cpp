/*
 * Picks which of three stacked widgets is visible from the platform and the width of the top-level
 * window. Reparenting or showing the widget can change that window, so both events move the event
 * filter to the current one and choose again. Later resizes arrive through the filter, or through
 * event() when this widget is itself the window.
 */
#include "presentation/core/responsive.h"

#include <QEvent>

namespace zelvora {

Responsive::Layout Responsive::layoutFor(PlatformKind kind, int screenWidth) {
  if (kind == PlatformKind::desktop) return Layout::desktop;
  // The bound is inclusive: 850 gives tablet, 849 gives phone.
  return screenWidth >= kTabletWidth ? Layout::tablet : Layout::phone;
}

Responsive::Responsive(QWidget* phone, QWidget* tablet, QWidget* desktop, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("Responsive"));
  stack_ = new QStackedLayout(this);
  stack_->setContentsMargins(0, 0, 0, 0);
  // An empty widget replaces a null one, so stack positions keep matching the Layout values that
  // choose() casts to an index.
  layouts_[0] = phone ? phone : new QWidget();
  layouts_[1] = tablet ? tablet : new QWidget();
  layouts_[2] = desktop ? desktop : new QWidget();
  for (QWidget* w : layouts_) stack_->addWidget(w);
  watchWindow();
  choose();
}

void Responsive::choose() {
  const int width = window() ? window()->width() : this->width();
  current_ = layoutFor(Platform::kind(), width);
  stack_->setCurrentWidget(layouts_[static_cast<int>(current_)]);
}

void Responsive::watchWindow() {
  QWidget* w = window();
  if (w == window_) return;
  if (window_) window_->removeEventFilter(this);
  window_ = w;
  if (window_ && window_ != this) window_->installEventFilter(this);
}

bool Responsive::event(QEvent* event) {
  if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) {
    watchWindow();
    choose();
  } else if (event->type() == QEvent::Resize && window() == this) {
    choose();
  }
  return QWidget::event(event);
}

bool Responsive::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && event->type() == QEvent::Resize) choose();
  return QWidget::eventFilter(watched, event);
}

}  // namespace zelvora
