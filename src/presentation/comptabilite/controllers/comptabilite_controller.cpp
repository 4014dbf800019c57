/*
 * Loads the accounting dashboard's figures for the selected period and collaborator and publishes
 * them through observables. The ready step, store reports and a finished sign-in call provideData,
 * which runs one load at a time and merges later requests into one queued load. A load reads the
 * lists into locals, checks through loads_ that forget has not run meanwhile, then fills the lists
 * before deriving stock and attendance. shownSession_ and loadedSession_ tell a new session from a
 * mere change of data. Coroutines test a QPointer after suspending, before they touch members
 * again.
 */
#include "presentation/comptabilite/controllers/comptabilite_controller.h"

#include <unicode/locid.h>
#include <unicode/numberformatter.h>

#include <QColor>
#include <QPointer>
#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>
#include <exception>
#include <tuple>

#include "core/clock.h"
#include "core/detached_task.h"
#include "core/log.h"
#include "domain/models/console_text.h"
#include "domain/models/presence.h"
#include "domain/prices/price_rules.h"
#include "domain/providers/session_state.h"
#include "infrastructure/dal/store_changes.h"
#include "infrastructure/session/session_view.h"
#include "presentation/core/app_loading_overlay.h"
#include "presentation/core/stat_card.h"

namespace zelvora {
namespace {

// Tuples compare year first, then month, then day, so 31 December sorts before 1 January of the
// next year. The conversion to local time comes first, because an instant near midnight can fall
// on another day in UTC.
std::tuple<int, int, int> calendarDate(DateTime d) {
  const DateTimeFields f = d.toLocal().fields();
  return {f.year, f.month, f.day};
}

QString compactAmount(double amount) {
  return StatCard::amountText(amount, SessionView::current().currencyCode());
}

// A count in the French compact form without decimals ("12", "2 k").
std::string compactCount(std::int64_t count) {
  using namespace icu::number;
  // ICU calls do nothing once the status holds a failure, so the single test at the end covers the
  // whole chain; a failure gives the plain digits.
  UErrorCode status = U_ZERO_ERROR;
  std::string out;
  NumberFormatter::withLocale(icu::Locale("fr"))
      .notation(Notation::compactShort())
      .precision(Precision::integer())
      .formatInt(count, status)
      .toString(status)
      .toUTF8String(out);
  return U_SUCCESS(status) ? out : std::to_string(count);
}

// The amount stays a raw double under "somme", while amounts inside the description are already
// text. fromRgba keeps the top byte as alpha, so colours need their leading FF to be opaque.
QVariantMap statCard(const char* icon, const char* title, const QString& description, double somme,
                     QRgb color) {
  return QVariantMap{{QStringLiteral("icons"), QString::fromLatin1(icon)},
                     {QStringLiteral("title"), QString::fromUtf8(title)},
                     {QStringLiteral("description"), description},
                     {QStringLiteral("somme"), somme},
                     {QStringLiteral("color"), QColor::fromRgba(color)}};
}

// A failure to show the overlay is logged and goes no further, so the figures still load.
void showFiguresOverlay() {
  try {
    AppLoadingOverlay::instance()->show("");
  } catch (const std::exception& e) {
    logError(std::string("provideData overlay: ") + e.what());
  }
}

// Runs from a destructor in load, where an escaping exception would end the program; hence the
// catch here.
void dismissOverlay() {
  try {
    AppLoadingOverlay::instance()->dismiss();
  } catch (const std::exception& e) {
    logError(std::string("provideData overlay: ") + e.what());
  }
}

}  // namespace

// shownSession_ starts at the current session, so the first store report is not taken for a change
// of session. loadedSession_ stays 0 until a load starts.
ComptabiliteController::ComptabiliteController(
    std::shared_ptr<ComptabiliteServices> comptabiliteServices,
    std::shared_ptr<UserAccountServices> userAccountServices,
    std::shared_ptr<PresenceServices> presenceServices)
    : comptabiliteServices(std::move(comptabiliteServices)),
      userAccountServices(std::move(userAccountServices)),
      presenceServices(std::move(presenceServices)),
      // Its opening loads the session it is made in.
      shownSession_(SessionState::shared()->sessionNumber()) {
  StoreChanges::follow(this, [this](const StoreReport& changes) { applyStoreChanges(changes); });
}

void ComptabiliteController::forget() {
  ++loads_;  // a load under way keeps none of its results
  depensesValidees.clear();
  depensesEnAttente.clear();
  factures.set(ListRows<Facture>{});
  equipements.clear();
  tachesDuJour.clear();
  taches.clear();
  stockStats.clear();
  statCards.clear();
  presentCount = 0;
  absentCount = 0;
  // The id -1 means all collaborators. The former choice belongs to the session being left; the
  // selected period is kept.
  selectedUser = UserAccount{.id = -1};
  refreshApp();
}

void ComptabiliteController::applyStoreChanges(const StoreReport& changes) {
  static constexpr std::string_view kRead[] = {
      Facture::kClassName, Depense::kClassName,  Equipement::kClassName, Tache::kClassName,
      Presence::kClassName, UserAccount::kClassName, Structure::kClassName};
  // A report that touches none of the classes read by the dashboard costs no reload.
  if (std::none_of(std::begin(kRead), std::end(kRead),
                   [&](std::string_view c) { return changes.touches(c); })) {
    return;
  }
  const auto session = SessionState::shared();
  // StoreOnly also ends a possible loop: a load may create attendance records, their report leads
  // back here, and the reload that follows creates none.
  Reading reading = Reading::StoreOnly;
  // Tested before the structure check below, so the old figures are cleared even when no load can
  // follow. The number is stored at once, so later reports of the same session do not clear again.
  if (session->sessionNumber() != shownSession_) {
    shownSession_ = session->sessionNumber();
    forget();
    reading = Reading::OncePerSession;
  }
  // Signed out, or a sign-in under way: it loads once it has ended (onSignedIn).
  if (!session->currentStructure->id) return;
  startDetached(provideData(false, reading), "provideData");
}

void ComptabiliteController::onSignedIn() {
  // A report still gathered goes first: it may load this session already.
  if (const auto changes = StoreChanges::shared()) changes->flush();
  const auto session = SessionState::shared();
  // Compared after the flush, which may itself have started this session's load. load sets
  // loadedSession_ as it begins, so a load still running counts too.
  if (!session->currentUser->id || loadedSession_ == session->sessionNumber()) return;
  if (shownSession_ != session->sessionNumber()) {
    shownSession_ = session->sessionNumber();
    forget();
  }
  startDetached(provideData(false, Reading::OncePerSession), "provideData");
}

// Covers only a gate still waiting in queued_. One already taken by provideData is opened there,
// from that coroutine's own copy.
ComptabiliteController::~ComptabiliteController() {
  // Callers waiting for a load that will not run go on.
  if (queued_) queued_->open();
}

QCoro::Task<> ComptabiliteController::onInit() {
  logLine("=====================================> onStart");
  co_await PageController::onInit();
}

QCoro::Task<> ComptabiliteController::onReady() {
  QPointer<ComptabiliteController> self(this);
  // Runs before the load so that the repeats it inserts are already among the expenses read.
  co_await schedulePeriodiqueDepense();
  if (!self) co_return;
  co_await provideData();
}

QCoro::Task<PeriodRange> ComptabiliteController::getPeriodRange(int id) {
  co_return periodRange(id);
}

QCoro::Task<> ComptabiliteController::provideData(bool withOverlay, Reading reading) {
  QPointer<ComptabiliteController> self(this);
  if (loading_) {
    // At most one load waits: every caller meanwhile joins it.
    if (!queued_) queued_ = std::make_shared<AsyncGate>();
    // One caller asking for the overlay is enough for the shared load to show it.
    queuedOverlay_ = queuedOverlay_ || withOverlay;
    // The queued load pulls as much as the most any caller asked.
    if (reading == Reading::AfterPull || queuedReading_ == Reading::StoreOnly) {
      queuedReading_ = reading;
    }
    // The local copy keeps the gate alive after queued_ is emptied or the controller is gone. No
    // member is touched after the wait.
    const std::shared_ptr<AsyncGate> gate = queued_;
    co_await gate->wait();
    co_return;
  }
  loading_ = true;
  co_await load(withOverlay, reading);
  // self is tested first, since queued_ cannot be read once the controller is destroyed.
  while (self && queued_) {
    // The request is taken out and its settings reset before the load starts. A caller arriving
    // during that load therefore gets a new gate and a further load, rather than joining one that
    // may already have read older data.
    const std::shared_ptr<AsyncGate> gate = std::exchange(queued_, nullptr);
    const bool overlay = std::exchange(queuedOverlay_, false);
    const Reading next = std::exchange(queuedReading_, Reading::StoreOnly);
    co_await load(overlay, next);
    // Opened even if the controller went away during the load, so the waiting callers resume.
    gate->open();
  }
  if (self) loading_ = false;
}

// Period and collaborator are read when the load runs, not when it was asked for, so one queued
// load serves every waiting caller with the latest choice.
QCoro::Task<> ComptabiliteController::load(bool withOverlay, Reading reading) {
  QPointer<ComptabiliteController> self(this);
  // forget also raises loads_, so a difference later on means these results are out of date.
  const std::uint64_t load = ++loads_;
  logLine("provideData");
  shownSession_ = SessionState::shared()->sessionNumber();
  loadedSession_ = shownSession_;
  const PeriodRange range = co_await getPeriodRange(selectedPeriod.value());
  if (!self) co_return;
  if (withOverlay) showFiguresOverlay();
  // Dismisses the overlay on every way out, including the early returns and an exception. It uses
  // no member of the controller, which may be gone by then.
  struct OverlayGuard {
    bool shown;
    ~OverlayGuard() {
      if (shown) dismissOverlay();
    }
  } overlay{withOverlay};

  const auto [start, end] = range;
  ComptabiliteServices& s = *comptabiliteServices;
  // Only -1 selects everyone. A selected user without an id is filtered as account 0.
  const std::optional<std::int64_t> chosen = selectedUser.value().id;
  const bool all = chosen == -1;
  const std::int64_t u = chosen.value_or(0);
  std::vector<Depense> valides, enAttente;
  ListRows<Facture> toutes;
  std::vector<Tache> planning;
  // Each collection is pulled by its first read alone (none when following the store).
  constexpr Reading stored = Reading::StoreOnly;
  if (all) {
    valides = co_await s.getAllDepenseByState(DemandeDepenseState::VALIDE, start, end, reading);
    if (!self) co_return;
    enAttente =
        co_await s.getAllDepenseByState(DemandeDepenseState::EN_ATTENTTE, start, end, stored);
    if (!self) co_return;
    toutes = co_await s.getFactureRows(start, end, std::nullopt, reading);
    if (!self) co_return;
  } else {
    valides = co_await s.getAllDepenseByStateByAccount(DemandeDepenseState::VALIDE, start, end, u,
                                                       reading);
    if (!self) co_return;
    enAttente = co_await s.getAllDepenseByStateByAccount(DemandeDepenseState::EN_ATTENTTE, start,
                                                         end, u, stored);
    if (!self) co_return;
    toutes = co_await s.getFactureRows(start, end, u, reading);
    if (!self) co_return;
  }
  // The cards' sums, read from the stored fields (no record built).
  const DashboardFigures figures = co_await s.getFigures(
      start, end, all ? std::nullopt : std::optional<std::int64_t>(u), stored);
  if (!self) co_return;
  // Products depend on neither the period nor the collaborator.
  std::vector<Equipement> produits = co_await s.getAllEquipements(reading);
  if (!self) co_return;
  if (all) {
    planning = co_await s.getAllPlanning(reading);
  } else {
    planning = co_await s.getAllPlanningByUser(u, reading);
  }
  // No list has been written up to this point, so a load overtaken by forget leaves the emptied
  // dashboard as it is.
  if (!self || load != loads_) co_return;  // forgotten meanwhile: another session

  const DateTime now = Clock::now();
  std::vector<Tache> duJour;
  for (const Tache& t : planning) {
    if (runsOn(t, now, now)) duJour.push_back(t);
  }
  depensesValidees.assignAll(std::move(valides));
  depensesEnAttente.assignAll(std::move(enAttente));
  factures.set(std::move(toutes));
  equipements.assignAll(std::move(produits));
  taches.assignAll(std::move(planning));
  tachesDuJour.assignAll(std::move(duJour));

  provideStats(figures);
  // Reads the products from the observable list, so it must follow the assignment of equipements
  // above.
  co_await provideStatsStock();
  if (!self) co_return;
  co_await providePresence(reading);
  if (!self) co_return;
  // Flipped last, once lists, cards, stock and attendance are all in place.
  refreshApp();
}

// Sums arrive ready in figures; depensesParType is indexed by the expense type's enum position.
// Total profit is labour plus equipment margin: 300 and 200 give 500.
void ComptabiliteController::provideStats(const DashboardFigures& figures) {
  const double recu = figures.recu, mainOeuvre = figures.mainOeuvre, marge = figures.marge,
               impayees = figures.impayees, depenses = figures.depenses;
  const auto& parType = figures.depensesParType;
  auto typeAmount = [&](DepenseType t) { return compactAmount(parType[enumIndex(t)]); };

  const QString depensesText =
      QStringLiteral("Somme des depenses cumule au cour de cette periode.\n\nDetail:\n") +
      QStringLiteral("Depense pour le loye: ") + typeAmount(DepenseType::LOYER) + '\n' +
      QStringLiteral("Depense total des facture: ") + typeAmount(DepenseType::FACTURE) + '\n' +
      QStringLiteral("Depense pour l'achat du materiel: ") +
      typeAmount(DepenseType::ACHAT_MATERIEL) + '\n' + QStringLiteral("Depense des salaires: ") +
      typeAmount(DepenseType::SALAIRE) + '\n' +
      QStringLiteral("Depense liee au deplacements divers: ") +
      typeAmount(DepenseType::DEPLACEMENT) + '\n' + QStringLiteral("Autre depenses: ") +
      typeAmount(DepenseType::OTHER) + '\n';
  const QString beneficeText =
      QStringLiteral("Benefice total prevue.\n") +
      QStringLiteral("Somme total de services/ main d'oeuvre et marge sur equipements\n\n") +
      QStringLiteral("Details:\n") + QStringLiteral("Benefice services/ main oeuvre: ") +
      compactAmount(mainOeuvre) + '\n' + QStringLiteral("Benefice equipement: ") +
      compactAmount(marge) + '\n';

  statCards.assignAll({
      statCard("assets/icons/chiffre_afaire.svg", "Recette total",
               QStringLiteral("Somme total des recettes et equipement vendus"), recu, 0xFF2196F3),
      // Shown as a negative amount; no expense gives 0, not -0.
      statCard("assets/icons/depences.svg", "Depenses", depensesText,
               depenses == 0 ? 0.0 : -depenses, 0xFFF44336),
      statCard("assets/icons/benefice.svg", "Benefice total", beneficeText, mainOeuvre + marge,
               0xFF4CAF50),
      statCard("assets/icons/impayes.svg", "Impayees",
               QStringLiteral("Somme total de facture non regle ou regle a mointie par vos clients"),
               impayees, 0xFFFF9800),
  });
}

// Missing quantities and thresholds count as 0. With a threshold of 5, a quantity of 0 is out of
// stock, 5 is at alert and 6 is normal; without a threshold, any positive quantity is normal.
std::vector<StockStatsInfo> ComptabiliteController::stockClasses(
    const std::vector<Equipement>& items) {
  std::vector<Equipement> rupture, alerte;
  std::int64_t normal = 0;
  for (const Equipement& e : items) {
    const std::int64_t q = e.qteRestante.value_or(0);
    const std::int64_t a = e.qteAlertStock.value_or(0);
    if (q <= 0) {
      rupture.push_back(e);
    } else if (a >= q) {
      alerte.push_back(e);
    } else {
      ++normal;
    }
  }
  const auto n = static_cast<std::int64_t>(items.size());
  // The integer division drops the fraction: 1 of 3 gives 33, so three equal classes add up to 99.
  // An empty list gives 0 instead of dividing by zero.
  auto percentage = [n](std::int64_t c) { return n == 0 ? 0.0 : static_cast<double>(c * 100 / n); };
  auto label = [](std::int64_t c) { return compactCount(c) + " Equipements/Produits"; };
  // Sizes are taken before the vectors are moved into the result.
  const auto r = static_cast<std::int64_t>(rupture.size());
  const auto a = static_cast<std::int64_t>(alerte.size());
  std::vector<StockStatsInfo> out;
  out.push_back({"En rupture de stock", label(r), percentage(r), 0xFFF44336u,
                 "assets/icons/remove_shopping_cart.svg", std::move(rupture)});
  out.push_back({"En alerte de stock", label(a), percentage(a), 0xFFFF9800u,
                 "assets/icons/shopping_cart.svg", std::move(alerte)});
  // Normal products are only counted, so this class carries no product list.
  out.push_back({"Stock normal", label(normal), percentage(normal), 0xFF4CAF50u,
                 "assets/icons/shopping_cart_checkout.svg", std::nullopt});
  return out;
}

QCoro::Task<> ComptabiliteController::provideStatsStock() {
  stockStats.assignAll(stockClasses(equipements.items()));
  co_return;
}

QCoro::Task<> ComptabiliteController::providePresence(Reading reading) {
  QPointer<ComptabiliteController> self(this);
  // Fixed before the loop because reading is lowered to StoreOnly after the first user. Testing
  // reading itself would send later users down the stored-only branch and leave their missing
  // records uncreated.
  const bool following = reading == Reading::StoreOnly;
  std::vector<UserAccount> users = co_await userAccountServices->getAllUser(reading);
  if (!self) co_return;
  // A record with a check-in time counts as present, any other as absent. The totals are published
  // after the loop, so no partial count shows.
  int present = 0, absent = 0;
  for (const UserAccount& user : users) {
    const std::int64_t id = user.id.value_or(0);
    // Following the store reads what is stored; a load creates today's
    // records that are missing, attendance pulled once.
    // A plain statement each: GCC 12 destroys a co_await's temporaries twice
    // inside a conditional expression.
    Presence today;
    if (following) {
      today = presenceServices->storedPresenceForDay(id);
    } else {
      today = co_await presenceServices->findPresenceForDay(id, reading);
    }
    reading = Reading::StoreOnly;
    if (!self) co_return;
    (today.checkInAt ? present : absent) += 1;
  }
  userAccounts.assignAll(std::move(users));
  presentCount.set(present);
  absentCount.set(absent);
}

// Both ends are inclusive and hours are ignored: a task from Monday 22:00 to Tuesday 01:00 runs on
// both days. load passes the current time as both day and now, so a task without dates is on
// today's agenda, while one that ended yesterday is not.
bool ComptabiliteController::runsOn(const Tache& tache, DateTime day, DateTime now) {
  const auto d = calendarDate(day);
  return calendarDate(tache.startAt.value_or(now)) <= d &&
         calendarDate(tache.endAt.value_or(now)) >= d;
}

}  // namespace zelvora
