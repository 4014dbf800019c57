#pragma once

#include <QCoroTask>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/date_time.h"
#include "core/list/list_rows.h"
#include "domain/core/interfaces/record_repository.h"
#include "domain/models/equipement.h"

namespace zelvora {

// A product cannot join its category: the category holds as many products as
// its capacity (`maxItem`) allows. Nothing was stored.
class CategoryFull : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The stock figures a product form opened with. A save from that form stores
// the change typed against them, applied to the stored record, so that a sale
// or a delivery made while the form was open is kept.
struct StockOpened {
  std::optional<std::int64_t> qteInitial;
  std::optional<std::int64_t> qteRestante;
};

// The products and services (one collection) of the local database. Insert, update and logical
// delete are the repository frame's; every list pulls the collection first and reads the current
// structure's records not deleted, newest change first.
class EquipementRepository : public RecordRepository<Equipement> {
 public:
  QCoro::Task<std::int64_t> insertEquipement(Equipement& equipement) { return insert(equipement); }
  QCoro::Task<std::int64_t> updateEquipement(Equipement& equipement) { return update(equipement); }
  QCoro::Task<bool> deleteEquipement(Equipement& equipement) { return remove(equipement); }
  // The products (PRODUIT).
  virtual QCoro::Task<std::vector<Equipement>> findAllEquipements(
      Reading reading = Reading::AfterPull) = 0;
  // The products as rows of a list whose records are built when shown, each
  // holding its change time and its category's id (`categoryId`) when the
  // store gives them. By default, from the records findAllEquipements gives.
  virtual QCoro::Task<ListRows<Equipement>> findEquipementRows() {
    co_return rowsOfRecords(co_await findAllEquipements());
  }
  // The services (SERVICE).
  virtual QCoro::Task<std::vector<Equipement>> findAllServices() = 0;
  // Every type.
  virtual QCoro::Task<std::vector<Equipement>> findAllServiceAndEquipement() = 0;
  // The products of a supplier.
  virtual QCoro::Task<std::vector<Equipement>> findAllEquipementsByFourniseur(
      std::int64_t fourniseurId) = 0;
  // Products, logically deleted ones included.
  virtual QCoro::Task<std::vector<Equipement>> findAllEquipementsWithDeleted() = 0;
  // Stores every item in one write transaction (new dates; a stored item keeps
  // its createAt), then pushes them together without waiting; returns their ids.
  virtual QCoro::Task<std::vector<std::int64_t>> updateAllEquipement(
      std::vector<Equipement>& items) = 0;
  // Stores a product and, in the same write transaction, its categories' counts
  // (`qteItem`): one more in the category it joins, one less (never below 0) in
  // the one it leaves; a category it stays in is stored again as it is. A new
  // product gets its dates, id and account reference; a stored one keeps its
  // createAt and the stored sale counters (qteSelectionne, nbreVente,
  // nbreArticleVendu). With `opened`, a stored product's qteInitial and
  // qteRestante are the stored ones plus what the form changed against
  // `opened` (never below 0); without it they are stored as given. Throws
  // CategoryFull, storing nothing, when the category it joins is full. Then
  // pushes the product and those categories; returns the id.
  virtual QCoro::Task<std::int64_t> saveProduit(Equipement& product,
                                                std::optional<StockOpened> opened = std::nullopt) = 0;
  // Deletes a product logically and takes it off its category's count, in one
  // write transaction; then pushes both. True when it was stored under its id.
  virtual QCoro::Task<bool> deleteProduit(Equipement& product) = 0;
  // The sale being made takes `delta` units of the stored record with this id
  // (gives them back when negative), read in the write transaction:
  // qteSelectionne moves by delta and, for a product, qteRestante the other
  // way; `reference`, when given, becomes its codeNPIU. None, with nothing
  // stored, when no such record is stored (or it is deleted), or when the
  // selection would go below 0 or a product's stock left below 0. Then pushes
  // it; returns the record as stored.
  virtual QCoro::Task<std::optional<Equipement>> addToSelection(
      std::int64_t id, std::int64_t delta, std::optional<std::string> reference) = 0;
  // The sale being made is left behind (a logout, a switch of structure): every
  // stored record with a selection gives its units back in one write
  // transaction, a product's qteRestante raised by its qteSelectionne, and
  // the selection set to 0; each is marked for the next push. Returns their ids.
  virtual std::vector<std::int64_t> giveBackSelections() = 0;
  // One push of the stored items with these ids when online; never fails.
  virtual QCoro::Task<> syncAll(std::vector<std::int64_t> ids) = 0;
};

}  // namespace zelvora
