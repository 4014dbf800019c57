/*
 * Decides what the application's one overlay shows, over which widget and for how long, and keeps
 * input from the page behind it. Each showing settles the timer and cancel callback left by the
 * previous one, gets a view from ensureView() and then calls setShowing(), which switches the
 * application-wide event filter. Timer, tap and cancel() all end in dismiss(), which resets that
 * shared state.
 */
#include "presentation/core/app_loading_overlay.h"

#include "core/translation_store.h"
#include "presentation/core/user_input.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>

namespace zelvora {

std::shared_ptr<AppLoadingOverlay> AppLoadingOverlay::instance() {
  // Kept to the very end of the process.
  static auto* overlay = new std::shared_ptr<AppLoadingOverlay>(new AppLoadingOverlay());
  // The pointer on the heap is never deleted and so holds one reference for good: callers may drop
  // theirs without destroying the overlay.
  return *overlay;
}

AppLoadingOverlay::AppLoadingOverlay() {
  messageTimer_.setSingleShot(true);
  connect(&messageTimer_, &QTimer::timeout, this, &AppLoadingOverlay::dismiss);
}

void AppLoadingOverlay::setHost(QWidget* host) {
  if (host_ == host) return;
  // The old host may be on its way out (a host sets no host before it is destroyed, so that
  // nothing reads its view while it goes): its view is let go at once and no new one is made
  // over it; without a new host the next showing finds a window.
  if (view_) view_->deleteLater();
  // deleteLater() leaves the old view alive until the event loop runs, so the pointer is cleared
  // by hand to keep ensureView() from reusing it.
  view_ = nullptr;
  host_ = host;
  if (showing_ && host_) ensureView();
}

// Reuses the view only while its parent is still the wanted host; otherwise a new one replaces it.
// Without a host or an active window it returns null, which callers must test.
LoadingOverlayView* AppLoadingOverlay::ensureView() {
  QWidget* host = host_ ? host_.data() : QApplication::activeWindow();
  if (!host) return nullptr;
  if (view_ && view_->parentWidget() == host) return view_;
  if (view_) view_->deleteLater();
  view_ = new LoadingOverlayView(host);
  connect(view_, &LoadingOverlayView::tapped, this, &AppLoadingOverlay::dismiss);
  connect(view_, &LoadingOverlayView::cancelled, this, [this] { cancel(); });
  return view_;
}

void AppLoadingOverlay::show(const std::string& text) {
  // A toast's timer left running would dismiss this progress display too, up to two seconds later.
  messageTimer_.stop();
  onCancel_ = nullptr;
  if (LoadingOverlayView* view = ensureView()) view->showProgress(QString::fromStdString(text));
  setShowing(true);
}

void AppLoadingOverlay::showCancellable(const std::string& text, std::function<void()> onCancel) {
  messageTimer_.stop();
  onCancel_ = std::move(onCancel);
  if (LoadingOverlayView* view = ensureView()) {
    // The view is told to offer cancelling only if a callback was really given.
    view->showProgress(QString::fromStdString(text), static_cast<bool>(onCancel_));
  }
  setShowing(true);
}

bool AppLoadingOverlay::cancel() {
  if (!showing_ || !onCancel_) return false;
  // The callback is moved out first because dismiss() clears it. Running it last lets it show the
  // overlay again without that being dismissed here.
  std::function<void()> onCancel = std::move(onCancel_);
  dismiss();
  onCancel();
  return true;
}

void AppLoadingOverlay::showToast(const QString& text) {
  onCancel_ = nullptr;
  if (LoadingOverlayView* view = ensureView()) {
    view->showMessage(text, LoadingOverlayView::Mode::message);
  }
  setShowing(true);
  // Starting a running timer restarts it: a second toast after 1.5 s stays its own full 2 s.
  messageTimer_.start(kMessageDuration);
}

void AppLoadingOverlay::showError(const QString& text) {
  onCancel_ = nullptr;
  if (LoadingOverlayView* view = ensureView()) {
    view->showMessage(text, LoadingOverlayView::Mode::error);
  }
  setShowing(true);
  messageTimer_.start(kMessageDuration);
}

void AppLoadingOverlay::dismiss() {
  messageTimer_.stop();
  onCancel_ = nullptr;
  if (view_) view_->hide();
  setShowing(false);
}

void AppLoadingOverlay::setShowing(bool showing) {
  // Only real changes go on, so a toast replaced by an error neither installs the filter again nor
  // emits the signal.
  if (showing == showing_) return;
  showing_ = showing;
  if (showing_) {
    qApp->installEventFilter(this);
  } else {
    qApp->removeEventFilter(this);
  }
  emit showingChanged(showing_);
}

bool AppLoadingOverlay::eventFilter(QObject* watched, QEvent* event) {
  // Objects that are not widgets are let through, since Qt hands input to the native window object
  // before the widget.
  if (!showing_ || !view_ || !isUserInput(event->type()) || !watched->isWidgetType()) {
    return QObject::eventFilter(watched, event);
  }
  auto* widget = static_cast<QWidget*>(watched);
  QWidget* host = view_->parentWidget();
  // Escape is handled before the blocking below, because the focus may still be in the page
  // behind. It counts anywhere in the host's window.
  if (event->type() == QEvent::KeyPress && onCancel_ &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
      (widget == host || host->isAncestorOf(widget) || widget->window() == host->window())) {
    cancel();
    return true;
  }
  const bool underHost = widget == host || host->isAncestorOf(widget);
  const bool onOverlay = widget == view_ || view_->isAncestorOf(widget);
  // Returning true drops the event. Widgets outside the host, such as other windows, keep their
  // input.
  if (underHost && !onOverlay) return true;
  return QObject::eventFilter(watched, event);
}

void showProcessingOverlay() { AppLoadingOverlay::instance()->show(tr("Traitement en cours...")); }
void hideProcessingOverlay() { AppLoadingOverlay::instance()->dismiss(); }

}  // namespace zelvora
