#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/location/geolocation.h"

namespace zelvora {

// A geolocation whose answers are set by hand (tests, and runs without a
// position source). `position` empty makes a fix fail; `push` hands a position
// to every running stream, through its distance filter.
class FixedGeolocation final : public Geolocation {
 public:
  bool isLocationServiceEnabled() override { return serviceEnabled; }
  LocationPermission checkPermission() override { return permission; }
  QCoro::Task<LocationPermission> requestPermission() override {
    ++permissionRequests;
    permission = permissionAfterRequest;
    co_return permission;
  }
  QCoro::Task<> openLocationSettings() override {
    ++settingsOpened;
    co_return;
  }
  QCoro::Task<GeoPosition> getCurrentPosition() override {
    ++fixes;
    if (!position) throw GeolocationError("no fix");
    co_return *position;
  }
  std::optional<GeoPosition> getLastKnownPosition() override { return lastKnown; }

  std::unique_ptr<PositionSubscription> getPositionStream(double distanceFilterMetres,
                                                          PositionHandler handler) override;

  // Hands `p` (or an error, for nullopt) to the running streams.
  void push(std::optional<GeoPosition> p);
  int runningStreams() const;

  bool serviceEnabled = true;
  LocationPermission permission = LocationPermission::whileInUse;
  LocationPermission permissionAfterRequest = LocationPermission::denied;
  std::optional<GeoPosition> position = GeoPosition{.latitude = 4.05, .longitude = 9.7};
  std::optional<GeoPosition> lastKnown;
  int permissionRequests = 0;
  int settingsOpened = 0;
  int fixes = 0;
  int streamsStarted = 0;

 private:
  struct Stream {
    double distanceFilter = 0;
    PositionHandler handler;
    std::optional<GeoPosition> sent;
    bool running = true;
  };
  std::vector<std::shared_ptr<Stream>> streams_;
};

}  // namespace zelvora
