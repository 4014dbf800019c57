#pragma once

#include <QCoroTask>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/date_time.h"
#include "domain/models/commande.h"

namespace zelvora {

// The purchase orders of the local database. Insert, update and logical delete are
// the repository frame's; every list pulls the collection first and reads the
// current structure's records not deleted, newest change first.
class CommandeRepository {
 public:
  virtual ~CommandeRepository() = default;

  virtual QCoro::Task<std::int64_t> insertCommande(Commande& commande) = 0;
  virtual QCoro::Task<std::int64_t> updateCommande(Commande& commande) = 0;
  virtual QCoro::Task<bool> deleteCommande(Commande& commande) = 0;
  // The orders in one status.
  virtual QCoro::Task<std::vector<Commande>> findAllCommandesByStatus(CommandeStatus status) = 0;
  virtual QCoro::Task<> sync(std::int64_t id) = 0;
};

}  // namespace zelvora
