/*
 * Loads the tasks the signed-in user may see and derives from them the shown subset, the calendar
 * resources and the day strip. A load and a change reported by the store both end in showLoaded,
 * which rebuilds all of these from `listTache`. The day filter and the search each write
 * `listTacheDisplay`, so the one that runs last decides what is shown. Saves and deletions go
 * through the services and then wait for the store's report instead of reloading. The controller
 * may be destroyed during a wait, so coroutines check a QPointer before touching members again.
 */
#include "presentation/gestion_taches/controllers/tache_controller.h"

#include <QPointer>

#include <exception>

#include "core/clock.h"
#include "core/log.h"
#include "core/random_string.h"
#include "core/service_locator.h"
#include "domain/models/console_text.h"
#include "domain/providers/session_state.h"
#include "infrastructure/navigation/routes.h"
#include "presentation/core/app_loading_overlay.h"
#include "presentation/core/custom_toast.h"
#include "presentation/core/follow_rows.h"
#include "presentation/core/save_flow.h"
#include "presentation/core/date_format.h"
#include "presentation/core/hex_color.h"
#include "presentation/core/navigator.h"
#include "presentation/core/router.h"
#include "presentation/main/controllers/menu_controller.h"
#include "presentation/core/show_matching.h"

namespace zelvora {
namespace {

std::string listText(const std::vector<Tache>& taches) {
  std::string text = "[";
  for (std::size_t i = 0; i < taches.size(); ++i) {
    if (i > 0) text += ", ";
    text += consoleText(taches[i]);
  }
  return text + "]";
}

// The conversion to local time comes first because it can change the day: 23:30 UTC on the 4th is
// already the 5th at UTC+2.
QDate localDate(const DateTime& at) {
  const DateTimeFields f = at.toLocal().fields();
  return QDate(f.year, f.month, f.day);
}

// The default for `notify_`. With no MenuController registered it does nothing, so saving does not
// depend on the menu.
void notifyThroughMenu(DateTime at, std::string subtitle, std::string title, std::int64_t userId) {
  ServiceLocator& locator = ServiceLocator::instance();
  if (!locator.isRegistered<MenuController>()) return;
  locator.find<MenuController>()->createScheduleNotification(at, std::move(subtitle),
                                                             std::move(title), userId);
}

// A task without an assignee still gets a resource: empty name, id 0, grey and the logo. Two tasks
// of one user give two resources with the same id.
CalendarResource resourceOf(const Tache& tache) {
  const UserAccountEmbedded empty;
  const UserAccountEmbedded& user = tache.employeAccount ? *tache.employeAccount : empty;
  CalendarResource r;
  r.displayName = QString::fromStdString(user.firstName.value_or(""));
  r.id = user.id.value_or(0);
  r.color = HexColor::fromHex(user.color.value_or("#666666")).toQColor();
  const std::string image = user.profileImage.value_or("");
  r.image = image.empty() ? QStringLiteral(":/assets/logo.svg") : QString::fromStdString(image);
  return r;
}

}  // namespace

TacheController::TacheController(std::shared_ptr<TacheServices> s, QObject* parent)
    : PageController(parent),
      services(std::move(s)),
      tacheEdit(defaultTache()),
      tacheSideForm(defaultTache()),
      startDate(Clock::now()),
      notify_(notifyThroughMenu) {
  // Tasks saved here or elsewhere (or pulled) take their place in the list,
  // the strip and the calendar (which reads listTache).
  followStoreItems<Tache>(
      this, listTache, services ? services->tache : nullptr,
      [this](const Tache& t) {
        // `everyTask_` is the answer found at the last load, so a reported task is judged by the
        // same rule as the list it joins.
        if (!liveInStructure(t)) return false;
        if (everyTask_) return true;
        const std::optional<std::int64_t> me = SessionState::shared()->currentUser->id;
        return t.employeAccountId == me || t.createAccountId == me;
      },
      [this] {
        showLoaded();
        refresh();
      });
}

Tache TacheController::defaultTache() {
  const UserAccount& me = *SessionState::shared()->currentUser;
  Tache tache;
  tache.employeAccountId = me.id;
  tache.tacheStatus = TacheStatus::A_VENIR;
  // The session's user and the embedded account are different types, so the fields are carried
  // over through a map.
  tache.employeAccount =
      std::make_shared<UserAccountEmbedded>(record::fromMap<UserAccountEmbedded>(record::toMap(me)));
  return tache;
}

QDate TacheController::firstDay(const Tache& tache) {
  return localDate(tache.startAt.value_or(Clock::now()));
}

QDate TacheController::lastDay(const Tache& tache) {
  if (tache.endAt) return localDate(*tache.endAt);
  return localDate(tache.startAt.value_or(Clock::now()));
}

// Both ends count: a task from the 3rd to the 5th falls on three days. One whose end day lies
// before its start day falls on none.
bool TacheController::fallsOn(const Tache& tache, const QDate& day) {
  return firstDay(tache) <= day && day <= lastDay(tache);
}

bool TacheController::seesEveryTask() {
  const Router* router = Navigator::instance().router();
  const std::string route = router ? router->currentRoute() : std::string();
  return Routes::haveRoleAccess(route.empty() ? std::string("/plannings") : route);
}

QCoro::Task<> TacheController::onReady() {
  co_await getAllTache();
}

QCoro::Task<> TacheController::getAllTache() {
  QPointer<TacheController> self(this);
  // Held in a local, so the overlay can still be dismissed when the controller is gone after the
  // wait.
  const auto overlay = AppLoadingOverlay::instance();
  overlay->show("");
  std::vector<Tache> found;
  everyTask_ = seesEveryTask();
  try {
    if (everyTask_) {
      found = co_await services->findAllTaches();
    } else {
      const std::int64_t me = SessionState::shared()->currentUser->id.value_or(-1);
      found = co_await services->findAllTacheByEmployeAccountId(me);
    }
  } catch (const std::exception& e) {
    // `found` is still empty after a failure, so the list assigned below is empty as well.
    logError(std::string("getAllTache: ") + e.what());
  }
  if (!self) {
    overlay->dismiss();
    co_return;
  }
  logLine("getAllTache " + listText(found));
  // Replaced as a whole: overlapping reloads never add up.
  listTache.assignAll(std::move(found));
  showLoaded();
  overlay->dismiss();
}

void TacheController::showLoaded() {
  std::vector<CalendarResource> resources;
  resources.reserve(listTache.size());
  for (const Tache& tache : listTache) resources.push_back(resourceOf(tache));
  listTacheDisplay.assignAll(listTache.items());
  calendarResources.assignAll(std::move(resources));
  // computeDate writes the selected day's tasks over the full list set above. A search in force
  // must therefore come after it, or the reload would lose its result.
  computeDate();
  if (!searchInForce_.isEmpty()) searchTache(searchInForce_);
}

void TacheController::computeDate() {
  std::vector<DayEntry> entries;
  // The "Tout" entry is selected when no day is. Its fixed date keeps it equal between rebuilds
  // unless its selection or count changes.
  entries.push_back(DayEntry{.day = QStringLiteral("*"),
                             .date = DateTime::local(1996, 3, 26),
                             .dayString = QStringLiteral("Tout"),
                             .selected = !selectedDay.value(),
                             .marked = static_cast<int>(listTache.size())});
  const DateTimeFields first = startDate.value().toLocal().fields();
  for (int i = 0; i < 10; ++i) {
    // Calendar days, so a change of daylight-saving time moves nothing.
    const QDate day = QDate(first.year, first.month, first.day).addDays(i);
    // Each day keeps the start's time of day: from 28 March 14:30, i = 4 gives 1 April 14:30.
    const DateTime date = DateTime::local(day.year(), day.month(), day.day(), first.hour,
                                          first.minute, first.second);
    int marked = 0;
    for (const Tache& tache : listTache) {
      if (fallsOn(tache, day)) ++marked;
    }
    // Qt numbers weekdays from 1 for Monday to 7 for Sunday, and the map is keyed by that number
    // as text. A day without an entry gets an empty name.
    const auto name = dayData().find(std::to_string(day.dayOfWeek()));
    entries.push_back(DayEntry{
        .day = QStringLiteral("%1").arg(day.day(), 2, 10, QLatin1Char('0')),
        .date = date,
        .dayString = name != dayData().end() ? QString::fromStdString(name->second) : QString(),
        .selected = selectedDay.value() == day,
        .marked = marked});
  }
  days.assignAll(std::move(entries));
  // The filter uses the selected day even when it lies outside the ten days of the strip, where no
  // entry is then marked as selected.
  filterActiviteCollaborateurBySelectedDay(selectedDay.value());
}

std::vector<Tache> TacheController::haveActiviteCollaborateurThisSelectedDay(
    std::optional<QDate> day) const {
  if (!day) return listTache.items();
  std::vector<Tache> found;
  for (const Tache& tache : listTache) {
    if (fallsOn(tache, *day)) found.push_back(tache);
  }
  return found;
}

void TacheController::filterActiviteCollaborateurBySelectedDay(std::optional<QDate> day) {
  listTacheDisplay.assignAll(haveActiviteCollaborateurThisSelectedDay(day));
  refreshApp();
}

// Searches all loaded tasks, not the selected day's, so a result may fall on another day.
// `selectedDay` itself stays as it is.
void TacheController::searchTache(const QString& text) {
  searchInForce_ = text;
  showMatching(listTacheDisplay, listTache, text, [](const Tache& tache, const QString& needle) {
    return textHolds(tache.label, needle) || textHolds(tache.description, needle);
  });
}

void TacheController::dropSearch() {
  // Cleared along with the search field; otherwise the next showLoaded would apply the old search
  // over the chosen day.
  searchInForce_.clear();
  clearSearches();
}

// Leaves `startDate` alone, so the strip keeps its ten days and only the selection and the filter
// change.
void TacheController::selectDay(std::optional<QDate> day) {
  dropSearch();
  selectedDay.set(day);
  computeDate();
}

// Both values are set before computeDate, which reads them: a tap on the 12th at 09:00 gives a
// strip from the 12th to the 21st with the 12th selected.
void TacheController::calendarTapped(std::optional<DateTime> date) {
  const DateTime at = date.value_or(Clock::now());
  dropSearch();
  selectedDay.set(localDate(at));
  startDate.set(at);
  computeDate();
}

QCoro::Task<> TacheController::addNewTache(Tache tache, bool saveAndBack) {
  const std::shared_ptr<TacheServices> data = services;
  const auto structureId = SessionState::shared()->currentStructure->id;
  Tache copy = record::copyWith(tache);
  // The session's structure replaces the one in the form; without a current structure the task
  // keeps its own.
  if (structureId) copy.structureId = structureId;
  if (copy.id.value_or(0) > 0) {
    // An edit is no new task: its status, reference, creator and creation
    // time stay as stored.
    if (!copy.reference) copy.reference = getRandomString(6);
  } else {
    // An id of 0 or below counts as new, and the task goes on with no id at all.
    copy.id.reset();
    copy = copyWith(copy, std::nullopt, getRandomString(6), Clock::now());
  }
  SaveSteps<Tache> steps = saveSteps();
  steps.stored = [this](const Tache& t) {
    // A task without an assignee account sends nothing, and an empty `notify_` turns the messages
    // off.
    if (!t.employeAccount || !notify_) return;
    const DateTime start = t.startAt.value_or(Clock::now());
    // The reminder is set 30 seconds before the start, so 09:00:00 gives 08:59:30, while the text
    // names the start itself. A task without a start uses the current time for both.
    notify_(start.addSeconds(-30), t.label.value_or(""),
            "Vous avez une tache non termine le: " +
                getLocalFullFormatDateTime1().format(start.toLocal()) + " ",
            t.employeAccountId.value_or(0));
  };
  // Both forms start again, even from an equal task; a failed store keeps
  // what was typed.
  steps.reset = [this] {
    tacheEdit.update([](Tache& t) { t = defaultTache(); });
    tacheSideForm.update([](Tache& t) { t = defaultTache(); });
  };
  steps.back = saveAndBack;
  steps.what = "addNewTache";
  QPointer<TacheController> self(this);
  const std::int64_t id = co_await saveRecord(this, std::move(copy), std::move(steps));
  // Without a positive id there is no stored task whose report could be awaited.
  if (self && id > 0) co_await storeReported();
}

// Stores the task as given: unlike addNewTache it sets no structure or reference, sends no message
// and leaves both forms untouched.
QCoro::Task<> TacheController::updateTache(Tache tache) {
  SaveSteps<Tache> steps = saveSteps();
  steps.what = "updateTache";
  QPointer<TacheController> self(this);
  const std::int64_t id = co_await saveRecord(this, std::move(tache), std::move(steps));
  if (!self) co_return;
  if (id > 0) co_await storeReported();
  // Checked again because storeReported is a second wait. The refresh also runs when nothing was
  // stored.
  if (self) refreshApp();
}

SaveSteps<Tache> TacheController::saveSteps() {
  // The steps hold the services themselves rather than `this`, so a store call under way does not
  // depend on the controller staying alive.
  const std::shared_ptr<TacheServices> data = services;
  return {.insert = [data](Tache& t) { return data->insertTache(t); },
          .update = [data](Tache& t) { return data->updateTache(t); }};
}

// The task is taken by value, so the coroutine has its own copy across the waits. An exception is
// logged and counts as not deleted; the pages are refreshed either way.
QCoro::Task<> TacheController::deletedTache(Tache tache) {
  QPointer<TacheController> self(this);
  bool deleted = false;
  try {
    deleted = co_await services->deleteTache(tache);
  } catch (const std::exception& e) {
    logError(std::string("deletedTache: ") + e.what());
  }
  if (!self) co_return;
  if (deleted) co_await storeReported();
  if (!self) co_return;
  refreshApp();
}

}  // namespace zelvora
