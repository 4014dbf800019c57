#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>

#include "infrastructure/dal/store_report.h"

namespace zelvora {
namespace objectdb {
class ObjectDb;
}

// How the screens learn what the store changed. After each committed write
// transaction of the local database (a page's save, a pull, the full
// synchronisation, the logout's clearing) the collections and ids it changed
// are gathered until the event loop turns, then `changed` is emitted once,
// on the UI thread: a pull of 10,000 records is one report.
class StoreChanges : public QObject {
  Q_OBJECT

 public:
  explicit StoreChanges(std::shared_ptr<objectdb::ObjectDb> database);
  ~StoreChanges() override;

  // The report of the database registered in the service locator (made and
  // registered on first use); null when no database is registered.
  static std::shared_ptr<StoreChanges> shared();
  // Calls `onChange` with each report while `receiver` lives; false when no
  // database is registered.
  static bool follow(QObject* receiver, std::function<void(const StoreReport&)> onChange);

  const objectdb::ObjectDb* database() const { return database_.lock().get(); }
  // Emits what is gathered now, without waiting for the event loop.
  void flush();

 signals:
  void changed(const StoreReport& changes);

 private:
  std::weak_ptr<objectdb::ObjectDb> database_;
  std::uint64_t listener_ = 0;
  StoreReport pending_;
  bool scheduled_ = false;
};

}  // namespace zelvora
