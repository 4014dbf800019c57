/*
 * Keeps the stack of open overlays and decides what a close step closes: a toast first, then the
 * newest overlay, then a router page. Overlays are held through QPointer, so a destroyed widget
 * reads as null and its entry is skipped or erased.
 */
#include "presentation/core/navigator.h"

#include "presentation/core/router.h"
#include "presentation/core/toast_queue.h"

namespace zelvora {

Navigator& Navigator::instance() {
  static Navigator navigator;
  return navigator;
}

void Navigator::setRouter(Router* router) { router_ = router; }

void Navigator::pushOverlay(QWidget* overlay, std::function<void()> close) {
  if (!overlay) return;
  // Pushing an overlay that is already open moves it to the top with its new close function, so it
  // has one entry.
  removeOverlay(overlay);
  overlays_.push_back(Overlay{overlay, std::move(close)});
}

void Navigator::removeOverlay(QWidget* overlay) {
  std::erase_if(overlays_,
                [overlay](const Overlay& o) { return !o.widget || o.widget == overlay; });
}

void Navigator::prune() {
  std::erase_if(overlays_, [](const Overlay& o) { return !o.widget; });
}

QWidget* Navigator::topOverlay() const {
  for (auto it = overlays_.rbegin(); it != overlays_.rend(); ++it) {
    if (it->widget) return it->widget;
  }
  return nullptr;
}

std::size_t Navigator::overlayCount() const {
  std::size_t n = 0;
  for (const Overlay& o : overlays_) n += o.widget ? 1 : 0;
  return n;
}

void Navigator::back() {
  ToastQueue& toasts = ToastQueue::instance();
  if (toasts.isBusy()) {
    toasts.closeCurrent();
    return;
  }
  backPage();
}

bool Navigator::backPage() {
  prune();
  if (!overlays_.empty()) {
    // The entry is moved off the stack before its close function runs, since that function may
    // call removeOverlay and change the vector.
    Overlay top = overlays_.back();
    overlays_.pop_back();
    if (top.close) top.close();
    return true;
  }
  return router_ && router_->back();
}

void openRoute(std::string_view route, QVariant arguments) {
  if (Router* router = Navigator::instance().router()) router->push(route, std::move(arguments));
}

}  // namespace zelvora
