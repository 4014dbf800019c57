/*
 * Passes supplier reads and writes straight to the shared FourniseurRepository and hands back the
 * repository's own task, so results and failures reach the caller unchanged.
 */
#pragma once

#include <QCoroTask>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "domain/providers/fourniseur_repository_impl.h"

namespace zelvora {

// The suppliers.
class FourniseurServices {
 public:
  FourniseurServices()
      : fourniseur(sharedRepository<FourniseurRepository, FourniseurRepositoryImpl>()) {}

  QCoro::Task<std::vector<Fourniseur>> findAllFourniseurs() {
    return fourniseur->findAllFourniseurs();
  }
  QCoro::Task<ListRows<Fourniseur>> findFourniseurRows() { return fourniseur->findFourniseurRows(); }
  // The record travels on by reference, here and in the update and delete calls, so the caller
  // keeps it alive until the task has finished.
  QCoro::Task<std::int64_t> insertFourniseur(Fourniseur& f) {
    return fourniseur->insertFourniseur(f);
  }
  QCoro::Task<std::int64_t> updateFourniseur(Fourniseur& f) {
    return fourniseur->updateFourniseur(f);
  }
  QCoro::Task<bool> deleteFourniseur(Fourniseur& f) { return fourniseur->deleteFourniseur(f); }

  const std::shared_ptr<FourniseurRepository> fourniseur;
};

}  // namespace zelvora
