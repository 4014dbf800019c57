/*
 * Gives the order pages one entry point to the order repository: plain reads and writes, plus two
 * operations that touch other records as well, the expense request made with an order and the
 * delivery into stock. The methods only forward, so the rules of these operations are kept by the
 * repository.
 */
#pragma once

#include <QCoroTask>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "domain/providers/commande_repository_impl.h"
#include "domain/providers/depense_repository_impl.h"
#include "domain/providers/equipement_repository_impl.h"

namespace zelvora {

// The purchase orders.
class CommandeServices {
 public:
  CommandeServices() : commande(sharedRepository<CommandeRepository, CommandeRepositoryImpl>()) {
    // The returned pointers are dropped: these two calls are made for what they set up, before any
    // method can run.
    sharedRepository<DepenseRepository, DepenseRepositoryImpl>();
    sharedRepository<EquipementRepository, EquipementRepositoryImpl>();
  }

  QCoro::Task<std::vector<Commande>> findAllCommandesByStatus(CommandeStatus status) {
    return commande->findAllCommandesByStatus(status);
  }
  QCoro::Task<ListRows<Commande>> findCommandeRowsByStatus(CommandeStatus status) {
    return commande->findCommandeRowsByStatus(status);
  }
  QCoro::Task<std::int64_t> insertCommande(Commande& c) { return commande->insertCommande(c); }
  QCoro::Task<std::int64_t> updateCommande(Commande& c) { return commande->updateCommande(c); }
  QCoro::Task<bool> deleteCommande(Commande& c) { return commande->deleteCommande(c); }
  // The order and its expense request, both stored or neither.
  QCoro::Task<std::int64_t> insertCommandeDepense(
      Commande& c, std::function<Depense(const Commande&)> makeDepense) {
    // The callback is moved, so this wrapper keeps nothing of it once the call is made.
    return commande->insertCommandeDepense(c, std::move(makeDepense));
  }
  // The delivery into stock, once per order; false when already received.
  QCoro::Task<bool> livrerCommande(Commande& c, std::vector<StockReceipt>& receipts) {
    return commande->livrerCommande(c, receipts);
  }

  const std::shared_ptr<CommandeRepository> commande;
};

}  // namespace zelvora
