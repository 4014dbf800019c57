#pragma once

#include "domain/core/interfaces/fourniseur_repository.h"
#include "domain/providers/repository_frame.h"

namespace zelvora {

// The suppliers: exactly the repository frame.
class FourniseurRepositoryImpl final
    : public FourniseurRepository,
      public RepositoryFrame<Fourniseur, &SynchronisationSmartRepository::syncFourniseurSchema> {
 public:
  QCoro::Task<std::int64_t> insertFourniseur(Fourniseur& fourniseur) override;
  QCoro::Task<std::int64_t> updateFourniseur(Fourniseur& fourniseur) override;
  QCoro::Task<bool> deleteFourniseur(Fourniseur& fourniseur) override;
  QCoro::Task<std::vector<Fourniseur>> findAllFourniseurs() override;
  QCoro::Task<> sync(std::int64_t id) override;
};

}  // namespace zelvora
