#pragma once

#include <QCoroTask>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/date_time.h"
#include "core/list/list_rows.h"
#include "domain/core/interfaces/record_repository.h"
#include "domain/models/equipement.h"
#include "domain/models/facture.h"
#include "domain/prices/price_rules.h"

namespace zelvora {

// The invoices and cash receipts of the local database. Insert, update and logical delete are
// the repository frame's; every list pulls the collection first and reads the
// current structure's records not deleted, newest change first.
class FactureRepository : public RecordRepository<Facture> {
 public:
  QCoro::Task<std::int64_t> insertFacture(Facture& facture) { return insert(facture); }
  QCoro::Task<std::int64_t> updateFacture(Facture& facture) { return update(facture); }
  QCoro::Task<bool> deleteFacture(Facture& facture) { return remove(facture); }
  // A sale: stamps and stores the invoice as insertFacture does and, in the
  // same write transaction (the invoice first, so a failure stores none of
  // them), counts each sold item's sale on its stored record: nbreVente one
  // more, nbreArticleVendu its qteSelectionne (the units sold) more, and the
  // units leave its selection. An item not stored is stored as given with
  // those counts. `soldItems` then holds the records as stored. The rates the
  // sale was priced with are kept beside the invoice, on this device only
  // (saleRatesOf). Then pushes the invoice and the items. Returns the
  // invoice's id.
  virtual QCoro::Task<std::int64_t> insertFactureVente(Facture& facture,
                                                       std::vector<Equipement>& soldItems,
                                                       const price::Rates& pricedWith) = 0;
  // The rates a sale made on this device was priced with, by its invoice's
  // id; none for an invoice made elsewhere.
  virtual std::optional<price::Rates> saleRatesOf(std::int64_t factureId) const = 0;
  virtual QCoro::Task<std::vector<Facture>> findAllFactures() = 0;
  // The record stored on the device under this id, deleted or not; no pull.
  virtual std::optional<Facture> findFactureById(std::int64_t id) const = 0;
  // Created between start and end, both included.
  virtual QCoro::Task<std::vector<Facture>> findAllFacturesByCreateDateBetween(
      DateTime start, DateTime end, Reading reading = Reading::AfterPull) = 0;
  // The same (sold by the user when one is given) as rows of a list whose
  // records are built when shown. By default, from the records the lists give.
  virtual QCoro::Task<ListRows<Facture>> findFactureRowsByCreateDateBetween(
      DateTime start, DateTime end, std::optional<std::int64_t> userId,
      Reading reading = Reading::AfterPull) {
    std::vector<Facture> found;
    if (userId) {
      found = co_await findAllFacturesByCreateDateBetweenByUser(start, end, *userId, reading);
    } else {
      found = co_await findAllFacturesByCreateDateBetween(start, end, reading);
    }
    co_return rowsOfRecords(std::move(found));
  }
  // Sold by the user in the period.
  virtual QCoro::Task<std::vector<Facture>> findAllFacturesByCreateDateBetweenByUser(
      DateTime start, DateTime end, std::int64_t userId, Reading reading = Reading::AfterPull) = 0;
  // In the period and status.
  virtual QCoro::Task<std::vector<Facture>> findAllFacturesByCreateDateBetweenAndStatus(
      DateTime start, DateTime end, FactureStatus status) = 0;
  // In the period and status, sold by the user.
  virtual QCoro::Task<std::vector<Facture>> findAllFacturesByCreateDateBetweenAndStatusByUserId(
      DateTime start, DateTime end, FactureStatus status, std::int64_t userId) = 0;
  // In the period and NON_PAYE or AVANCES.
  virtual QCoro::Task<std::vector<Facture>> findAllFacturesByCreateDateBetweenAndPasToutPaye(
      DateTime start, DateTime end) = 0;
  // As the previous, sold by the user.
  virtual QCoro::Task<std::vector<Facture>>
  findAllFacturesByCreateDateBetweenAndPasToutPayeByUserId(DateTime start, DateTime end,
                                                           std::int64_t userId) = 0;
};

}  // namespace zelvora
