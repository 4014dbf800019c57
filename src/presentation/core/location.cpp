/*
 * Finds the device's position, words it as an address, records it during the day and measures its
 * distance from the office. determinePosition does the checks and takes the fix; the address
 * functions await it and pass the result to a phone or a non-phone formatter. The position stream
 * starts a detached save for each position, which reads today's record, changes its
 * current-position fields and writes it back. One subscription slot is shared by the functions
 * that start, stop and query the stream.
 */
#include "presentation/core/location.h"

#include <fmt/format.h>

#include <QString>
#include <exception>
#include <memory>

#include "core/detached_task.h"
#include "core/log.h"
#include "core/platform.h"
#include "core/service_locator.h"
#include "core/translation_store.h"
#include "domain/providers/session_state.h"
#include "infrastructure/dal/services/presence_services.h"
#include "platform/location/address_lookup.h"
#include "platform/location/haversine.h"
#include "presentation/core/custom_toast.h"

namespace zelvora {

namespace {

constexpr double kStreamDistanceFilterMetres = 100;

// Holds the one subscription, created empty on first use. An empty slot means that nobody is
// listening.
std::unique_ptr<PositionSubscription>& streamSlot() {
  static std::unique_ptr<PositionSubscription> slot;
  return slot;
}

void refused(const char* message) { CustomToast::errorToast(QString::fromStdString(tr(message))); }

// A missing part keeps its place between the separators: "Main St", none, "Paris" gives "Main St,
// , Paris".
std::string joined(std::initializer_list<std::optional<std::string>> parts) {
  std::string out;
  bool first = true;
  for (const auto& part : parts) {
    if (!first) out += ", ";
    out += part.value_or("");
    first = false;
  }
  return out;
}

// Writes the position into today's record of the signed-in user. The record
// is read after the address lookup and written at once, so the check-in or
// check-out fields saved meanwhile are the ones kept.
QCoro::Task<> savePosition(GeoPosition position) {
  const std::string address = co_await getAddress();
  PresenceServices services;
  const std::int64_t userId = SessionState::shared()->currentUser->id.value_or(0);
  Presence today = co_await services.findPresenceForDay(userId);
  today.currentAdresse = address;
  today.currentLatitude = position.latitude;
  today.currentLongitude = position.longitude;
  co_await services.updatePresence(today);
}

}  // namespace

QCoro::Task<std::optional<GeoPosition>> determinePosition() {
  // Held for the whole fix: a fix may outlive the step that asked for it.
  const std::shared_ptr<Geolocation> held = ServiceLocator::instance().find<Geolocation>();
  Geolocation& geo = held ? *held : Geolocation::current();
  try {
    if (!geo.isLocationServiceEnabled()) {
      refused("Location services are disabled.");
      co_return std::nullopt;
    }
    LocationPermission permission = geo.checkPermission();
    // Only a plain denial leads to a request. If the answer is deniedForever, it passes the inner
    // test and is caught by the check after this block.
    if (permission == LocationPermission::denied) {
      permission = co_await geo.requestPermission();
      if (permission == LocationPermission::denied) {
        // The permission is not read again after the settings open, so a change made there counts
        // from the next call.
        co_await geo.openLocationSettings();
        refused("Location permissions are denied");
        co_return std::nullopt;
      }
    }
    if (permission == LocationPermission::deniedForever) {
      refused("Location permissions are permanently denied, we cannot request permissions.");
      co_return std::nullopt;
    }
    GeoPosition fix = co_await geo.getCurrentPosition();
    co_return fix;
  } catch (const std::exception& e) {
    logLine(std::string("determinePosition ") + e.what());
  }
  // Reached only after an exception: the refusals above have already returned, so they never give
  // an old position.
  std::optional<GeoPosition> last = geo.getLastKnownPosition();
  co_return last;
}

namespace {

QCoro::Task<std::string> addressDetailsMobileAt(std::optional<GeoPosition> position) {
  if (!position) co_return "-";
  const std::optional<PlaceAddress> place =
      co_await AddressLookup::current().lookup(position->latitude, position->longitude);
  // getAddress and getAddressAt catch this, log it and answer "-"; a direct caller of
  // getAddressDetailsMobile has to handle it.
  if (!place) throw std::runtime_error("no place at the position");
  std::string text = joined({place->street, place->subLocality, place->locality});
  co_return text;
}

QCoro::Task<std::string> addressDetailsAt(std::optional<GeoPosition> position) {
  if (!position) co_return "-";
  const std::optional<PlaceAddress> place =
      co_await AddressLookup::current().lookup(position->latitude, position->longitude);
  // Unlike the phone wording, one missing part discards the whole address, so joined gets three
  // present parts here.
  if (!place || !place->country || !place->village || !place->stateDistrict) co_return "-";
  std::string text = joined({place->country, place->village, place->stateDistrict});
  co_return text;
}

}  // namespace

QCoro::Task<std::string> getAddressDetailsMobile() {
  co_return co_await addressDetailsMobileAt(co_await determinePosition());
}

QCoro::Task<std::string> getAddressDetails() {
  co_return co_await addressDetailsAt(co_await determinePosition());
}

QCoro::Task<std::string> getAddressAt(std::optional<GeoPosition> position) {
  try {
    // The await must stay inside the try, because a task's exception surfaces where it is awaited.
    if (Platform::isPhone()) co_return co_await addressDetailsMobileAt(position);
    co_return co_await addressDetailsAt(position);
  } catch (const std::exception& e) {
    logLine(std::string("getAddress ") + e.what());
  }
  co_return "-";
}

// Takes a fresh fix, so it can show the permission request and the refusal toasts, which
// getAddressAt does not.
QCoro::Task<std::string> getAddress() {
  try {
    if (Platform::isPhone()) co_return co_await getAddressDetailsMobile();
    co_return co_await getAddressDetails();
  } catch (const std::exception& e) {
    logLine(std::string("getAddress ") + e.what());
  }
  co_return "-";
}

void startListeningPositionUpdated() {
  auto& slot = streamSlot();
  // Cancelling the earlier subscription first means that a second start replaces the stream
  // instead of adding one.
  if (slot) slot->cancel();
  slot = Geolocation::current().getPositionStream(
      kStreamDistanceFilterMetres, [](std::optional<GeoPosition> position) {
        if (!position) {
          logLine("Unknown");
          return;
        }
        logLine(fmt::format("{}, {}", position->latitude, position->longitude));
        // The callback cannot await, so the save runs detached. savePosition takes the position by
        // value, and its coroutine keeps that copy after the callback has returned.
        startDetached(savePosition(*position), "positionUpdated");
      });
}

void stopListeningPositionUpdated() {
  auto& slot = streamSlot();
  if (slot) slot->cancel();
  // Emptying the slot is what makes isListeningPositionUpdated false; a second stop then finds
  // nothing to cancel.
  slot.reset();
}

bool isListeningPositionUpdated() { return streamSlot() != nullptr; }

std::string getDistanceFromOffice(std::optional<double> latitude,
                                  std::optional<double> longitude) {
  // Both coordinates must be 0 to count as no position; a point at 0, 9.5 is still measured. This
  // return comes before the session's structure is used, which must be set for a real position.
  if (!latitude || !longitude || (*latitude == 0 && *longitude == 0)) return "-";
  const Structure& structure = *SessionState::shared()->currentStructure;
  const double metres = haversineDistance(structure.latitude.value_or(0),
                                          structure.longitude.value_or(0), *latitude, *longitude);
  return fmt::format("{:.1f} m", metres);
}

}  // namespace zelvora
