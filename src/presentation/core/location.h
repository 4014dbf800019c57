#pragma once

#include <QCoroTask>
#include <optional>
#include <string>

#include "platform/location/geolocation.h"

namespace zelvora {

// The device's position for attendance and the structure's settings, over
// Geolocation::current() and AddressLookup::current().

// One position fix, after the service and permission checks (each refusal
// shows its error toast and gives nothing). When the fix fails the last known
// position stands in, else nothing: no made-up position is ever handed out.
QCoro::Task<std::optional<GeoPosition>> determinePosition();

// The address of a fresh fix: getAddressDetailsMobile on phones,
// getAddressDetails elsewhere; "-" on any failure.
QCoro::Task<std::string> getAddress();
// The address of a position already taken, as getAddress words it; "-" without one.
QCoro::Task<std::string> getAddressAt(std::optional<GeoPosition> position);
// Country, village and state district joined by ", "; "-" when a part is missing.
QCoro::Task<std::string> getAddressDetails();
// Street, sub-locality and locality joined by ", " (a missing part is empty);
// throws when there is no place.
QCoro::Task<std::string> getAddressDetailsMobile();

// The position stream of the signed-in user's day: each position 100 m or
// more from the last one writes the current-position fields of today's record.
void startListeningPositionUpdated();
void stopListeningPositionUpdated();
bool isListeningPositionUpdated();

// The distance from the current structure's location (0, 0 when it has none)
// to the point, as "1534.7 m"; "-" when there is no position (none recorded,
// or the 0, 0 an empty position reads as).
std::string getDistanceFromOffice(std::optional<double> latitude, std::optional<double> longitude);

}  // namespace zelvora
