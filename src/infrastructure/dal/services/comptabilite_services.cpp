/*
 * Computes accounting figures and export entries straight from stored invoice and expense fields,
 * without building records. The two coroutines first await the pull of both collections, then
 * query the local database for the current structure; the cash desk's method skips the pull and
 * reads what is stored. Each query names its fields, and its callback receives the values in that
 * order and adds to a local result that is returned at the end. A current structure must be set
 * before the queries are built.
 */
#include "infrastructure/dal/services/comptabilite_services.h"

#include "domain/prices/price_rules.h"
#include "domain/providers/repository_frame.h"
#include "domain/store/depense_schema.h"
#include "domain/store/facture_schema.h"

namespace zelvora {
namespace {

// Keeps a missing amount apart from a stored 0: null gives nullopt, 0 gives 0.
std::optional<double> financeNumber(const objectdb::FieldValue& v) {
  if (v.isNull()) return std::nullopt;
  return v.number();
}

// A stored date as the record reader builds it.
std::optional<DateTime> financeDate(const objectdb::FieldValue& v) {
  if (v.isNull()) return std::nullopt;
  return DateTime::fromMicrosecondsSinceEpoch(v.i, false);
}

// Yields nullopt in two cases, a null field and a stored name that matches no value of E, so an
// unknown name does not stop the export.
template <class E>
std::optional<E> financeEnum(const objectdb::FieldValue& v) {
  if (v.isNull()) return std::nullopt;
  return enumFromName<E>(v.text);
}

// The reading's pulls of the invoices and the expenses. It holds its own
// references: the services that asked may go while it runs.
QCoro::Task<> pullFinanceCollections(std::shared_ptr<FactureRepository> invoices,
                                     std::shared_ptr<DepenseRepository> expenses,
                                     Reading reading) {
  // One after the other: an exception from the invoices' pull leaves the expenses unpulled and
  // reaches the caller.
  co_await invoices->pull(reading);
  co_await expenses->pull(reading);
}

}  // namespace

QCoro::Task<DashboardFigures> ComptabiliteServices::getFigures(DateTime start, DateTime end,
                                                               std::optional<std::int64_t> userId,
                                                               Reading reading) {
  // The repositories are copied into the helper's parameters, and nothing below reads a member, so
  // this object need not survive the wait. Keep it so when adding code after this line.
  co_await pullFinanceCollections(facture, depense, reading);
  const std::shared_ptr<objectdb::ObjectDb> db = registeredDatabase();
  // Read after the wait, so a structure switched during the pull is the one counted.
  const auto structureId = SessionState::shared()->currentStructure->id;
  DashboardFigures f;

  FactureQuery invoices =
      factures(*db).deleteAtIsNull().structureIdEqualTo(structureId).createAtBetween(start, end);
  // Without a user the query stays as built and covers every seller.
  if (userId) invoices = invoices.vendeurIdEqualTo(*userId);
  const std::string_view nonPaye = enumName(FactureStatus::NON_PAYE);
  const std::string_view avances = enumName(FactureStatus::AVANCES);
  // The indexes into v follow this list of names: v[0] is montantTotal, v[4] factureStatus.
  // Inserting or moving a name means renumbering the callback.
  invoices.query().forEachFields(
      {"montantTotal", "resteApayer", "montantMainOeuvre", "montantMargeMateriel",
       "factureStatus"},
      [&](std::int64_t, std::span<const objectdb::FieldValue> v) {
        const double rest = v[1].number();
        // A total of 100 with 30 left to pay adds 70, whatever the invoice's status.
        f.recu += v[0].number() - rest;
        f.mainOeuvre += v[2].number();
        f.marge += v[3].number();
        // The checkout's cent rule: a rest below half a cent is paid.
        const bool unpaid = !v[4].isNull() && (v[4].text == nonPaye || v[4].text == avances);
        // Both tests must hold: an AVANCES invoice with a rest of 0.004 comes to 0 cents and adds
        // nothing, one with 0.30 adds 0.30.
        if (unpaid && price::toCents(rest) > 0) f.impayees += rest;
      });

  DepenseQuery expenses =
      depenses(*db).deleteAtIsNull().structureIdEqualTo(structureId).createAtBetween(start, end);
  // Expenses are matched on the account they were needed by, where invoices are matched on the
  // seller.
  if (userId) expenses = expenses.neededByAccountIdEqualTo(*userId);
  const std::string_view valide = enumName(DemandeDepenseState::VALIDE);
  const std::string_view enAttente = enumName(DemandeDepenseState::EN_ATTENTTE);
  expenses.query().forEachFields(
      {"sommeDepense", "depenseType", "depenseState"},
      [&](std::int64_t, std::span<const objectdb::FieldValue> v) {
        // An expense without a state counts nowhere, and neither does one in a state other than
        // the two below.
        if (v[2].isNull()) return;
        if (v[2].text == enAttente) {
          // A pending request is counted only; its amount enters no sum.
          ++f.depensesEnAttente;
        } else if (v[2].text == valide) {
          // A missing type and a name the enum does not know both fall to OTHER, so every
          // validated amount has a slot in the array.
          const DepenseType type = v[1].isNull()
                                       ? DepenseType::OTHER
                                       : enumFromName<DepenseType>(v[1].text).value_or(DepenseType::OTHER);
          // The same amount goes to its type's slot and to the total, which keeps depenses equal
          // to the sum of the slots.
          f.depensesParType[enumIndex(type)] += v[0].number();
          f.depenses += v[0].number();
        }
      });
  co_return f;
}

// Runs without suspending, on the stored invoices of one seller. An AVANCES invoice of 50 with 20
// left to pay adds 30 to recette and 20 to impayees; a paid one adds to recette only.
CashDeskFigures ComptabiliteServices::getCashDeskFigures(DateTime start, DateTime end,
                                                         std::int64_t userId) const {
  const std::shared_ptr<objectdb::ObjectDb> db = registeredDatabase();
  const auto structureId = SessionState::shared()->currentStructure->id;
  const std::string_view nonPaye = enumName(FactureStatus::NON_PAYE);
  const std::string_view avances = enumName(FactureStatus::AVANCES);
  CashDeskFigures f;
  factures(*db)
      .deleteAtIsNull()
      .structureIdEqualTo(structureId)
      .vendeurIdEqualTo(userId)
      .createAtBetween(start, end)
      .query()
      .forEachFields({"montantTotal", "resteApayer", "factureStatus"},
                     [&](std::int64_t, std::span<const objectdb::FieldValue> v) {
                       const double rest = v[1].number();
                       f.recette += v[0].number() - rest;
                       if (!v[2].isNull() && (v[2].text == nonPaye || v[2].text == avances)) {
                         // The rest is added as stored, without the cent test that getFigures
                         // applies.
                         f.impayees += rest;
                       }
                     });
  return f;
}

QCoro::Task<std::vector<FinanceEntry>> ComptabiliteServices::getFinanceEntries() {
  co_await pullFinanceCollections(facture, depense, Reading::AfterPull);
  const std::shared_ptr<objectdb::ObjectDb> db = registeredDatabase();
  const auto structureId = SessionState::shared()->currentStructure->id;
  std::vector<FinanceEntry> out;
  // At most every stored invoice and expense.
  out.reserve(db->collection<Facture>().count() + db->collection<Depense>().count());
  // Each collection is sorted by itself and the two are not merged by date: an invoice changed on
  // Monday still comes before an expense changed on Friday.
  factures(*db)
      .deleteAtIsNull()
      .structureIdEqualTo(structureId)
      .sortByUpdateAtDesc()
      .query()
      .forEachFields({"factureStatus", "montantTotalHt", "montantTotal", "resteApayer", "remise",
                      "payementType", "updateAt"},
                     [&](std::int64_t id, std::span<const objectdb::FieldValue> v) {
                       // Designated initialisers must keep the declaration order of FinanceEntry's
                       // fields. The expense fields are not named here and keep their defaults.
                       out.push_back({.entree = true,
                                      .id = id,
                                      .factureStatus = financeEnum<FactureStatus>(v[0]),
                                      .montantTotalHt = financeNumber(v[1]),
                                      .montantTotal = financeNumber(v[2]),
                                      .resteApayer = financeNumber(v[3]),
                                      .remise = financeNumber(v[4]),
                                      .payementType = financeEnum<PayementType>(v[5]),
                                      .updateAt = financeDate(v[6])});
                     });
  depenses(*db)
      .deleteAtIsNull()
      .structureIdEqualTo(structureId)
      .sortByUpdateAtDesc()
      .query()
      .forEachFields({"depenseState", "sommeDepense", "depenseType", "updateAt"},
                     [&](std::int64_t id, std::span<const objectdb::FieldValue> v) {
                       // An expense's sommeDepense goes into montantTotal, the field that holds
                       // the total for invoices, so readers tell the two apart by entree.
                       out.push_back({.entree = false,
                                      .id = id,
                                      .depenseState = financeEnum<DemandeDepenseState>(v[0]),
                                      .montantTotal = financeNumber(v[1]),
                                      .depenseType = financeEnum<DepenseType>(v[2]),
                                      .updateAt = financeDate(v[3])});
                     });
  co_return out;
}

}  // namespace zelvora
