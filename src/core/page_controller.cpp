#include "core/page_controller.h"

#include <QTimer>

#include "core/detached_task.h"

namespace zelvora {

PageController::PageController(QObject* parent) : QObject(parent) {}

PageController::~PageController() = default;

QCoro::Task<> PageController::onInit() {
  // The timer belongs to this controller: a controller released before the
  // loop turns never runs its onReady.
  QTimer::singleShot(0, this, [this] {
    if (closed_) return;
    startDetached(onReady(), metaObject()->className() + std::string(".onReady"));
  });
  co_return;
}

QCoro::Task<> PageController::onReady() { co_return; }

void PageController::start() {
  if (started_) return;
  started_ = true;
  startDetached(onInit(), metaObject()->className() + std::string(".onInit"));
}

void PageController::close() {
  if (closed_) return;
  closed_ = true;
  onClose();
}

}  // namespace zelvora
