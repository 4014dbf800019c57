#include "presentation/gestion_presences/controllers/check_presence_controller.h"

#include <QCoreApplication>
#include <QPointer>

#include <coroutine>

#include "core/clock.h"
#include "core/detached_task.h"
#include "core/one_shot_wait.h"
#include "core/translation_store.h"
#include "core/log.h"
#include "domain/models/console_text.h"
#include "domain/providers/session_state.h"
#include "infrastructure/dal/services/presence_services.h"
#include "presentation/core/app_loading_overlay.h"
#include "presentation/core/custom_toast.h"
#include "presentation/core/location.h"

namespace zelvora {

namespace {

std::int64_t signedInUserId() { return SessionState::shared()->currentUser->id.value_or(0); }

// Shows the loading overlay for a scope; it goes whatever way the scope ends.
class OverlayScope {
 public:
  OverlayScope() { AppLoadingOverlay::instance()->show(""); }
  ~OverlayScope() { AppLoadingOverlay::instance()->dismiss(); }
  OverlayScope(const OverlayScope&) = delete;
  OverlayScope& operator=(const OverlayScope&) = delete;
};

constexpr const char* kArrivalWithoutPosition =
    "Aucune position trouvée : arrivée enregistrée sans position";
constexpr const char* kEndWithoutPosition =
    "Aucune position trouvée : fin du service enregistrée sans position";

// Where the user is, and its address; nothing of either when there is no fix.
struct CheckLocation {
  std::optional<GeoPosition> position;
  std::string address;
};

// The position and its address, awaited behind the overlay, which says so and
// can be cancelled: the wait then ends at once, without a location.
using CheckLocationWait = OneShotWait<CheckLocation>;

QCoro::Task<> locateInto(std::shared_ptr<CheckLocationWait> wait) {
  CheckLocation located;
  located.position = co_await determinePosition();
  if (wait->done) co_return;  // cancelled: the address is not looked up
  located.address = co_await getAddressAt(located.position);
  if (!wait->done) wait->value = std::move(located);
  wait->finish();
}

// One fix and one address lookup; nothing when the user cancelled.
QCoro::Task<std::optional<CheckLocation>> locateOrCancel() {
  auto wait = std::make_shared<CheckLocationWait>();
  AppLoadingOverlay::instance()->showCancellable(tr("Recherche de votre position..."),
                                                 [wait] { wait->finish(); });
  startDetached(locateInto(wait), "check presence location");
  // Named, not a temporary of the co_await expression (GCC 12 destroys those twice).
  OneShotAwaiter<CheckLocation> awaiter{wait};
  std::optional<CheckLocation> located = co_await awaiter;
  if (located) AppLoadingOverlay::instance()->show(tr("Traitement en cours..."));
  co_return located;
}

// The position and its address, or, without a fix, none: no made-up
// coordinates (the 0, 0 an empty position reads as is taken off) and no
// address, and the user is told.
void setPosition(Presence& p, const CheckLocation& located, std::optional<std::string>& address,
                 const char* noPositionText) {
  if (!located.position) {
    if (p.currentLatitude.value_or(0) == 0 && p.currentLongitude.value_or(0) == 0) {
      p.currentLatitude.reset();
      p.currentLongitude.reset();
    }
    CustomToast::warningToast(QString(), nullptr, QString::fromStdString(tr(noPositionText)));
    return;
  }
  address = located.address;
  p.currentAdresse = located.address;
  p.currentLatitude = located.position->latitude;
  p.currentLongitude = located.position->longitude;
}

}  // namespace

CheckPresenceController::CheckPresenceController(std::shared_ptr<PresenceServices> services,
                                                 QObject* parent)
    : QObject(parent), services_(std::move(services)) {}

CheckPresenceController::~CheckPresenceController() = default;

std::shared_ptr<PresenceServices> CheckPresenceController::sharedServices() {
  if (!services_) services_ = std::make_shared<PresenceServices>();
  return services_;
}

CheckState CheckPresenceController::checkState() const {
  return getCheckState(presence_, *SessionState::shared()->currentUser, Clock::now());
}

QCoro::Task<> CheckPresenceController::init() {
  QPointer<CheckPresenceController> self(this);
  const std::shared_ptr<PresenceServices> services = sharedServices();
  Presence today = co_await services->findPresenceForDay(signedInUserId());
  if (!self) co_return;
  presence_ = std::move(today);
  logLine(consoleText(presence_));
  emit presenceChanged();
}

QCoro::Task<> CheckPresenceController::markPresence() {
  QPointer<CheckPresenceController> self(this);
  logLine(consoleText(presence_));
  const std::shared_ptr<PresenceServices> services = sharedServices();
  Presence today = co_await services->findPresenceForDay(signedInUserId());
  if (!self) co_return;
  presence_ = std::move(today);
  if (!presence_.checkInAt) {
    co_await checkIn();
    logLine("checkIn");
  } else {
    co_await checkOut();
    logLine("checkOut");
  }
}

QCoro::Task<> CheckPresenceController::checkIn() {
  QPointer<CheckPresenceController> self(this);
  const std::shared_ptr<PresenceServices> services = sharedServices();
  const std::int64_t userId = signedInUserId();
  {
    OverlayScope overlay;
    const Presence stored = co_await services->findPresenceForDay(userId);
    if (!stored.checkInAt) {
      startListeningPositionUpdated();
      const std::vector<Presence> records = co_await services->findAllPresences(userId);
      const double carried =
          monthHoursBefore(records, monthStartDayId(Clock::now()), stored.dayId.value_or(0));
      const std::optional<CheckLocation> located = co_await locateOrCancel();
      if (!located) {
        // Cancelled: no arrival is recorded, and the stream it started stops.
        stopListeningPositionUpdated();
        logLine("checkIn cancelled");
        co_return;
      }
      // Read again: a check-in made meanwhile elsewhere stays as it is.
      Presence latest = co_await services->findPresenceForDay(userId);
      if (!latest.checkInAt) {
        const UserAccount& user = *SessionState::shared()->currentUser;
        latest.checkInAt = Clock::now();
        latest.apiObjetId = user.apiObjetId;
        if (!latest.structureId) latest.structureId = user.structureId;
        latest.userAccountId = userId;
        latest.heureCumuleDuJour = 0.0;
        latest.heureCumuleDuMois = carried;
        setPosition(latest, *located, latest.checkInAdresse, kArrivalWithoutPosition);
        Presence saved = co_await services->updateOrCreatePresenceForDay(userId, latest);
        if (self) presence_ = std::move(saved);
      }
    }
  }
  if (self) co_await init();
}

QCoro::Task<> CheckPresenceController::checkOut() {
  QPointer<CheckPresenceController> self(this);
  const std::shared_ptr<PresenceServices> services = sharedServices();
  const std::int64_t userId = signedInUserId();
  {
    OverlayScope overlay;
    const Presence stored = co_await services->findPresenceForDay(userId);
    if (!stored.checkOutAt) {
      const std::vector<Presence> records = co_await services->findAllPresences(userId);
      const double carried =
          monthHoursBefore(records, monthStartDayId(Clock::now()), stored.dayId.value_or(0));
      const std::optional<CheckLocation> located = co_await locateOrCancel();
      if (!located) {
        logLine("checkOut cancelled");
        co_return;
      }
      // Read again: the check-in and a check-out made meanwhile are the stored ones.
      Presence latest = co_await services->findPresenceForDay(userId);
      if (!latest.checkOutAt) {
        const DateTime end = Clock::now();
        const double hours = dayHours(latest.checkInAt.value_or(end), end);
        latest.checkOutAt = end;
        latest.heureCumuleDuJour = hours;
        latest.heureCumuleDuMois = carried + hours;
        setPosition(latest, *located, latest.checkOutAdresse, kEndWithoutPosition);
        Presence saved = co_await services->updateOrCreatePresenceForDay(userId, latest);
        stopListeningPositionUpdated();
        if (self) presence_ = std::move(saved);
      }
    }
  }
  if (self) co_await init();
}

}  // namespace zelvora
