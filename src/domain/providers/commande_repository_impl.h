#pragma once

#include "domain/core/interfaces/commande_repository.h"
#include "domain/providers/repository_frame.h"
#include "domain/store/commande_schema.h"

namespace zelvora {

// The purchase orders over the repository frame.
class CommandeRepositoryImpl final : public RepositoryFrame<CommandeRepository, CommandeQuery> {
 public:
  QCoro::Task<std::vector<Commande>> findAllCommandesByStatus(CommandeStatus status) override;
  QCoro::Task<ListRows<Commande>> findCommandeRowsByStatus(CommandeStatus status) override;
  QCoro::Task<std::int64_t> insertCommandeDepense(
      Commande& commande, std::function<Depense(const Commande&)> makeDepense) override;
  QCoro::Task<bool> livrerCommande(Commande& commande,
                                   std::vector<StockReceipt>& receipts) override;

 protected:
  // A change never drops the delivery the stored order records.
  QCoro::Task<std::int64_t> update(Commande& commande) override;
};

}  // namespace zelvora
