#include "domain/providers/fourniseur_repository_impl.h"

namespace zelvora {

QCoro::Task<std::int64_t> FourniseurRepositoryImpl::insertFourniseur(Fourniseur& fourniseur) {
  co_return insertRecord(fourniseur);
}

QCoro::Task<std::int64_t> FourniseurRepositoryImpl::updateFourniseur(Fourniseur& fourniseur) {
  co_return updateRecord(fourniseur);
}

QCoro::Task<bool> FourniseurRepositoryImpl::deleteFourniseur(Fourniseur& fourniseur) {
  co_return deleteRecord(fourniseur);
}

QCoro::Task<std::vector<Fourniseur>> FourniseurRepositoryImpl::findAllFourniseurs() {
  return listRecords();
}

QCoro::Task<> FourniseurRepositoryImpl::sync(std::int64_t id) { return syncRecord(id); }

}  // namespace zelvora
