#pragma once

#include "domain/core/interfaces/fourniseur_repository.h"
#include "domain/providers/repository_frame.h"

namespace zelvora {

// The suppliers: exactly the repository frame.
class FourniseurRepositoryImpl final : public RepositoryFrame<FourniseurRepository> {
 public:
  QCoro::Task<std::vector<Fourniseur>> findAllFourniseurs() override;
  QCoro::Task<ListRows<Fourniseur>> findFourniseurRows() override;
};

}  // namespace zelvora
