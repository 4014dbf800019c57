/*
 * Keeps purchase orders in the local database and sends their changes to the backend. Each change
 * is written together with its pending mark in one transaction, and a detached push starts only
 * after that transaction returns, so callers never wait for the network. Delivery has no flag of
 * its own here: it is read from the order's lines, and both the update and the delivery test the
 * stored order for it inside their write transaction.
 */
#include "domain/providers/commande_repository_impl.h"

#include "domain/providers/depense_repository_impl.h"
#include "domain/providers/equipement_repository_impl.h"

namespace zelvora {

// One line whose qteSelectionne tests true is enough. A missing list or a null line counts as not
// delivered.
bool commandeLivree(const Commande& commande) {
  if (!commande.equipements) return false;
  for (const auto& line : *commande.equipements) {
    if (line && line->qteSelectionne) return true;
  }
  return false;
}

// Builds new line objects, leaving those of the order passed in untouched. A line with qteInitial
// 12 gets qteSelectionne 12, one without gets 0; a null line becomes a default one, so positions
// hold.
record::RefList<EquipementEmbedded> linesLivrees(const Commande& commande) {
  auto lines = std::make_shared<std::vector<std::shared_ptr<EquipementEmbedded>>>();
  if (!commande.equipements) return lines;
  for (const auto& line : *commande.equipements) {
    auto copy = std::make_shared<EquipementEmbedded>(line ? *line : EquipementEmbedded{});
    copy->qteSelectionne = copy->qteInitial.value_or(0);
    lines->push_back(std::move(copy));
  }
  return lines;
}

QCoro::Task<std::vector<Commande>> CommandeRepositoryImpl::findAllCommandesByStatus(
    CommandeStatus status) {
  // The status is captured by value because this plain function may return before the task has
  // finished with the filter.
  return listRecords([status](CommandeQuery q) { return q.commandeStatusEqualTo(status); });
}

QCoro::Task<ListRows<Commande>> CommandeRepositoryImpl::findCommandeRowsByStatus(
    CommandeStatus status) {
  return listRows([status](CommandeQuery q) { return q.commandeStatusEqualTo(status); });
}

QCoro::Task<std::int64_t> CommandeRepositoryImpl::update(Commande& commande) {
  commande.updateAt = Clock::now();
  const std::int64_t id = database->write([&](objectdb::WriteTxn& txn) {
    auto orders = database->collection<Commande>();
    // A caller may hold a copy read before the delivery. The stored lines then replace the whole
    // incoming list, while the other fields stay the caller's.
    if (commande.id && !commandeLivree(commande)) {
      const std::optional<Commande> stored = orders.get(txn, *commande.id);
      if (stored && commandeLivree(*stored)) commande.equipements = stored->equipements;
    }
    const std::int64_t storedId = orders.put(txn, commande);
    PendingChanges::mark(txn, Commande::kClassName, storedId);
    return storedId;
  });
  startDetached(syncRecord(id), "Commande push");
  co_return id;
}

QCoro::Task<std::int64_t> CommandeRepositoryImpl::insertCommandeDepense(
    Commande& commande, std::function<Depense(const Commande&)> makeDepense) {
  const DateTime now = Clock::now();
  const auto& account = SessionState::shared()->accountReference();
  commande.createAt = now;
  commande.updateAt = now;
  // The id must be set before makeDepense runs, so that the expense can refer to its order.
  if (!commande.id) commande.id = getId();
  commande.apiObjetId = account;
  Depense depense = makeDepense(commande);
  depense.createAt = now;
  depense.updateAt = now;
  if (!depense.id) depense.id = getId();
  depense.apiObjetId = account;
  std::int64_t depenseId = 0;
  const std::int64_t id = database->write([&](objectdb::WriteTxn& txn) {
    const std::int64_t stored = database->collection<Commande>().put(txn, commande);
    PendingChanges::mark(txn, Commande::kClassName, stored);
    depenseId = database->collection<Depense>().put(txn, depense);
    PendingChanges::mark(txn, Depense::kClassName, depenseId);
    return stored;
  });
  startDetached(syncRecord(id), "Commande push");
  startDetached(sharedRepository<DepenseRepository, DepenseRepositoryImpl>()->sync(depenseId),
                "Depense push");
  co_return id;
}

// Returns false, with nothing written or pushed, when the stored order is already delivered.
QCoro::Task<bool> CommandeRepositoryImpl::livrerCommande(Commande& commande,
                                                         std::vector<StockReceipt>& receipts) {
  const DateTime now = Clock::now();
  const auto& account = SessionState::shared()->accountReference();
  std::vector<std::int64_t> productIds;
  std::int64_t orderId = 0;
  const bool applied = database->write([&](objectdb::WriteTxn& txn) {
    productIds.clear();
    auto orders = database->collection<Commande>();
    Commande received = commande;
    if (commande.id) {
      if (std::optional<Commande> stored = orders.get(txn, *commande.id)) {
        // Tested before any put, so a repeated delivery cannot add the stock twice.
        if (commandeLivree(*stored)) return false;
        received = std::move(*stored);
      }
    }
    auto items = database->collection<Equipement>();
    for (const StockReceipt& receipt : receipts) {
      const Equipement& read = receipt.product;
      std::optional<Equipement> before;
      if (read.id) before = items.get(txn, *read.id);
      Equipement item;
      if (before) {
        // The stored record takes what the delivery adds, whatever changed
        // since the page read it.
        item = std::move(*before);
        // Adds the difference, not the total: read as 10, received as 15 and now stored as 8 gives
        // 8 + 5 = 13.
        item.qteInitial = item.qteInitial.value_or(0) +
                          (receipt.qteInitial - read.qteInitial.value_or(0));
        item.qteRestante = item.qteRestante.value_or(0) +
                           (receipt.qteRestante - read.qteRestante.value_or(0));
      } else {
        // With no stored product to add to, the receipt's quantities are taken whole.
        item = read;
        item.qteInitial = receipt.qteInitial;
        item.qteRestante = receipt.qteRestante;
        item.createAt = now;
        item.apiObjetId = account;
      }
      item.updateAt = now;
      if (!item.id) item.id = getId();
      productIds.push_back(items.put(txn, item));
      PendingChanges::mark(txn, Equipement::kClassName, productIds.back());
    }
    received.equipements = linesLivrees(received);
    received.updateAt = now;
    if (!received.id) received.id = getId();
    orderId = orders.put(txn, received);
    PendingChanges::mark(txn, Commande::kClassName, orderId);
    // The caller's order gets back only the id, lines and update time; its other fields may differ
    // from the stored order.
    commande.id = received.id;
    commande.equipements = received.equipements;
    commande.updateAt = now;
    return true;
  });
  if (!applied) co_return false;
  startDetached(syncRecord(orderId), "Commande push");
  // A delivery without receipts still updates the order but has no product to push.
  if (!productIds.empty()) {
    startDetached(sharedRepository<EquipementRepository, EquipementRepositoryImpl>()->syncAll(
                      std::move(productIds)),
                  "Equipement push");
  }
  co_return true;
}

}  // namespace zelvora
