#include "domain/providers/fourniseur_repository_impl.h"

namespace zelvora {

QCoro::Task<std::vector<Fourniseur>> FourniseurRepositoryImpl::findAllFourniseurs() {
  return listRecords();
}

}  // namespace zelvora
