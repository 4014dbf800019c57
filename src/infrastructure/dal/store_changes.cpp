/*
 * Gathers what commits to the local database changed and hands it on as one signal per turn of the
 * event loop. The commit listener merges each change set into the pending report and queues a
 * single flush, which empties the report and emits it. Receivers join through follow, which finds
 * or makes the instance held in the service locator.
 */
#include "infrastructure/dal/store_changes.h"

#include <QMetaObject>

#include <utility>

#include "core/service_locator.h"
#include "platform/objectdb/object_db.h"

namespace zelvora {

StoreChanges::StoreChanges(std::shared_ptr<objectdb::ObjectDb> database) : database_(database) {
  if (!database) return;
  listener_ = database->addCommitListener([this](const objectdb::Changes& changes) {
    pending_.merge(changes);
    // A flush is already queued and will carry this commit too: three commits before the event
    // loop turns give one signal.
    if (scheduled_) return;
    scheduled_ = true;
    QMetaObject::invokeMethod(this, [this] { flush(); }, Qt::QueuedConnection);
  });
}


StoreChanges::~StoreChanges() {
  if (auto database = database_.lock()) database->removeCommitListener(listener_);
}

void StoreChanges::flush() {
  scheduled_ = false;
  // Empty when a direct call has already emitted what the queued one was meant for.
  if (pending_.empty()) return;
  // The report is emptied before the signal goes out, so a commit made by a receiver starts a new
  // report and queues its own flush.
  const StoreReport changes = std::exchange(pending_, {});
  emit changed(changes);
}

std::shared_ptr<StoreChanges> StoreChanges::shared() {
  ServiceLocator& locator = ServiceLocator::instance();
  const std::shared_ptr<objectdb::ObjectDb> database = locator.find<objectdb::ObjectDb>();
  if (!database) return nullptr;
  if (auto registered = locator.find<StoreChanges>()) {
    if (registered->database() == database.get()) return registered;
    locator.remove<StoreChanges>();
  }
  return locator.put<StoreChanges>(std::make_shared<StoreChanges>(database));
}

bool StoreChanges::follow(QObject* receiver, std::function<void(const StoreReport&)> onChange) {
  const std::shared_ptr<StoreChanges> report = shared();
  if (!report || !receiver) return false;
  QObject::connect(report.get(), &StoreChanges::changed, receiver,
                   [onChange = std::move(onChange)](const StoreReport& changes) {
                     onChange(changes);
                   });
  return true;
}

}  // namespace zelvora
