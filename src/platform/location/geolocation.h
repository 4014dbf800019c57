#pragma once

#include <QCoroTask>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include "core/date_time.h"

namespace zelvora {

// A position of the device; only latitude and longitude are read.
struct GeoPosition {
  double latitude = 0;
  double longitude = 0;
  DateTime timestamp;
};

enum class LocationPermission { denied, deniedForever, whileInUse, always };

// The position source failed to give a fix.
class GeolocationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A running position stream; destroying it (or cancel) stops it.
class PositionSubscription {
 public:
  virtual ~PositionSubscription() = default;
  virtual void cancel() = 0;
};

// The device's geolocation: service state, permission, one fix, the last
// known position and a stream of positions.
class Geolocation {
 public:
  // A stream event: a position, or none when the source reported an error.
  using PositionHandler = std::function<void(std::optional<GeoPosition>)>;

  virtual ~Geolocation() = default;

  virtual bool isLocationServiceEnabled() = 0;
  virtual LocationPermission checkPermission() = 0;
  virtual QCoro::Task<LocationPermission> requestPermission() = 0;
  virtual QCoro::Task<> openLocationSettings() = 0;
  // One fix at the best accuracy; throws GeolocationError when there is none.
  virtual QCoro::Task<GeoPosition> getCurrentPosition() = 0;
  virtual std::optional<GeoPosition> getLastKnownPosition() = 0;
  // Positions as the device moves; a position closer than `distanceFilterMetres`
  // to the last one handed out is not handed out.
  virtual std::unique_ptr<PositionSubscription> getPositionStream(double distanceFilterMetres,
                                                                  PositionHandler handler) = 0;

  // The geolocation registered in the service locator, else the device's.
  static Geolocation& current();
};

}  // namespace zelvora
