/*
 * Takes one bar from its first showing to its single closed signal. start shows it and arms the
 * timer; dismiss, reached from the timer, a press on a field or the queue, slides it out and then
 * calls finish, while a long swipe calls finish directly. These ways and the destructor end in
 * report, where reported_ lets the signal through once. The mouse handlers first offer an event to
 * passToField, and what it declines may drag the bar.
 */
#include "presentation/core/toast_bar.h"

#include <QCoreApplication>
#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <cstdlib>

#include "presentation/core/surface.h"

namespace zelvora {
namespace {

constexpr int kRadius = 8;

}  // namespace

ToastBar::ToastBar(QWidget* content, const QColor& background, std::chrono::milliseconds duration,
                   QWidget* parent)
    : QWidget(parent), content_(content), background_(background), duration_(duration) {
  setObjectName(QStringLiteral("ToastBar"));
  setAttribute(Qt::WA_StyledBackground, false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 10, 16, 10);
  layout->setSpacing(0);
  if (content_) {
    content_->setParent(this);
    layout->addWidget(content_);
  }
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &ToastBar::runOut);
}

ToastBar::~ToastBar() {
  // Set before report, because the queue's slot runs inside the signal and must see that it cannot
  // hide the bar or schedule its deletion any more.
  destroying_ = true;
  report();
}

int ToastBar::heightFor(int width) const {
  if (layout()->hasHeightForWidth()) return layout()->totalHeightForWidth(width);
  return layout()->totalSizeHint().height();
}

void ToastBar::start(int top, int slideMs) {
  started_ = true;
  // Kept in the member because dismiss reads it later: 0 here also makes the bar leave without a
  // slide.
  slideMs_ = top > 0 ? 0 : slideMs;
  restX_ = x();
  show();
  raise();
  if (slideMs_ > 0) {
    auto* animation = new QPropertyAnimation(this, "pos", this);
    animation->setDuration(slideMs_);
    animation->setEasingCurve(QEasingCurve::OutCirc);
    // A bar 60 high with `top` 0 travels from y -60 to 0.
    animation->setStartValue(QPoint(x(), top - height()));
    animation->setEndValue(QPoint(x(), top));
    // The animation deletes itself once stopped, which empties this QPointer; isAnimating relies
    // on that.
    slide_ = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
  } else {
    move(x(), top);
  }
  timer_.start(duration_);
}

void ToastBar::runOut() { dismiss(); }

void ToastBar::dismiss() {
  if (closing_ || reported_) return;
  closing_ = true;
  timer_.stop();
  // Two animations on the same property would both move the bar, so the slide-in ends before the
  // slide-out starts.
  if (slide_) slide_->stop();
  if (!started_ || slideMs_ <= 0 || !isVisible()) {
    finish();
    return;
  }
  auto* animation = new QPropertyAnimation(this, "pos", this);
  animation->setDuration(slideMs_);
  animation->setEasingCurve(QEasingCurve::OutCirc);
  // Starts from where the bar stands: dismissed half-way in at y -30, it turns back from there.
  animation->setStartValue(pos());
  animation->setEndValue(QPoint(x(), -height()));
  connect(animation, &QPropertyAnimation::finished, this, &ToastBar::finish);
  slide_ = animation;
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void ToastBar::finish() {
  closing_ = true;
  timer_.stop();
  hide();
  report();
}

void ToastBar::report() {
  if (reported_) return;
  // Set before the signal, so a slot that leads back here, and later the destructor, emit nothing
  // more.
  reported_ = true;
  emit closed();
}

void ToastBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  Surface::Style style;
  style.fill = background_;
  style.corners = Corners::all(kRadius);
  Surface::paint(p, rect(), style);
}

QWidget* ToastBar::fieldWidgetBelow(const QPoint& pos) {
  QWidget* host = parentWidget();
  if (!letsFieldsThrough_ || !host) return nullptr;
  // What lies there with the bar left out.
  setAttribute(Qt::WA_TransparentForMouseEvents, true);
  QWidget* below = host->childAt(mapTo(host, pos));
  setAttribute(Qt::WA_TransparentForMouseEvents, false);
  // The child found may be only the inside of a field, such as a text editor's viewport. The climb
  // finds the editor, which gets the focus, while the child found is returned, as it is the one
  // that gets the mouse events.
  for (QWidget* w = below; w != nullptr && w != host; w = w->parentWidget()) {
    if (w->testAttribute(Qt::WA_InputMethodEnabled) && w->isEnabled() &&
        (w->focusPolicy() & Qt::ClickFocus)) {
      w->setFocus(Qt::MouseFocusReason);
      return below;
    }
  }
  return nullptr;
}

bool ToastBar::passToField(QMouseEvent* event) {
  if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
    // Each press chooses the target anew; the moves and the release after it go to the same
    // widget, wherever the pointer is by then.
    passedTo_ = fieldWidgetBelow(event->position().toPoint());
    // Out of the way of what is typed there.
    if (passedTo_) dismiss();
  }
  if (!passedTo_) return false;
  QMouseEvent passed(event->type(), passedTo_->mapFromGlobal(event->globalPosition()),
                     event->scenePosition(), event->globalPosition(), event->button(),
                     event->buttons(), event->modifiers(), event->pointingDevice());
  QCoreApplication::sendEvent(passedTo_, &passed);
  // With two buttons down, the first release leaves the target in place and the last one clears
  // it.
  if (event->type() == QEvent::MouseButtonRelease && event->buttons() == Qt::NoButton) {
    passedTo_ = nullptr;
  }
  event->accept();
  return true;
}

void ToastBar::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!passToField(event)) QWidget::mouseDoubleClickEvent(event);
}

void ToastBar::mousePressEvent(QMouseEvent* event) {
  if (passToField(event)) return;
  if (event->button() != Qt::LeftButton || closing_) return QWidget::mousePressEvent(event);
  dragging_ = true;
  // Measured on the screen, since the bar moves under the pointer and its own coordinates would
  // shift with it.
  pressX_ = static_cast<int>(event->globalPosition().x());
  restX_ = x();
  event->accept();
}

void ToastBar::mouseMoveEvent(QMouseEvent* event) {
  if (passToField(event)) return;
  if (!dragging_) return QWidget::mouseMoveEvent(event);
  move(restX_ + static_cast<int>(event->globalPosition().x()) - pressX_, y());
  event->accept();
}

void ToastBar::mouseReleaseEvent(QMouseEvent* event) {
  if (passToField(event)) return;
  if (!dragging_) return QWidget::mouseReleaseEvent(event);
  dragging_ = false;
  const int moved = static_cast<int>(event->globalPosition().x()) - pressX_;
  event->accept();
  // A swipe of a third of the bar's width sends it away; less springs back.
  if (std::abs(moved) * 3 >= width()) {
    finish();
  } else {
    move(restX_, y());
  }
}

}  // namespace zelvora
