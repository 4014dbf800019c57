/*
 * Lines the bars up and lets them show in turn. enqueue ties a bar to the queue and the current
 * page, showNext takes the front one, place gives it a parent and a geometry, and its closed
 * signal reaches barClosed, which frees current_ and calls showNext again. The event filter refits
 * the bar that shows when its host or the followed top bar changes. Bars are held by QPointer, so
 * one destroyed elsewhere reads as null.
 */
#include "presentation/core/toast_queue.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <memory>

#include "presentation/core/navigator.h"
#include "presentation/core/x_text_search.h"

namespace zelvora {

ToastQueue& ToastQueue::instance() {
  static ToastQueue* queue = new ToastQueue();
  return *queue;
}

void ToastQueue::setHost(QWidget* host) {
  if (host_) host_->removeEventFilter(this);
  // The bar that shows keeps its parent; a new host counts from the next call of place.
  host_ = host;
  if (host_) host_->installEventFilter(this);
}

void ToastQueue::enqueue(ToastBar* bar) {
  bar->hide();
  // Taken out of its parent, so that it is not destroyed with that parent while it waits.
  bar->setParent(nullptr);
  connect(bar, &ToastBar::closed, this, [this, bar] { barClosed(bar); });
  if (Router* router = Navigator::instance().router(); router && router->currentPageId() != 0) {
    // Shared, because the slot below changes the page id from one call to the next. The clock
    // starts at the request, not when the bar shows.
    auto page = std::make_shared<Router::PageId>(router->currentPageId());
    auto asked = std::make_shared<QElapsedTimer>();
    asked->start();
    connect(router, &Router::routeChanged, bar, [this, bar, router, page, asked] {
      if (router->currentPageId() == *page) return;
      // With a grace of 1000 ms, a change from page 4 to 5 after 300 ms ties the bar to page 5; a
      // change after 1500 ms dismisses it. A bar still waiting then has not started, so dismiss
      // finishes it at once.
      if (asked->elapsed() < pageGraceMs_) {
        *page = router->currentPageId();  // the action that asked for it goes on elsewhere
      } else {
        bar->dismiss();
      }
    });
  }
  waiting_.emplace_back(bar);
  if (!current_) showNext();
}

void ToastQueue::showNext() {
  while (!current_ && !waiting_.empty()) {
    QPointer<ToastBar> next = waiting_.front();
    waiting_.pop_front();
    if (!next || next->hasReportedClosed()) continue;
    // Set before the bar starts, so that an enqueue made from a barShown slot waits instead of
    // showing a second bar.
    current_ = next;
    place(next);
    next->start(next->y(), slideMs_);
    emit barShown(next);
  }
}

void ToastQueue::place(ToastBar* bar) {
  QWidget* host = host_ ? host_.data() : QApplication::activeWindow();
  if (host && bar->parentWidget() != host) {
    bar->setParent(host);
  } else if (!host && bar->parentWidget() == nullptr) {
    bar->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    bar->setAttribute(Qt::WA_ShowWithoutActivating);
    bar->setAttribute(Qt::WA_TranslucentBackground);
  }
  if (bar->parentWidget()) {
    const int width = bar->parentWidget()->width();
    bar->setGeometry(0, topFor(bar->parentWidget()), width, bar->heightFor(width));
  } else {
    const QRect screen = QGuiApplication::primaryScreen()
                             ? QGuiApplication::primaryScreen()->availableGeometry()
                             : QRect(0, 0, 800, 600);
    // On a screen 1920 wide the bar is 800 wide and starts 560 from the left edge.
    const int width = std::min(screen.width(), 800);
    bar->setGeometry(screen.left() + (screen.width() - width) / 2, screen.top(), width,
                     bar->heightFor(width));
  }
}

int ToastQueue::topFor(QWidget* host) {
  int top = 0;
  QWidget* found = nullptr;
  for (QWidget* topBar : host->findChildren<QWidget*>(QStringLiteral("topBar"))) {
    if (!topBar->isVisible() || topBar->window() != host->window()) continue;
    const int bottom = topBar->mapTo(host, QPoint(0, topBar->height())).y();
    if (bottom > top) {
      top = bottom;
      found = topBar;
    }
  }
  // Nor over the page's search field standing under it.
  for (const XTextSearch* search : host->findChildren<XTextSearch*>()) {
    if (!search->isVisible() || search->window() != host->window()) continue;
    const QPoint at = search->mapTo(host, QPoint(0, 0));
    // Only a field starting in the upper third counts: in a host 900 high, one at y 60 and 40 high
    // gives 100, while one at y 300 is passed over.
    if (at.y() < host->height() / 3) top = std::max(top, at.y() + search->height());
  }
  if (found != topBar_) {
    if (topBar_) topBar_->removeEventFilter(this);
    topBar_ = found;
    if (topBar_) topBar_->installEventFilter(this);
  }
  // At most half the host's height, however low the bars and fields reach.
  return std::clamp(top, 0, host->height() / 2);
}

void ToastQueue::followTop() {
  // During a slide the animation sets the position, and a new geometry would work against it.
  if (!current_ || current_->isAnimating() || !current_->parentWidget()) return;
  QWidget* host = current_->parentWidget();
  const int width = host->width();
  current_->setGeometry(current_->x(), topFor(host), width, current_->heightFor(width));
}

bool ToastQueue::closeCurrent() {
  if (!current_) return false;
  current_->dismiss();
  return true;
}

void ToastQueue::clear() {
  std::deque<QPointer<ToastBar>> waiting;
  // Emptied first: finish leads to barClosed, which erases from waiting_ and calls showNext.
  // Looping over waiting_ itself would break the loop, and a waiting bar could start when the
  // current one ends.
  waiting.swap(waiting_);
  for (auto& bar : waiting) {
    if (bar) bar->finish();
  }
  if (current_) current_->finish();
}

void ToastQueue::barClosed(ToastBar* bar) {
  if (current_ == bar) current_ = nullptr;
  std::erase_if(waiting_, [bar](const QPointer<ToastBar>& b) { return b == bar; });
  if (bar->isBeingDestroyed()) {
    // Its window may be going too: the next bar waits for the event loop.
    QTimer::singleShot(0, this, &ToastQueue::showNext);
    return;
  }
  bar->hide();
  // Not deleted directly, since this runs inside the bar's own signal.
  bar->deleteLater();
  showNext();
}

bool ToastQueue::eventFilter(QObject* watched, QEvent* event) {
  if (watched == host_ && event->type() == QEvent::Resize && current_ &&
      current_->parentWidget() == host_) {
    const int width = host_->width();
    // While the bar slides, its y is left to the animation and only the size follows the host.
    const int top = current_->isAnimating() ? current_->y() : topFor(host_);
    current_->setGeometry(current_->x(), top, width, current_->heightFor(width));
  }
  if (watched == topBar_ && current_ &&
      (event->type() == QEvent::Resize || event->type() == QEvent::Move || event->type() == QEvent::Hide)) {
    followTop();
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace zelvora
