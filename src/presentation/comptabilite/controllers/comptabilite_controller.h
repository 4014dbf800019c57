#pragma once

#include <qcoro/qcorotask.h>

#include <QVariantMap>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/async_gate.h"
#include "core/list/list_rows.h"
#include "core/observable.h"
#include "core/page_controller.h"
#include "infrastructure/dal/store_report.h"
#include "domain/models/no_stored/stock_stats.h"
#include "infrastructure/dal/services/comptabilite_services.h"
#include "infrastructure/dal/services/presence_services.h"
#include "infrastructure/dal/services/user_account_services.h"
#include "presentation/core/period_filter.h"

namespace zelvora {

// The accounting dashboard's controller, registered for the whole session by
// start-up and the login. For the chosen period and collaborator (id -1: all)
// it loads the expenses, invoices, products and tasks, reads the four
// statistic cards' sums from the stored fields (ComptabiliteServices::getFigures),
// and derives the stock classes, today's agenda and today's attendance.
class ComptabiliteController : public PageController {
  Q_OBJECT

 public:
  explicit ComptabiliteController(std::shared_ptr<ComptabiliteServices> comptabiliteServices,
                                  std::shared_ptr<UserAccountServices> userAccountServices =
                                      std::make_shared<UserAccountServices>(),
                                  std::shared_ptr<PresenceServices> presenceServices =
                                      std::make_shared<PresenceServices>());

  QCoro::Task<> onInit() override;
  // The recurring-expense step, then the load.
  QCoro::Task<> onReady() override;

  // Copies the recurring expenses that fell due; at most once an hour.
  QCoro::Task<> schedulePeriodiqueDepense();

  // Reloads every list for the chosen period and collaborator and computes
  // every figure again, each collection pulled once first (none with
  // Reading::StoreOnly). Asked while a load runs, it waits for that load to
  // show its figures, then one more load runs for every caller that asked
  // meanwhile; it resumes when the load it asked for has shown.
  QCoro::Task<> provideData(bool withOverlay = true, Reading reading = Reading::AfterPull);
  // The store's report: a change of what the figures read (invoices,
  // expenses, products, tasks, attendance, collaborators, the structure)
  // computes them again from the store, quietly, for the current structure.
  // A new session or structure (a sign-in, a switch) is an opening: it
  // forgets the figures and the chosen collaborator, then loads with each
  // collection pulled once for the session. Otherwise it never pulls.
  void applyStoreChanges(const StoreReport& changes);
  // A sign-in has ended with this controller already there: the figures of
  // the session load unless its store's report loaded them (it does not
  // without a structure record).
  void onSignedIn();
  QCoro::Task<PeriodRange> getPeriodRange(int id);
  // The four stat-card maps ("icons", "title", "description", "somme",
  // "color") from the period's figures.
  void provideStats(const DashboardFigures& figures);
  // The three stock classes of `equipements`.
  QCoro::Task<> provideStatsStock();
  // Today's present and absent collaborators; creates today's attendance
  // record of each collaborator who has none (none with Reading::StoreOnly).
  QCoro::Task<> providePresence(Reading reading = Reading::AfterPull);
  void refreshApp() { refreshFlag.set(!refreshFlag.value()); }

  // Whether a task runs on the calendar day of `day` (local dates; a missing
  // start or end counts as `now`).
  static bool runsOn(const Tache& tache, DateTime day, DateTime now);
  // The stock classes of `items`: out of stock, at alert, normal.
  static std::vector<StockStatsInfo> stockClasses(const std::vector<Equipement>& items);

  const std::vector<Period> periods{kPeriods.begin(), kPeriods.end()};
  ObservableList<QVariantMap> statCards;
  Observable<int> selectedPeriod{4};
  ObservableList<Depense> depensesValidees;
  ObservableList<Depense> depensesEnAttente;
  // The period's invoices, newest change first: ids and change times, each
  // record built only when shown (the latest receipts).
  Observable<ListRows<Facture>> factures;
  ObservableList<Equipement> equipements;
  ObservableList<Tache> tachesDuJour;
  ObservableList<Tache> taches;
  ObservableList<UserAccount> userAccounts;
  Observable<UserAccount> selectedUser{UserAccount{.id = -1}};
  ObservableList<StockStatsInfo> stockStats;
  Observable<bool> refreshFlag{false};
  Observable<int> presentCount{0};
  Observable<int> absentCount{0};

  const std::shared_ptr<ComptabiliteServices> comptabiliteServices;
  const std::shared_ptr<UserAccountServices> userAccountServices;
  const std::shared_ptr<PresenceServices> presenceServices;

  ~ComptabiliteController() override;

 private:
  // One load: the lists and figures of the chosen period and collaborator.
  QCoro::Task<> load(bool withOverlay, Reading reading);

  // Empties every list and figure.
  void forget();

  std::uint64_t loads_ = 0;
  bool loading_ = false;
  // The one load asked for while another runs, opened when it has shown.
  std::shared_ptr<AsyncGate> queued_;
  bool queuedOverlay_ = false;
  Reading queuedReading_ = Reading::StoreOnly;
  // The session the figures were computed for (SessionState::sessionNumber).
  std::uint64_t shownSession_ = 0;
  // The session the last load was started for.
  std::uint64_t loadedSession_ = 0;
};

}  // namespace zelvora
