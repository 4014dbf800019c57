#pragma once

#include <QCoroTask>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/date_time.h"
#include "core/list/list_rows.h"
#include "domain/core/interfaces/record_repository.h"
#include "domain/models/commande.h"
#include "domain/models/depense.h"
#include "domain/models/equipement.h"

namespace zelvora {

// A product a delivery brings in: the copy the page read, and its initial and
// stock quantities after the delivery as the page shows them. The store adds
// the differences to its own record.
struct StockReceipt {
  Equipement product;
  std::int64_t qteInitial = 0;
  std::int64_t qteRestante = 0;
};

// A line records the quantity its order brought into stock in `qteSelectionne`;
// lines are made without it, and an order any of whose lines carries it was
// received.
bool commandeLivree(const Commande& commande);
// The order's lines, each copied with the quantity it brings in (its ordered
// quantity, 0 when none).
record::RefList<EquipementEmbedded> linesLivrees(const Commande& commande);

// The purchase orders of the local database. Insert, update and logical delete are
// the repository frame's; every list pulls the collection first and reads the
// current structure's records not deleted, newest change first.
class CommandeRepository : public RecordRepository<Commande> {
 public:
  QCoro::Task<std::int64_t> insertCommande(Commande& commande) { return insert(commande); }
  QCoro::Task<std::int64_t> updateCommande(Commande& commande) { return update(commande); }
  QCoro::Task<bool> deleteCommande(Commande& commande) { return remove(commande); }
  // The orders in one status.
  virtual QCoro::Task<std::vector<Commande>> findAllCommandesByStatus(CommandeStatus status) = 0;
  // The same as rows of a list whose records are built when shown. By
  // default, from the records findAllCommandesByStatus gives.
  virtual QCoro::Task<ListRows<Commande>> findCommandeRowsByStatus(CommandeStatus status) {
    co_return rowsOfRecords(co_await findAllCommandesByStatus(status));
  }
  // Makes the expense of the order with `makeDepense` once the order is
  // stamped (its id given), and stores both in one write transaction (the
  // order first), so a failure stores neither; then pushes both. The expense
  // is stamped as an insert stamps it. Returns the order's id.
  virtual QCoro::Task<std::int64_t> insertCommandeDepense(
      Commande& commande, std::function<Depense(const Commande&)> makeDepense) = 0;
  // Receives the order into stock once: in one write transaction, unless the
  // stored order already records a delivery, adds to each stored product what
  // its receipt adds to the copy the page read (a product not stored is
  // stored as the receipt has it, stamped as an insert) and stores the order
  // with each line recording the quantity it brought in; then pushes them.
  // False, with nothing written, for an order already received.
  virtual QCoro::Task<bool> livrerCommande(Commande& commande,
                                           std::vector<StockReceipt>& receipts) = 0;
};

}  // namespace zelvora
