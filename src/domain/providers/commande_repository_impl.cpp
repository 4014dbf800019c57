#include "domain/providers/commande_repository_impl.h"

namespace zelvora {

QCoro::Task<std::int64_t> CommandeRepositoryImpl::insertCommande(Commande& commande) {
  co_return insertRecord(commande);
}

QCoro::Task<std::int64_t> CommandeRepositoryImpl::updateCommande(Commande& commande) {
  co_return updateRecord(commande);
}

QCoro::Task<bool> CommandeRepositoryImpl::deleteCommande(Commande& commande) {
  co_return deleteRecord(commande);
}

QCoro::Task<std::vector<Commande>> CommandeRepositoryImpl::findAllCommandesByStatus(
    CommandeStatus status) {
  return listRecords([status](CommandeQuery q) { return q.commandeStatusEqualTo(status); });
}

QCoro::Task<> CommandeRepositoryImpl::sync(std::int64_t id) { return syncRecord(id); }

}  // namespace zelvora
