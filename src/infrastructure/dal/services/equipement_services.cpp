#include "infrastructure/dal/services/equipement_services.h"

#include "domain/providers/depense_repository_impl.h"
#include "domain/providers/facture_repository_impl.h"
#include "domain/providers/session_state.h"
#include "domain/providers/structure_repository_impl.h"
#include "domain/providers/user_account_repository_impl.h"

namespace zelvora {
namespace {

struct Terms {
  double price, margin, tax, quantity;
  bool taxed;
};

template <class Item>
Terms termsOf(const Item& item) {
  const Structure& structure = *SessionState::shared()->currentStructure;
  return Terms{
      .price = item.prix.value_or(0),
      .margin = item.margeProduit ? *item.margeProduit : structure.margeProduit.value_or(0),
      .tax = structure.tva.value_or(0),
      .quantity = static_cast<double>(item.qteSelectionne.value_or(0)),
      .taxed = item.equipementType != EquipementType::SERVICE};
}

template <class Item>
double beforeTax(const Item& item) {
  const Terms t = termsOf(item);
  return t.price * (1 + t.margin / 100);
}

template <class Item>
double withTax(const Item& item) {
  const Terms t = termsOf(item);
  const double price = t.price * (1 + t.margin / 100);
  return t.taxed ? price * (1 + t.tax / 100) : price;
}

template <class Item>
double lineWithTax(const Item& item) {
  const Terms t = termsOf(item);
  const double line = t.price * t.quantity * (1 + t.margin / 100);
  return t.taxed ? line * (1 + t.tax / 100) : line;
}

}  // namespace

EquipementServices::EquipementServices()
    : equipement(sharedRepository<EquipementRepository, EquipementRepositoryImpl>()) {
  sharedRepository<UserAccountRepository, UserAccountRepositoryImpl>();
  sharedRepository<StructureRepository, StructureRepositoryImpl>();
  sharedRepository<FactureRepository, FactureRepositoryImpl>();
  sharedRepository<DepenseRepository, DepenseRepositoryImpl>();
}

double EquipementServices::getProduitPrise(const Equipement& item) { return beforeTax(item); }
double EquipementServices::getProduitPriseWithTva(const Equipement& item) { return withTax(item); }
double EquipementServices::getSelectedProduitPriseWithTva(const Equipement& item) {
  return lineWithTax(item);
}
double EquipementServices::getProduitPriseEmb(const EquipementEmbedded& item) {
  return beforeTax(item);
}
double EquipementServices::getProduitPriseWithTvaEmb(const EquipementEmbedded& item) {
  return withTax(item);
}
double EquipementServices::getSelectedProduitPriseWithTvaEmb(const EquipementEmbedded& item) {
  return lineWithTax(item);
}

}  // namespace zelvora
