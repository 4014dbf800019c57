/*
 * Serves the expense pages from one expense repository, whose tasks are returned unchanged.
 * Expenses can be read whole, by creation period or by purchase order, and a period comes either
 * as a vector of records or as ListRows. Construction also sets up four other repositories, which
 * no method here uses directly.
 */
#pragma once

#include <QCoroTask>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "domain/providers/depense_repository_impl.h"
#include "domain/providers/equipement_repository_impl.h"
#include "domain/providers/facture_repository_impl.h"
#include "domain/providers/structure_repository_impl.h"
#include "domain/providers/user_account_repository_impl.h"

namespace zelvora {

// The expenses.
class DepenseServices {
 public:
  DepenseServices() : depense(sharedRepository<DepenseRepository, DepenseRepositoryImpl>()) {
    // The results are dropped, since only the expense repository is kept as a member; these calls
    // matter for their effect and come before any read.
    sharedRepository<UserAccountRepository, UserAccountRepositoryImpl>();
    sharedRepository<StructureRepository, StructureRepositoryImpl>();
    sharedRepository<FactureRepository, FactureRepositoryImpl>();
    sharedRepository<EquipementRepository, EquipementRepositoryImpl>();
  }

  QCoro::Task<std::vector<Depense>> findAllDepenses() { return depense->findAllDepenses(); }
  QCoro::Task<std::vector<Depense>> findAllDepensesByCreateDateBetween(DateTime start,
                                                                       DateTime end) {
    return depense->findAllDepensesByCreateDateBetween(start, end);
  }
  QCoro::Task<ListRows<Depense>> findDepenseRowsByCreateDateBetween(DateTime start,
                                                                    DateTime end) {
    return depense->findDepenseRowsByCreateDateBetween(start, end);
  }
  QCoro::Task<std::vector<Depense>> findAllDepensesByCommandeId(std::int64_t commandeId) {
    return depense->findAllDepensesByCommandeId(commandeId);
  }
  // The writes take the caller's own record by reference, so it must stay alive until the returned
  // task has finished.
  QCoro::Task<std::int64_t> insertDepense(Depense& d) { return depense->insertDepense(d); }
  QCoro::Task<std::int64_t> updateDepense(Depense& d) { return depense->updateDepense(d); }
  QCoro::Task<bool> deleteDepense(Depense& d) { return depense->deleteDepense(d); }

  const std::shared_ptr<DepenseRepository> depense;
};

}  // namespace zelvora
