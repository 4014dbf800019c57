#include "domain/providers/commande_repository_impl.h"

namespace zelvora {

QCoro::Task<std::vector<Commande>> CommandeRepositoryImpl::findAllCommandesByStatus(
    CommandeStatus status) {
  return listRecords([status](CommandeQuery q) { return q.commandeStatusEqualTo(status); });
}

}  // namespace zelvora
