/*
 * Keeps one user's attendance data ready for display: the day's record, the account, the full list
 * of records and the month's hours. onReady takes the user id from the arguments, loads the day's
 * record and the account, then hands over to getAllPresence for the list. From then on
 * applyStoreChanges merges store reports into the same members. Both paths end by working out
 * monthHours again from the list and the day's record, passing the list to history_ and signalling
 * the change. The map link is built on demand from the day's record.
 */
#include "presentation/gestion_presences/controllers/presence_controller.h"

#include <QLocale>
#include <QPointer>
#include <QSettings>
#include <QUrlQuery>

#include "core/clock.h"
#include "core/list/record_rows.h"
#include "core/log.h"
#include "presentation/core/follow_rows.h"
#include "domain/models/console_text.h"
#include "infrastructure/dal/services/presence_services.h"
#include "infrastructure/dal/services/user_account_services.h"
#include "platform/urls/url_opener.h"
#include "presentation/core/app_loading_overlay.h"
#include "presentation/core/location.h"
#include "presentation/gestion_presences/presence_day.h"

namespace zelvora {

namespace {

// The directions page of the map service; a setting (location/directionsUrl).
QString directionsUrl() {
  const QString set = QSettings().value(QStringLiteral("location/directionsUrl")).toString();
  return set.isEmpty() ? QStringLiteral("https://www.google.com/maps/dir/") : set;
}

// Writes the fewest digits that read back as the same double, with a dot whatever the locale, so
// 48.85 gives "48.85" and the comma in mapUrl stays a separator. A missing coordinate becomes the
// text "null".
QString coordinateText(const std::optional<double>& value) {
  return value ? QString::number(*value, 'g', QLocale::FloatingPointShortest) : QStringLiteral("null");
}

}  // namespace

PresenceController::PresenceController(std::shared_ptr<PresenceServices> presenceServices,
                                       std::shared_ptr<UserAccountServices> userAccountServices)
    : presenceServices(std::move(presenceServices)),
      userAccountServices(std::move(userAccountServices)),
      history_(makeRecordListModel<Presence>(this)) {
  StoreChanges::follow(this, [this](const StoreReport& changes) { applyStoreChanges(changes); });
}

void PresenceController::applyStoreChanges(const StoreReport& changes) {
  if (!presenceOfDay.id || !presenceServices) return;  // not loaded yet
  const std::shared_ptr<PresenceRepository> repository = presenceServices->presence;
  // Captures the repository pointer by value, so the reader holds its own share of it and does not
  // go through the controller.
  const std::function<std::vector<Presence>(const std::vector<std::int64_t>&)> read =
      [repository](const std::vector<std::int64_t>& ids) { return repository->storedRecords(ids); };
  const std::int64_t user = userId;
  const std::function<bool(const Presence&)> belongs = [user](const Presence& p) {
    return liveInStructure(p) && p.userAccountId == user;
  };
  if (!applyStoreRecords<Presence>(changes, presences, read, belongs, kHistoryLimit)) return;
  const std::optional<std::int64_t> today = presenceOfDay.id;
  const std::optional<std::int64_t> day = presenceOfDay.dayId;
  for (const Presence& p : presences) {
    // The day is compared only when it is set; otherwise two empty optionals would be equal and a
    // record without a day would match. With no match, presenceOfDay keeps its former value.
    if (p.id == today || (day && p.dayId == day)) {
      presenceOfDay = p;
      break;
    }
  }
  // With 12 hours carried from earlier days and 7.5 in the day's record, this gives 19.5. It must
  // follow the loop above, which may have replaced presenceOfDay.
  monthHours = monthHoursBefore(presences, monthStartDayId(Clock::now()), day.value_or(0)) +
               presenceOfDay.heureCumuleDuJour.value_or(0);
  history_->refreshRecords(presences);
  emit changed();
  refreshApp();
}

PresenceController::~PresenceController() = default;

QCoro::Task<> PresenceController::onReady() {
  QPointer<PresenceController> self(this);
  const QVariantMap map = arguments_.toMap();
  if (map.contains(QStringLiteral("userId"))) {
    bool ok = false;
    // An id that does not parse, such as "abc", becomes 0; without the key, userId stays as it
    // was.
    const qlonglong id = map.value(QStringLiteral("userId")).toString().toLongLong(&ok);
    userId = ok ? id : 0;
    logLine("parameters " + std::to_string(userId));
  }
  const std::shared_ptr<PresenceServices> presences = presenceServices;
  const std::shared_ptr<UserAccountServices> users = userAccountServices;
  Presence today = co_await presences->findPresenceForDay(userId);
  // The controller may be destroyed during a wait, so self is tested after each load before a
  // member is touched.
  if (!self) co_return;
  presenceOfDay = std::move(today);
  std::optional<UserAccount> account = co_await users->getUserById(userId);
  if (!self) co_return;
  viewedUser = account.value_or(UserAccount{});
  distanceText =
      getDistanceFromOffice(presenceOfDay.currentLatitude, presenceOfDay.currentLongitude);
  emit changed();
  co_await getAllPresence();
}

QCoro::Task<> PresenceController::getAllPresence() {
  QPointer<PresenceController> self(this);
  const std::shared_ptr<PresenceServices> services = presenceServices;
  AppLoadingOverlay::instance()->show("");
  presences.clear();
  std::vector<Presence> loaded;
  try {
    loaded = co_await services->findAllPresences(userId);
  } catch (const std::exception& e) {
    logLine(std::string("getAllPresence ") + e.what());
  }
  // Dismissed before the self test, so the overlay goes even when the controller no longer exists.
  // After a caught failure the list is empty and the code below still runs.
  AppLoadingOverlay::instance()->dismiss();
  if (!self) co_return;
  logLine("getAllPresence");
  presences = std::move(loaded);
  const std::int64_t day = presenceOfDay.dayId.value_or(0);
  monthHours = monthHoursBefore(presences, monthStartDayId(Clock::now()), day) +
               presenceOfDay.heureCumuleDuJour.value_or(0);
  history_->setRecords(presences);
  emit changed();
  refreshApp();
}

void PresenceController::refreshApp() {
  refreshFlag = !refreshFlag;
  refresh();
}

QUrl PresenceController::mapUrl() const {
  QUrl url(directionsUrl());
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("api"), QStringLiteral("1"));
  query.addQueryItem(QStringLiteral("destination"),
                     coordinateText(presenceOfDay.currentLatitude) + QLatin1Char(',') +
                         coordinateText(presenceOfDay.currentLongitude));
  // Replaces any query already present in the configured address.
  url.setQuery(query);
  return url;
}

void PresenceController::openMap() const {
  const QUrl url = mapUrl();
  UrlOpener& opener = UrlOpener::current();
  if (!opener.canOpen(url) || !opener.open(url)) logLine("Impossible d’ouvrir la carte.");
}

}  // namespace zelvora
