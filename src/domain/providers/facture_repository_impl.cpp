#include "domain/providers/facture_repository_impl.h"

namespace zelvora {

QCoro::Task<std::vector<Facture>> FactureRepositoryImpl::findAllFactures() { return listRecords(); }

QCoro::Task<std::vector<Facture>> FactureRepositoryImpl::findAllFacturesByCreateDateBetween(
    DateTime start, DateTime end) {
  return listRecords([start, end](FactureQuery q) { return q.createAtBetween(start, end); });
}

QCoro::Task<std::vector<Facture>> FactureRepositoryImpl::findAllFacturesByCreateDateBetweenByUser(
    DateTime start, DateTime end, std::int64_t userId) {
  return listRecords([start, end, userId](FactureQuery q) {
    return q.vendeurIdEqualTo(userId).createAtBetween(start, end);
  });
}

QCoro::Task<std::vector<Facture>>
FactureRepositoryImpl::findAllFacturesByCreateDateBetweenAndStatus(DateTime start, DateTime end,
                                                                   FactureStatus status) {
  return listRecords([start, end, status](FactureQuery q) {
    return q.createAtBetween(start, end).factureStatusEqualTo(status);
  });
}

QCoro::Task<std::vector<Facture>>
FactureRepositoryImpl::findAllFacturesByCreateDateBetweenAndStatusByUserId(DateTime start,
                                                                           DateTime end,
                                                                           FactureStatus status,
                                                                           std::int64_t userId) {
  return listRecords([start, end, status, userId](FactureQuery q) {
    return q.vendeurIdEqualTo(userId).createAtBetween(start, end).factureStatusEqualTo(status);
  });
}

QCoro::Task<std::vector<Facture>>
FactureRepositoryImpl::findAllFacturesByCreateDateBetweenAndPasToutPaye(DateTime start,
                                                                        DateTime end) {
  return listRecords([start, end](FactureQuery q) {
    return q.createAtBetween(start, end)
        .factureStatusAnyOf({FactureStatus::NON_PAYE, FactureStatus::AVANCES});
  });
}

QCoro::Task<std::vector<Facture>>
FactureRepositoryImpl::findAllFacturesByCreateDateBetweenAndPasToutPayeByUserId(
    DateTime start, DateTime end, std::int64_t userId) {
  return listRecords([start, end, userId](FactureQuery q) {
    return q.vendeurIdEqualTo(userId)
        .createAtBetween(start, end)
        .factureStatusAnyOf({FactureStatus::NON_PAYE, FactureStatus::AVANCES});
  });
}

}  // namespace zelvora
