#pragma once

#include "domain/core/interfaces/commande_repository.h"
#include "domain/providers/repository_frame.h"
#include "domain/store/commande_schema.h"

namespace zelvora {

// The purchase orders over the repository frame.
class CommandeRepositoryImpl final : public RepositoryFrame<CommandeRepository, CommandeQuery> {
 public:
  QCoro::Task<std::vector<Commande>> findAllCommandesByStatus(CommandeStatus status) override;
};

}  // namespace zelvora
