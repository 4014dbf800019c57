/*
 * Answers both supplier finders with the inherited list helpers, adding no filter of its own.
 */
#include "domain/providers/fourniseur_repository_impl.h"

namespace zelvora {

QCoro::Task<std::vector<Fourniseur>> FourniseurRepositoryImpl::findAllFourniseurs() {
  return listRecords();
}

QCoro::Task<ListRows<Fourniseur>> FourniseurRepositoryImpl::findFourniseurRows() {
  return listRows();
}

}  // namespace zelvora
