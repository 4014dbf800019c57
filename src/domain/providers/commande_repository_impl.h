#pragma once

#include "domain/core/interfaces/commande_repository.h"
#include "domain/providers/repository_frame.h"
#include "domain/store/commande_schema.h"

namespace zelvora {

// The purchase orders over the repository frame.
class CommandeRepositoryImpl final
    : public CommandeRepository,
      public RepositoryFrame<Commande, &SynchronisationSmartRepository::syncCommandeSchema,
                             CommandeQuery> {
 public:
  QCoro::Task<std::int64_t> insertCommande(Commande& commande) override;
  QCoro::Task<std::int64_t> updateCommande(Commande& commande) override;
  QCoro::Task<bool> deleteCommande(Commande& commande) override;
  QCoro::Task<std::vector<Commande>> findAllCommandesByStatus(CommandeStatus status) override;
  QCoro::Task<> sync(std::int64_t id) override;
};

}  // namespace zelvora
