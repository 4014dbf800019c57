/*
 * Implements the invoice interface on the shared frame, with FactureQuery as the type its filters
 * build on. Most finders return tasks, whereas saleRatesOf and findFactureById answer at once from
 * the local store.
 */
#pragma once

#include "domain/core/interfaces/facture_repository.h"
#include "domain/providers/repository_frame.h"
#include "domain/store/facture_schema.h"

namespace zelvora {

// The invoices and cash receipts over the repository frame.
class FactureRepositoryImpl final : public RepositoryFrame<FactureRepository, FactureQuery> {
 public:
  // Needs each sold line's qteSelectionne to hold the units sold. Read those figures before the
  // call if they are needed later, since the lines come back with the selection that remains.
  QCoro::Task<std::int64_t> insertFactureVente(Facture& facture,
                                               std::vector<Equipement>& soldItems,
                                               const price::Rates& pricedWith) override;
  // The rates exist only on the device that stored the sale, so callers must handle an empty
  // result.
  std::optional<price::Rates> saleRatesOf(std::int64_t factureId) const override;
  QCoro::Task<std::vector<Facture>> findAllFactures() override;
  std::optional<Facture> findFactureById(std::int64_t id) const override;
  QCoro::Task<std::vector<Facture>> findAllFacturesByCreateDateBetween(
      DateTime start, DateTime end, Reading reading = Reading::AfterPull) override;
  // An empty `userId` leaves the seller open. The default for `reading` applies to calls through
  // this class; calls through the interface use the interface's own.
  QCoro::Task<ListRows<Facture>> findFactureRowsByCreateDateBetween(
      DateTime start, DateTime end, std::optional<std::int64_t> userId,
      Reading reading = Reading::AfterPull) override;
  QCoro::Task<std::vector<Facture>> findAllFacturesByCreateDateBetweenByUser(
      DateTime start, DateTime end, std::int64_t userId,
      Reading reading = Reading::AfterPull) override;
  QCoro::Task<std::vector<Facture>> findAllFacturesByCreateDateBetweenAndStatus(
      DateTime start, DateTime end, FactureStatus status) override;
  QCoro::Task<std::vector<Facture>> findAllFacturesByCreateDateBetweenAndStatusByUserId(
      DateTime start, DateTime end, FactureStatus status, std::int64_t userId) override;
  QCoro::Task<std::vector<Facture>> findAllFacturesByCreateDateBetweenAndPasToutPaye(
      DateTime start, DateTime end) override;
  QCoro::Task<std::vector<Facture>> findAllFacturesByCreateDateBetweenAndPasToutPayeByUserId(
      DateTime start, DateTime end, std::int64_t userId) override;
};

}  // namespace zelvora
