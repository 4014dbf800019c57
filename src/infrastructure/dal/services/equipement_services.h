#pragma once

#include <QCoroTask>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "domain/models/equipement.h"
#include "domain/models/structure.h"
#include "domain/providers/equipement_repository_impl.h"

namespace zelvora {

// Products and services, and their selling prices: the price rules
// (domain/prices/price_rules.h) with the current structure's margin and tax
// rate, read at each call.
class EquipementServices {
 public:
  EquipementServices();

  QCoro::Task<std::vector<Equipement>> findAllEquipements() {
    return equipement->findAllEquipements();
  }
  QCoro::Task<std::vector<Equipement>> findAllServices() { return equipement->findAllServices(); }
  QCoro::Task<ListRows<Equipement>> findEquipementRows() {
    return equipement->findEquipementRows();
  }
  QCoro::Task<std::vector<Equipement>> findAllServiceAndEquipement() {
    return equipement->findAllServiceAndEquipement();
  }
  QCoro::Task<std::vector<Equipement>> findAllEquipementsWithDeleted() {
    return equipement->findAllEquipementsWithDeleted();
  }
  QCoro::Task<std::vector<Equipement>> findAllEquipementsByFourniseur(std::int64_t fourniseurId) {
    return equipement->findAllEquipementsByFourniseur(fourniseurId);
  }
  QCoro::Task<std::int64_t> insertEquipement(Equipement& e) {
    return equipement->insertEquipement(e);
  }
  QCoro::Task<std::int64_t> updateEquipement(Equipement& e) {
    return equipement->updateEquipement(e);
  }
  QCoro::Task<bool> deleteEquipement(Equipement& e) { return equipement->deleteEquipement(e); }
  // A product with its categories' counts (CategoryFull when the one it joins is full).
  QCoro::Task<std::int64_t> saveProduit(Equipement& e,
                                        std::optional<StockOpened> opened = std::nullopt) {
    return equipement->saveProduit(e, opened);
  }
  QCoro::Task<bool> deleteProduit(Equipement& e) { return equipement->deleteProduit(e); }
  // The stored items with these ids, as the store holds them now.
  std::vector<Equipement> storedEquipements(const std::vector<std::int64_t>& ids) {
    return equipement->storedRecords(ids);
  }
  // The sale being made left behind (a logout, a switch of structure): every
  // selected unit back in stock, before the synchronisation sends the
  // products. A failure is one console line and changes nothing.
  void giveBackSelections();
  // Units into (or out of) the sale being made, on the stored record.
  QCoro::Task<std::optional<Equipement>> addToSelection(
      std::int64_t id, std::int64_t delta, std::optional<std::string> reference = std::nullopt) {
    return equipement->addToSelection(id, delta, std::move(reference));
  }
  QCoro::Task<std::vector<std::int64_t>> updateAllEquipement(std::vector<Equipement>& items) {
    return equipement->updateAllEquipement(items);
  }

  // Unit selling price before tax.
  static double getProduitPrise(const Equipement& item);
  // Unit price with tax (before tax for a SERVICE).
  static double getProduitPriseWithTva(const Equipement& item);
  // Unit price with tax times the selected quantity.
  static double getSelectedProduitPriseWithTva(const Equipement& item);
  // The same on the line copies kept inside invoices.
  static double getProduitPriseEmb(const EquipementEmbedded& item);
  static double getProduitPriseWithTvaEmb(const EquipementEmbedded& item);
  static double getSelectedProduitPriseWithTvaEmb(const EquipementEmbedded& item);

  const std::shared_ptr<EquipementRepository> equipement;
};

}  // namespace zelvora
