#include "domain/providers/depense_repository_impl.h"

namespace zelvora {

QCoro::Task<std::vector<Depense>> DepenseRepositoryImpl::findAllDepenses() { return listRecords(); }

QCoro::Task<std::vector<Depense>> DepenseRepositoryImpl::findAllDepensesByCreateDateBetween(
    DateTime start, DateTime end) {
  return listRecords([start, end](DepenseQuery q) { return q.createAtBetween(start, end); });
}

QCoro::Task<std::vector<Depense>> DepenseRepositoryImpl::findAllDepensesByCreateDateBetweenByState(
    DemandeDepenseState state, DateTime start, DateTime end) {
  return listRecords([state, start, end](DepenseQuery q) {
    return q.createAtBetween(start, end).depenseStateEqualTo(state);
  });
}

QCoro::Task<std::vector<Depense>>
DepenseRepositoryImpl::findAllDepensesByCreateDateBetweenByStateByAccount(DemandeDepenseState state,
                                                                          DateTime start,
                                                                          DateTime end,
                                                                          std::int64_t userId) {
  return listRecords([state, start, end, userId](DepenseQuery q) {
    return q.neededByAccountIdEqualTo(userId)
        .createAtBetween(start, end)
        .depenseStateEqualTo(state);
  });
}

QCoro::Task<std::vector<Depense>> DepenseRepositoryImpl::findAllDepensesByCommandeId(
    std::int64_t commandeId) {
  return listRecords([commandeId](DepenseQuery q) { return q.commandeIdEqualTo(commandeId); });
}

}  // namespace zelvora
