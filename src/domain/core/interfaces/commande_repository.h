#pragma once

#include <QCoroTask>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/date_time.h"
#include "domain/core/interfaces/record_repository.h"
#include "domain/models/commande.h"

namespace zelvora {

// The purchase orders of the local database. Insert, update and logical delete are
// the repository frame's; every list pulls the collection first and reads the
// current structure's records not deleted, newest change first.
class CommandeRepository : public RecordRepository<Commande> {
 public:
  QCoro::Task<std::int64_t> insertCommande(Commande& commande) { return insert(commande); }
  QCoro::Task<std::int64_t> updateCommande(Commande& commande) { return update(commande); }
  QCoro::Task<bool> deleteCommande(Commande& commande) { return remove(commande); }
  // The orders in one status.
  virtual QCoro::Task<std::vector<Commande>> findAllCommandesByStatus(CommandeStatus status) = 0;
};

}  // namespace zelvora
