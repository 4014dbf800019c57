/*
 * Takes a page controller from start through onInit to a queued onReady, and on to close, after
 * which a queued onReady does nothing. startedOnStore_ carries the read mode from start to that
 * first run. Search texts are kept per field, and each change is signalled.
 */
#include "core/page_controller.h"

#include <QTimer>
#include <optional>
#include <utility>

#include "core/detached_task.h"
#include "core/store_only_reads.h"

namespace zelvora {

PageController::PageController(QObject* parent) : QObject(parent) {}

PageController::~PageController() = default;

QCoro::Task<> PageController::onInit() {
  // The timer belongs to this controller: a controller released before the
  // loop turns never runs its onReady.
  QTimer::singleShot(0, this, [this] { runReady(std::exchange(startedOnStore_, false)); });
  co_return;
}

void PageController::runReady(bool onStore) {
  if (closed_) return;
  std::optional<StoreOnlyReads> storeOnly;
  // QCoro tasks start eagerly, so onReady runs up to its first suspension while storeOnly is
  // alive.
  if (onStore) storeOnly.emplace();
  startDetached(onReady(), metaObject()->className() + std::string(".onReady"));
}

void PageController::readyOnStore() {
  if (closed_ || startedOnStore_) return;
  QTimer::singleShot(0, this, [this] { runReady(true); });
}

QCoro::Task<> PageController::onReady() { co_return; }

void PageController::noteSearch(const QString& field, const QString& text) {
  // A field with no entry reads as empty, so clearing it again signals nothing.
  if (searches_.value(field) == text) return;
  if (text.isEmpty()) {
    searches_.remove(field);
  } else {
    searches_.insert(field, text);
  }
  emit searchNoted(field, text);
}

void PageController::clearSearches() {
  // noteSearch removes entries from searches_, so the loop walks a separate list of the keys.
  const QList<QString> fields = searches_.keys();
  for (const QString& field : fields) noteSearch(field, QString());
}

void PageController::start() {
  if (started_) return;
  started_ = true;
  startedOnStore_ = StoreOnlyReads::active();
  startDetached(onInit(), metaObject()->className() + std::string(".onInit"));
}

void PageController::close() {
  if (closed_) return;
  closed_ = true;
  onClose();
}

}  // namespace zelvora
