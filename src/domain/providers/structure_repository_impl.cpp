/*
 * Stores structures and remembers in the preferences the id of the one in use, which
 * `getCurrentStructure` later reads to look the record up. `insertStructure` and `updateStructure`
 * move that preference; `insertAnotherStructure` leaves it alone.
 */
#include "domain/providers/structure_repository_impl.h"

#include <utility>

namespace zelvora {

StructureRepositoryImpl::StructureRepositoryImpl(std::shared_ptr<QSettings> preferences)
    : preferences_(preferences ? std::move(preferences) : registeredPreferences()) {}

std::int64_t StructureRepositoryImpl::store(Structure& structure) {
  structure.createAt = Clock::now();
  structure.updateAt = Clock::now();
  // An id given by the caller is kept, while both dates are overwritten whatever they held.
  if (!structure.id) structure.id = getId();
  return storeAndPush(structure);
}

void StructureRepositoryImpl::makeCurrent(std::int64_t id) {
  preferences_->setValue("currentStructureId", QVariant::fromValue<qint64>(id));
}

QCoro::Task<std::int64_t> StructureRepositoryImpl::insertStructure(Structure& structure) {
  const std::int64_t id = store(structure);
  makeCurrent(id);
  co_return id;
}

QCoro::Task<std::int64_t> StructureRepositoryImpl::insertAnotherStructure(Structure& structure) {
  co_return store(structure);
}

QCoro::Task<std::int64_t> StructureRepositoryImpl::updateStructure(Structure& structure) {
  const std::int64_t id = updateRecord(structure);
  makeCurrent(id);
  co_return id;
}

std::optional<Structure> StructureRepositoryImpl::findStructureById(std::int64_t id) const {
  return database->collection<Structure>().get(id);
}

std::optional<Structure> StructureRepositoryImpl::getCurrentStructure() const {
  // A preference that was never written reads as id 0.
  return findStructureById(preferences_->value("currentStructureId", 0).toLongLong());
}

QCoro::Task<std::vector<Structure>> StructureRepositoryImpl::getAllStructure() {
  // Held locally so that the database outlives the wait below, even if the repository does not.
  const std::shared_ptr<objectdb::ObjectDb> db = database;
  co_await syncRecord(0);
  co_return structures(*db).deleteAtIsNull().sortByUpdateAtDesc().findAll();
}

}  // namespace zelvora
