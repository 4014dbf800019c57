/*
 * Keeps the expenses of the selected period in step with the store and runs their saves, changes
 * and deletions. getAllDepense fills rows, shown sorts and searches over them, and the store
 * follower then brings in later changes that fall within the period. The writing methods do not
 * edit rows themselves: they wait for storeReported, so the list has caught up before they finish.
 * Since the controller may be destroyed during a wait, the coroutines hold the service in a local
 * and test a QPointer before using members again.
 */
#include "presentation/gestion_depenses/controllers/gestion_depense_controller.h"

#include "presentation/core/period_filter.h"

#include <QPointer>
#include <algorithm>

#include "core/clock.h"
#include "core/error_text.h"
#include "core/list/record_list_filter.h"
#include "core/list/record_rows.h"
#include "core/log.h"
#include "core/number_text.h"
#include "core/service_locator.h"
#include "domain/models/console_text.h"
#include "domain/providers/session_state.h"
#include "presentation/core/app_loading_overlay.h"
#include "presentation/core/custom_toast.h"
#include "presentation/core/follow_rows.h"
#include "presentation/core/navigator.h"
#include "presentation/core/period_filter.h"
#include "presentation/core/save_flow.h"
#include "presentation/main/controllers/menu_controller.h"

namespace zelvora {
namespace {

// Each id equals its position in the table, and the screen looks labels up by using the id as an
// index. A new period has to keep that match.
std::vector<DepensePeriod> periodTable() {
  return {{0, "Aujourdhui"},
          {1, "Cette semaine jusqu'ici"},
          {2, "Ce mois jusqu'ici"},
          {3, "Cette annee jusqu'ici"},
          {4, "Depuis le debut"}};
}

}  // namespace

// shown is built on rows, so rows has to be declared before it in the class: members are
// initialised in declaration order.
DepenseController::DepenseController(std::shared_ptr<DepenseServices> depenseServices)
    : depenseServices(std::move(depenseServices)),
      periods(periodTable()),
      rows(makeRecordListModel<Depense>(this)),
      shown(new RecordListFilter(rows, this)) {
  shown->setSearchColumns({QStringLiteral("label"), QStringLiteral("commentaire")});
  shown->sortBy(QStringLiteral("updateAt"), Qt::DescendingOrder);
  // These defaults look up the menu controller and the router at the moment of the call; when
  // there is none, nothing happens. setNotify and setBack replace them.
  notify_ = [](std::string route, std::string subtitle, std::string title, std::int64_t userId) {
    if (auto menu = ServiceLocator::instance().find<MenuController>()) {
      menu->createNotification(std::move(route), std::move(subtitle), std::move(title), userId);
    }
  };
  back_ = [] {
    if (Router* router = Navigator::instance().router()) router->back();
  };
  // Expenses stored anywhere in the period shown (or pulled) take their
  // place; the search in force stays.
  followStoreRows<Depense>(
      this, rows, this->depenseServices ? this->depenseServices->depense : nullptr,
      [this](const Depense& d) {
        // The selected period is read each time a record is tested, so a new choice in the
        // drop-down applies without following the store again.
        return liveInStructure(d) && createdInPeriod(d.createAt, selectedPeriod());
      },
      [this] { refresh(); });
}

QCoro::Task<> DepenseController::onReady() { co_await getAllDepense(); }

// The namespace qualifier is needed: inside the class the plain name means this method, which
// would call itself without end.
DateTime DepenseController::periodStart(int periodId, const DateTime& now) {
  return zelvora::periodStart(periodId, now);
}

// A missing first name or amount becomes empty text and a missing type counts as OTHER, so a title
// is built for an incomplete expense too.
std::string DepenseController::notificationTitle(const Depense& depense) {
  const std::string firstName = depense.neededBy ? depense.neededBy->firstName.value_or("") : "";
  const std::string amount = depense.sommeDepense ? doubleToText(*depense.sommeDepense) : "";
  const std::string_view type = enumLabel(depense.depenseType.value_or(DepenseType::OTHER));
  return firstName + " demande " + amount + " pour: " + std::string(type);
}

QCoro::Task<> DepenseController::getAllDepense() {
  QPointer<DepenseController> self(this);
  const std::shared_ptr<DepenseServices> services = depenseServices;
  // The clock is read once and the start is derived from that same instant. Two readings around
  // midnight could otherwise place the two bounds in different days.
  const DateTime end = Clock::now();
  const DateTime start = periodStart(selectedPeriod(), end);
  const auto overlay = AppLoadingOverlay::instance();
  overlay->show("");
  // The previous period's rows go before the wait, so they are not shown under the new choice. If
  // the read throws, loaded stays empty and so does the list.
  rows->setRecords(std::vector<Depense>{});
  ListRows<Depense> loaded;
  try {
    loaded = co_await services->findDepenseRowsByCreateDateBetween(start, end);
  } catch (const std::exception& e) {
    logError("getAllDepense " + errorText(e));
  }
  // rows belongs to the controller and must not be touched once it is gone, but the overlay is
  // shared by the application and still has to be closed.
  if (!self) {
    overlay->dismiss();
    co_return;
  }
  // Each record's text form is written when its card is drawn.
  rows->setRows(loggedRows<Depense>(std::move(loaded),
                                    [](const Depense& d) { logLine(consoleText(d)); }));
  overlay->dismiss();
  logLine("getAllDepense");
}

QCoro::Task<std::int64_t> DepenseController::addNewDepense(Depense depense, bool saveAndBack) {
  QPointer<DepenseController> self(this);
  const std::shared_ptr<DepenseServices> services = depenseServices;
  // A new request, or an edit sent back to pending (it keeps its createAt).
  Depense copy = record::copyWith(
      depense, record::with<&Depense::structureId>(SessionState::shared()->currentStructure->id),
      record::with<&Depense::depenseState>(DemandeDepenseState::EN_ATTENTTE),
      record::with<&Depense::depenseType>(depense.depenseType.value_or(DepenseType::OTHER)));
  // The two storage steps capture the service by value and do not depend on the controller, while
  // the later steps use its members through this.
  SaveSteps<Depense> steps{
      .insert = [services](Depense& d) { return services->insertDepense(d); },
      .update = [services](Depense& d) { return services->updateDepense(d); },
      // The requester hears of a request only once it is stored.
      .stored =
          [this](const Depense& d) {
            // Without a requester nobody is notified. The comment becomes the subtitle, and a
            // missing account id is passed as 0.
            if (d.neededBy && notify_) {
              notify_("/depenses", d.commentaire.value_or(""), notificationTitle(d),
                      d.neededByAccountId.value_or(0));
            }
          },
      .reset =
          [this] {
            // Both forms receive the same new object, so they share one record until one of the
            // two observables is set again.
            const auto fresh = std::make_shared<Depense>();
            depenseEdit = fresh;
            depenseSideForm = fresh;
          },
      .then =
          [this, saveAndBack](const Depense&) {
            if (saveAndBack && back_) back_();
          },
      .what = "addNewDepense"};
  const std::int64_t id = co_await saveRecord(this, std::move(copy), std::move(steps));
  // The list follows the store's report of the save.
  if (self && id > 0) co_await storeReported();
  co_return id;
}

// Stores the expense as given, without the return to pending that addNewDepense makes. When the
// store throws, id stays 0 and the wait for a report is skipped; otherwise the overlay stays up
// until the list has caught up.
QCoro::Task<> DepenseController::updateDepense(Depense depense) {
  QPointer<DepenseController> self(this);
  const std::shared_ptr<DepenseServices> services = depenseServices;
  const auto overlay = AppLoadingOverlay::instance();
  overlay->show("");
  std::int64_t id = 0;
  try {
    id = co_await services->updateDepense(depense);
  } catch (const std::exception& e) {
    logError("updateDepense " + errorText(e));
    if (self) CustomToast::errorToast();
  }
  if (self && id > 0) co_await storeReported();
  overlay->dismiss();
  if (self) refreshApp();
}

QCoro::Task<> DepenseController::deletedDepense(Depense depense) {
  QPointer<DepenseController> self(this);
  const std::shared_ptr<DepenseServices> services = depenseServices;
  bool deleted = false;
  try {
    deleted = co_await services->deleteDepense(depense);
  } catch (const std::exception& e) {
    logError("deletedDepense " + errorText(e));
    if (self) CustomToast::errorToast();
  }
  if (!self) co_return;
  if (deleted) co_await storeReported();
  // Waiting for the report is a second suspension, so self is tested again here.
  if (self) refreshApp();
}

// Only the filter changes and rows stays whole, so clearing the text brings the expenses back
// without a new read.
void DepenseController::searchDepense(const QString& text) { shown->setSearchText(text); }

}  // namespace zelvora
