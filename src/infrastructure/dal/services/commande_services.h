#pragma once

#include <QCoroTask>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "domain/providers/commande_repository_impl.h"

namespace zelvora {

// The purchase orders.
class CommandeServices {
 public:
  CommandeServices() : commande(sharedRepository<CommandeRepository, CommandeRepositoryImpl>()) {}

  QCoro::Task<std::vector<Commande>> findAllCommandesByStatus(CommandeStatus status) {
    return commande->findAllCommandesByStatus(status);
  }
  QCoro::Task<std::int64_t> insertCommande(Commande& c) { return commande->insertCommande(c); }
  QCoro::Task<std::int64_t> updateCommande(Commande& c) { return commande->updateCommande(c); }
  QCoro::Task<bool> deleteCommande(Commande& c) { return commande->deleteCommande(c); }

  const std::shared_ptr<CommandeRepository> commande;
};

}  // namespace zelvora
