#include "domain/providers/equipement_repository_impl.h"

#include "core/error_text.h"
#include "core/log.h"

namespace zelvora {

QCoro::Task<std::vector<Equipement>> EquipementRepositoryImpl::findAllEquipements() {
  return listRecords(
      [](EquipementQuery q) { return q.equipementTypeEqualTo(EquipementType::PRODUIT); });
}

QCoro::Task<std::vector<Equipement>> EquipementRepositoryImpl::findAllServices() {
  return listRecords(
      [](EquipementQuery q) { return q.equipementTypeEqualTo(EquipementType::SERVICE); });
}

QCoro::Task<std::vector<Equipement>> EquipementRepositoryImpl::findAllServiceAndEquipement() {
  return listRecords();
}

QCoro::Task<std::vector<Equipement>> EquipementRepositoryImpl::findAllEquipementsByFourniseur(
    std::int64_t fourniseurId) {
  return listRecords([fourniseurId](EquipementQuery q) {
    return q.fourniseurIdEqualTo(fourniseurId).equipementTypeEqualTo(EquipementType::PRODUIT);
  });
}

QCoro::Task<std::vector<Equipement>> EquipementRepositoryImpl::findAllEquipementsWithDeleted() {
  const std::shared_ptr<objectdb::ObjectDb> db = database;
  co_await syncRecord(0);
  co_return equipements(*db)
      .structureIdEqualTo(SessionState::shared()->currentStructure->id)
      .equipementTypeEqualTo(EquipementType::PRODUIT)
      .sortByUpdateAtDesc()
      .findAll();
}

QCoro::Task<std::vector<std::int64_t>> EquipementRepositoryImpl::updateAllEquipement(
    std::vector<Equipement>& items) {
  const auto& account = SessionState::shared()->accountReference();
  auto collection = database->collection<Equipement>();
  std::vector<std::int64_t> ids = database->write([&](objectdb::WriteTxn& txn) {
    std::vector<std::int64_t> stored;
    stored.reserve(items.size());
    for (Equipement& item : items) {
      // A stored item keeps its creation date; a new one is created now.
      std::optional<Equipement> before;
      if (item.id) before = collection.get(txn, *item.id);
      item.createAt = before && before->createAt ? before->createAt : Clock::now();
      item.updateAt = Clock::now();
      if (!item.id) item.id = getId();
      item.apiObjetId = account;
      stored.push_back(collection.put(txn, item));
      PendingChanges::mark(txn, Equipement::kClassName, stored.back());
    }
    return stored;
  });
  startDetached(syncAll(ids), "Equipement push");
  co_return ids;
}

namespace {

QCoro::Task<> pushMany(std::shared_ptr<SynchronisationSmartRepository> synchroniser,
                       std::vector<std::int64_t> ids) {
  co_await synchroniser->syncManyEquipementSchema(std::move(ids));
}

}  // namespace

QCoro::Task<> EquipementRepositoryImpl::syncAll(std::vector<std::int64_t> ids) {
  const std::shared_ptr<SynchronisationSmartRepository> synchroniser = _synchronisationRepository;
  try {
    if (co_await connectivityProbe()->isConnected()) {
      startDetached(pushMany(synchroniser, std::move(ids)), "Equipement push");
    }
  } catch (const std::exception& e) {
    logError(errorText(e));
  }
}

}  // namespace zelvora
