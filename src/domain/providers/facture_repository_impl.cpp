/*
 * Records a sale and answers the invoice queries. A sale writes the invoice, the rates it was
 * priced with and the sold items' counters in one transaction, then starts separate pushes for the
 * invoice and the items. The stock itself is not reduced here, since addToSelection already took
 * the units when they were selected. The finders pass conditions on date, seller and status to the
 * inherited list helpers.
 */
#include "domain/providers/facture_repository_impl.h"

#include <algorithm>

#include "domain/providers/equipement_repository_impl.h"
#include "domain/store/sale_rates_schema.h"

namespace zelvora {

// Updates the caller's objects in place: the invoice gets its dates, id and account reference, and
// each sold line is replaced by the item as stored.
QCoro::Task<std::int64_t> FactureRepositoryImpl::insertFactureVente(
    Facture& facture, std::vector<Equipement>& soldItems, const price::Rates& pricedWith) {
  const DateTime now = Clock::now();
  const auto& account = SessionState::shared()->accountReference();
  facture.createAt = now;
  facture.updateAt = now;
  if (!facture.id) facture.id = getId();
  facture.apiObjetId = account;
  std::vector<std::int64_t> itemIds;
  const std::int64_t id = database->write([&](objectdb::WriteTxn& txn) {
    itemIds.clear();
    const std::int64_t stored = database->collection<Facture>().put(txn, facture);
    PendingChanges::mark(txn, Facture::kClassName, stored);
    // Beside the invoice, never marked: it stays on the device.
    SaleRates rates{.id = stored,
                    .margeProduit = pricedWith.margeProduit,
                    .tva = pricedWith.tva,
                    .remise = pricedWith.remise,
                    .updateAt = now};
    database->collection<SaleRates>().put(txn, rates);
    auto items = database->collection<Equipement>();
    for (Equipement& line : soldItems) {
      // The units sold come from the caller's line and are read first, because the line is
      // overwritten at the end of the loop.
      const std::int64_t units = line.qteSelectionne.value_or(0);
      std::optional<Equipement> before;
      if (line.id) before = items.get(txn, *line.id);
      // The stored item is the base, so changes made to it since the line was loaded are kept. The
      // line itself is used only when no stored item is found.
      Equipement item = before ? std::move(*before) : line;
      // One line counts as one sale whatever its units: 4 sales and 9 units become 5 and 12 after
      // a line of 3.
      item.nbreVente = item.nbreVente.value_or(0) + 1;
      item.nbreArticleVendu = item.nbreArticleVendu.value_or(0) + units;
      // Only the sold units leave the selection: with 5 stored as selected and 3 sold, 2 stay
      // selected. The result is held at 0.
      item.qteSelectionne = std::max<std::int64_t>(0, item.qteSelectionne.value_or(0) - units);
      item.updateAt = now;
      if (!item.createAt) item.createAt = now;
      if (!item.id) item.id = getId();
      if (!item.apiObjetId) item.apiObjetId = account;
      itemIds.push_back(items.put(txn, item));
      PendingChanges::mark(txn, Equipement::kClassName, itemIds.back());
      line = std::move(item);
    }
    return stored;
  });
  startDetached(syncRecord(id), "Facture push");
  // The items were marked in the transaction above, as syncAll needs.
  if (!itemIds.empty()) {
    startDetached(sharedRepository<EquipementRepository, EquipementRepositoryImpl>()->syncAll(
                      std::move(itemIds)),
                  "Equipement push");
  }
  co_return id;
}

// Empty when no rates are stored under the invoice's id; insertFactureVente writes them with the
// id of the invoice itself.
std::optional<price::Rates> FactureRepositoryImpl::saleRatesOf(std::int64_t factureId) const {
  const std::optional<SaleRates> kept = database->collection<SaleRates>().get(factureId);
  if (!kept) return std::nullopt;
  return price::ratesOf(*kept);
}

QCoro::Task<std::vector<Facture>> FactureRepositoryImpl::findAllFactures() { return listRecords(); }

// Reads the local store directly, without a pull and without a check on deleteAt.
std::optional<Facture> FactureRepositoryImpl::findFactureById(std::int64_t id) const {
  return database->collection<Facture>().get(id);
}

QCoro::Task<std::vector<Facture>> FactureRepositoryImpl::findAllFacturesByCreateDateBetween(
    DateTime start, DateTime end, Reading reading) {
  return listRecords([start, end](FactureQuery q) { return q.createAtBetween(start, end); },
                     reading);
}

QCoro::Task<ListRows<Facture>> FactureRepositoryImpl::findFactureRowsByCreateDateBetween(
    DateTime start, DateTime end, std::optional<std::int64_t> userId, Reading reading) {
  return newestRows(
      [start, end, userId](FactureQuery q) {
        // Without a user, the rows of every seller in the period are kept.
        if (userId) q = q.vendeurIdEqualTo(*userId);
        return q.createAtBetween(start, end);
      },
      reading);
}

QCoro::Task<std::vector<Facture>> FactureRepositoryImpl::findAllFacturesByCreateDateBetweenByUser(
    DateTime start, DateTime end, std::int64_t userId, Reading reading) {
  return listRecords(
      [start, end, userId](FactureQuery q) {
        return q.vendeurIdEqualTo(userId).createAtBetween(start, end);
      },
      reading);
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
    // Not fully paid covers two statuses, so an invoice with either one matches.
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
