#pragma once

#include <QString>
#include <chrono>
#include <memory>

#include "platform/location/geolocation.h"

namespace zelvora {

// The geolocation over Qt Positioning: the system's default position source,
// or a simulated source replaying a file of NMEA sentences. Each fix and each
// stream reads from a source of its own. A fix that does not come within the
// deadline fails.
class QtGeolocation final : public Geolocation {
 public:
  // The system's default source; without one, or with one that has no way to
  // find the position now, location services count as off.
  QtGeolocation();
  // Replays `nmeaFile` at the pace of its time stamps.
  static std::shared_ptr<QtGeolocation> fromNmeaFile(const QString& nmeaFile);
  ~QtGeolocation() override;

  // How long one fix may take: ZELVORA_POSITION_TIMEOUT_MS, else the setting
  // "location/fixTimeoutMs", else 5 s (50 ms to 60 s).
  static std::chrono::milliseconds fixDeadline();

  // Fixes asked for and not yet ended.
  int fixesRunning() const;

  bool isLocationServiceEnabled() override;
  LocationPermission checkPermission() override;
  QCoro::Task<LocationPermission> requestPermission() override;
  QCoro::Task<> openLocationSettings() override;
  QCoro::Task<GeoPosition> getCurrentPosition() override;
  std::optional<GeoPosition> getLastKnownPosition() override;
  std::unique_ptr<PositionSubscription> getPositionStream(double distanceFilterMetres,
                                                          PositionHandler handler) override;

  struct Impl;

 private:
  explicit QtGeolocation(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace zelvora
