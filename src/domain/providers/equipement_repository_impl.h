/*
 * Implements the one interface that serves both products and services. The finders tell them apart
 * by equipementType, while saveProduit and deleteProduit also write the categories concerned.
 */
#pragma once

#include "domain/core/interfaces/equipement_repository.h"
#include "domain/providers/repository_frame.h"
#include "domain/store/equipement_schema.h"

namespace zelvora {

// The products and services (one collection) over the repository frame.
class EquipementRepositoryImpl final
    : public RepositoryFrame<EquipementRepository, EquipementQuery> {
 public:
  QCoro::Task<std::vector<Equipement>> findAllEquipements(
      Reading reading = Reading::AfterPull) override;
  QCoro::Task<std::vector<Equipement>> findAllServices() override;
  QCoro::Task<ListRows<Equipement>> findEquipementRows() override;
  QCoro::Task<std::vector<Equipement>> findAllServiceAndEquipement() override;
  QCoro::Task<std::vector<Equipement>> findAllEquipementsByFourniseur(
      std::int64_t fourniseurId) override;
  QCoro::Task<std::vector<Equipement>> findAllEquipementsWithDeleted() override;
  QCoro::Task<std::vector<std::int64_t>> updateAllEquipement(
      std::vector<Equipement>& items) override;
  QCoro::Task<> syncAll(std::vector<std::int64_t> ids) override;
  // Pass in `opened` the stock figures the form started from, so that only the typed difference is
  // applied to the stored stock. The product is updated in place.
  QCoro::Task<std::int64_t> saveProduit(Equipement& product,
                                        std::optional<StockOpened> opened = std::nullopt) override;
  QCoro::Task<bool> deleteProduit(Equipement& product) override;
  // An empty result means that nothing was changed.
  QCoro::Task<std::optional<Equipement>> addToSelection(
      std::int64_t id, std::int64_t delta, std::optional<std::string> reference) override;
  // Runs synchronously and leaves the push to the caller, for example by passing the ids to
  // syncAll.
  std::vector<std::int64_t> giveBackSelections() override;
};

}  // namespace zelvora
