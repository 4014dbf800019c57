#pragma once

#include <QCoroTask>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "domain/providers/depense_repository_impl.h"
#include "domain/providers/equipement_repository_impl.h"
#include "domain/providers/facture_repository_impl.h"
#include "domain/providers/tache_repository_impl.h"
#include "domain/providers/user_account_repository_impl.h"
#include "domain/models/no_stored/finance_entry.h"

namespace zelvora {

// The dashboard's figures of a period: invoices and expenses of the current
// structure, not deleted, created within the period (both ends included).
struct DashboardFigures {
  double recu = 0;        // money received: total less the rest to pay
  double mainOeuvre = 0;  // labour
  double marge = 0;       // margin on goods
  // Rests of invoices not (fully) paid, a rest below half a cent being paid.
  double impayees = 0;
  // Validated expenses by type (no type: OTHER), and their sum.
  std::array<double, enumCount<DepenseType>()> depensesParType{};
  double depenses = 0;
  std::size_t depensesEnAttente = 0;  // requests pending
};

// The cash desk's figures of one seller's invoices of a period (not deleted,
// of the current structure): paid so far, and the rests of the open ones.
struct CashDeskFigures {
  double recette = 0;   // total less the rest to pay, of every invoice
  double impayees = 0;  // rests of the invoices not paid or paid in part
};

// The accounting dashboard's queries over a period, for every collaborator or one.
class ComptabiliteServices {
 public:
  ComptabiliteServices()
      : equipement(sharedRepository<EquipementRepository, EquipementRepositoryImpl>()),
        facture(sharedRepository<FactureRepository, FactureRepositoryImpl>()),
        depense(sharedRepository<DepenseRepository, DepenseRepositoryImpl>()),
        tache(sharedRepository<TacheRepository, TacheRepositoryImpl>()) {
    sharedRepository<UserAccountRepository, UserAccountRepositoryImpl>();
  }

  QCoro::Task<std::vector<Equipement>> getAllEquipements(Reading reading = Reading::AfterPull) {
    return equipement->findAllEquipements(reading);
  }
  QCoro::Task<std::vector<Facture>> getAllFacture(DateTime start, DateTime end,
                                                  Reading reading = Reading::AfterPull) {
    return facture->findAllFacturesByCreateDateBetween(start, end, reading);
  }
  QCoro::Task<std::vector<Facture>> getAllFactureByUserId(DateTime start, DateTime end,
                                                          std::int64_t userId,
                                                          Reading reading = Reading::AfterPull) {
    return facture->findAllFacturesByCreateDateBetweenByUser(start, end, userId, reading);
  }
  // The period's invoices (sold by the user when one is given) as rows whose
  // records are built when shown, newest change first.
  QCoro::Task<ListRows<Facture>> getFactureRows(DateTime start, DateTime end,
                                                std::optional<std::int64_t> userId,
                                                Reading reading = Reading::AfterPull) {
    return facture->findFactureRowsByCreateDateBetween(start, end, userId, reading);
  }
  QCoro::Task<std::vector<Facture>> getAllFactureAvance(DateTime start, DateTime end) {
    return facture->findAllFacturesByCreateDateBetweenAndStatus(start, end, FactureStatus::AVANCES);
  }
  QCoro::Task<std::vector<Facture>> getAllFactureAvanceByUserId(DateTime start, DateTime end,
                                                                std::int64_t userId) {
    return facture->findAllFacturesByCreateDateBetweenAndStatusByUserId(
        start, end, FactureStatus::AVANCES, userId);
  }
  QCoro::Task<std::vector<Facture>> getAllFacturePasToutPaye(DateTime start, DateTime end) {
    return facture->findAllFacturesByCreateDateBetweenAndPasToutPaye(start, end);
  }
  QCoro::Task<std::vector<Facture>> getAllFacturePasToutPayeByUserId(DateTime start, DateTime end,
                                                                     std::int64_t userId) {
    return facture->findAllFacturesByCreateDateBetweenAndPasToutPayeByUserId(start, end, userId);
  }
  QCoro::Task<std::vector<Depense>> getAllDepense(DateTime start, DateTime end) {
    return depense->findAllDepensesByCreateDateBetween(start, end);
  }
  QCoro::Task<std::vector<Depense>> getAllDepenseByState(DemandeDepenseState state, DateTime start,
                                                         DateTime end,
                                                         Reading reading = Reading::AfterPull) {
    return depense->findAllDepensesByCreateDateBetweenByState(state, start, end, reading);
  }
  QCoro::Task<std::vector<Depense>> getAllDepenseByStateByAccount(
      DemandeDepenseState state, DateTime start, DateTime end, std::int64_t userId,
      Reading reading = Reading::AfterPull) {
    return depense->findAllDepensesByCreateDateBetweenByStateByAccount(state, start, end, userId,
                                                                       reading);
  }
  // The figures of the period, for every collaborator or one (the seller of
  // an invoice, the account an expense was asked for), read from the stored
  // fields without building a record; after the pull of both collections
  // (none with Reading::StoreOnly).
  QCoro::Task<DashboardFigures> getFigures(DateTime start, DateTime end,
                                           std::optional<std::int64_t> userId = std::nullopt,
                                           Reading reading = Reading::AfterPull);
  // The cash desk's figures of the seller's invoices created in the period, as
  // stored now (after the pull of the invoice list), read from the stored fields.
  CashDeskFigures getCashDeskFigures(DateTime start, DateTime end, std::int64_t userId) const;
  // The finances export's entries: the structure's invoices, then its
  // expenses, not deleted, each newest change first (the lists' order), read
  // from the stored fields after the pull of both collections.
  QCoro::Task<std::vector<FinanceEntry>> getFinanceEntries();
  QCoro::Task<std::vector<Tache>> getAllPlanning(Reading reading = Reading::AfterPull) {
    return tache->findAllTaches(reading);
  }
  QCoro::Task<std::vector<Tache>> getAllPlanningByUser(std::int64_t userId,
                                                       Reading reading = Reading::AfterPull) {
    return tache->findAllTacheByEmployeAccountId(userId, reading);
  }
  QCoro::Task<std::int64_t> insertDepense(Depense& d) { return depense->insertDepense(d); }
  QCoro::Task<std::int64_t> updateDepense(Depense& d) { return depense->updateDepense(d); }
  QCoro::Task<bool> insertDepenseRepeat(Depense& copy, const Depense& source) {
    return depense->insertDepenseRepeat(copy, source);
  }
  // The invoice as stored on the device now (no pull).
  std::optional<Facture> getFactureById(std::int64_t id) const {
    return facture->findFactureById(id);
  }
  QCoro::Task<std::int64_t> insertFacture(Facture& f) { return facture->insertFacture(f); }
  QCoro::Task<std::int64_t> updateFacture(Facture& f) { return facture->updateFacture(f); }
  QCoro::Task<bool> deleteFacture(Facture& f) { return facture->deleteFacture(f); }

  const std::shared_ptr<EquipementRepository> equipement;
  const std::shared_ptr<FactureRepository> facture;
  const std::shared_ptr<DepenseRepository> depense;
  const std::shared_ptr<TacheRepository> tache;
};

}  // namespace zelvora
