#include "presentation/core/toast_queue.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QTimer>

namespace zelvora {

ToastQueue& ToastQueue::instance() {
  static ToastQueue* queue = new ToastQueue();
  return *queue;
}

void ToastQueue::setHost(QWidget* host) {
  if (host_) host_->removeEventFilter(this);
  host_ = host;
  if (host_) host_->installEventFilter(this);
}

void ToastQueue::enqueue(ToastBar* bar) {
  bar->hide();
  bar->setParent(nullptr);
  connect(bar, &ToastBar::closed, this, [this, bar] { barClosed(bar); });
  waiting_.emplace_back(bar);
  if (!current_) showNext();
}

void ToastQueue::showNext() {
  while (!current_ && !waiting_.empty()) {
    QPointer<ToastBar> next = waiting_.front();
    waiting_.pop_front();
    if (!next || next->hasReportedClosed()) continue;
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
    bar->setGeometry(0, 0, width, bar->heightFor(width));
  } else {
    const QRect screen = QGuiApplication::primaryScreen()
                             ? QGuiApplication::primaryScreen()->availableGeometry()
                             : QRect(0, 0, 800, 600);
    const int width = std::min(screen.width(), 800);
    bar->setGeometry(screen.left() + (screen.width() - width) / 2, screen.top(), width,
                     bar->heightFor(width));
  }
}

bool ToastQueue::closeCurrent() {
  if (!current_) return false;
  current_->dismiss();
  return true;
}

void ToastQueue::clear() {
  std::deque<QPointer<ToastBar>> waiting;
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
  bar->deleteLater();
  showNext();
}

bool ToastQueue::eventFilter(QObject* watched, QEvent* event) {
  if (watched == host_ && event->type() == QEvent::Resize && current_ &&
      current_->parentWidget() == host_) {
    const int width = host_->width();
    current_->setGeometry(current_->x(), current_->y(), width, current_->heightFor(width));
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace zelvora
